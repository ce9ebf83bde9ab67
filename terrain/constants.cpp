#include "terrain/constants.hpp"

#include "engine/io/data_folder.hpp"

namespace game::Vellacraft {

const std::string& Constants::SAVE_FILE_DIRECTORY() {
  // Follows the data folder of the run now going: one process (the tests, a runner playing scripts one
  // after another) may hold several runs with folders of their own. Between runs the last one stays.
  static std::string directory;
  if (const eng::io::Path& now = eng::io::dataFolder(); !now.empty()) directory = now.string();
  return directory;
}

}  // namespace game::Vellacraft
