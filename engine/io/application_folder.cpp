/*
 * Finds the program's folder from an explicit override, the environment or the executable's path,
 * in that order. The choice is not cached, so without an override it is worked out again on each
 * call.
 */
#include "engine/io/application_folder.hpp"

#include <system_error>
#include <utility>

namespace eng::io {

namespace {

Path& overrideFolder() {
  static Path folder;
  return folder;
}

}  // namespace

std::optional<Path> chooseApplicationFolder(const EnvLookup& env) {
  if (env) {
    if (auto dir = env(kApplicationFolderEnv); dir && !dir->empty()) {
      std::error_code ec;
      Path abs = std::filesystem::absolute(Path(*dir), ec);
      return ec ? Path(*dir) : abs.lexically_normal();
    }
  }
  std::error_code ec;
  // On Linux this link points to the running executable, whatever the current folder is.
  const Path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty() || !exe.has_parent_path()) return std::nullopt;
  return exe.parent_path();
}

Path applicationFolder() {
  if (!overrideFolder().empty()) return overrideFolder();
  return chooseApplicationFolder().value_or(Path());
}

void setApplicationFolder(Path folder) { overrideFolder() = std::move(folder); }

}  // namespace eng::io
