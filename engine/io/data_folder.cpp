/*
 * Picks the data folder from the flag and environment, optionally creates it, and holds the
 * process-wide setting. Resolving only returns a path: the caller must pass it to setDataFolder
 * before dataFolder reports it. The setting is one unlocked static, shared by the setter and
 * DataFolderScope.
 */
#include "engine/io/data_folder.hpp"

#include <cstdlib>
#include <system_error>
#include <utility>

#include "engine/base/log.hpp"

namespace eng::io {

namespace {

Path& currentFolder() {
  static Path folder;
  return folder;
}

// Treats a variable set to an empty string like an unset one, so the caller moves on to its next
// rule.
std::optional<std::string> nonEmpty(const EnvLookup& env, const char* name) {
  if (!env) return std::nullopt;
  auto value = env(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

Path absoluteOrAsIs(const Path& p) {
  std::error_code ec;
  Path abs = std::filesystem::absolute(p, ec);
  return ec ? p : abs.lexically_normal();
}

}  // namespace

std::optional<std::string> processEnv(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

std::optional<Path> chooseDataFolder(std::string_view flag, const EnvLookup& env) {
  if (!flag.empty()) return absoluteOrAsIs(Path(flag));
  if (auto dir = nonEmpty(env, kDataFolderEnv)) return absoluteOrAsIs(Path(*dir));
  // A relative value fails this test and falls through to HOME instead of ending the search.
  if (auto xdg = nonEmpty(env, "XDG_DATA_HOME"); xdg && Path(*xdg).is_absolute())
    return (Path(*xdg) / kDataFolderName).lexically_normal();
  if (auto home = nonEmpty(env, "HOME"))
    return (Path(*home) / ".local" / "share" / kDataFolderName).lexically_normal();
  return std::nullopt;
}

std::optional<Path> resolveDataFolder(std::string_view flag, const EnvLookup& env) {
  auto folder = chooseDataFolder(flag, env);
  if (!folder) {
    log::error(std::string("No data folder: give --data, or set ") + kDataFolderEnv + ", XDG_DATA_HOME or HOME");
    return std::nullopt;
  }
  if (!createFolder(*folder)) {
    log::error("Cannot create the data folder '" + folder->string() + "'");
    return std::nullopt;
  }
  return folder;
}

const Path& dataFolder() { return currentFolder(); }

void setDataFolder(Path folder) { currentFolder() = std::move(folder); }

DataFolderScope::DataFolderScope(Path folder) : previous_(std::exchange(currentFolder(), std::move(folder))) {}

// Puts back what was current at construction, so nested scopes must end in reverse order. A
// setDataFolder call made inside the scope is undone here too.
DataFolderScope::~DataFolderScope() { currentFolder() = std::move(previous_); }

}  // namespace eng::io
