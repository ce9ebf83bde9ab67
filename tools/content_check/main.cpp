// content_check <content folder>: loads the project file and every scene, template, record and strings file
// in strict mode (nothing of the game runs), prints each problem with its file, object, component and
// field, and exits non-zero when there is any.
#include <filesystem>
#include <iostream>
#include <string>

#include "core/game_types.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/content/content.hpp"


int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::cerr << "usage: content_check <content folder>\n";
    return 2;
  }
  const std::filesystem::path root = argv[1];
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) {
    std::cerr << "content_check: " << root.string() << " is not a folder\n";
    return 2;
  }

  // Every engine module with content classes, then every game folder.
  eng::registerEngineTypes();
  game::registerGameTypes();

  eng::Runtime runtime;
  eng::Content content(runtime, root, eng::ContentOptions{true, true});
  const int problems = content.checkAll();
  for (const std::string& line : content.diagnostics().lines()) std::cerr << line << '\n';
  if (problems > 0) {
    std::cerr << "content_check: " << problems << (problems == 1 ? " problem" : " problems") << " in "
              << root.string() << '\n';
    return 1;
  }
  std::cout << "content_check: " << root.string() << ": ok\n";
  return 0;
}
