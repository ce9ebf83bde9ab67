#pragma once
// The persistent data folder: where preferences, saves and terrain files live.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/io/files.hpp"

namespace eng::io {

// Environment variable naming the data folder when no --data is given.
inline constexpr const char* kDataFolderEnv = "WW_DATA_DIR";
// Folder name under the XDG data home.
inline constexpr const char* kDataFolderName = "wwbattle";

// Reads one environment variable; nothing when it is unset.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
// The process environment (getenv).
std::optional<std::string> processEnv(const char* name);

// The data folder chosen by precedence, without touching the disk:
//   1. `flag` (the --data option) when not empty;
//   2. $WW_DATA_DIR when set and not empty;
//   3. $XDG_DATA_HOME/wwbattle when XDG_DATA_HOME is an absolute path (relative ones are ignored, as the
//      XDG base-directory rules say);
//   4. $HOME/.local/share/wwbattle.
// Relative choices from 1 and 2 are made absolute against the current folder. Nothing when no rule applies.
std::optional<Path> chooseDataFolder(std::string_view flag, const EnvLookup& env = processEnv);

// chooseDataFolder, then creates the folder (with parents) when missing. On failure logs an error naming the
// folder and returns nothing.
std::optional<Path> resolveDataFolder(std::string_view flag, const EnvLookup& env = processEnv);

// The process-wide data folder the services read (empty until set). Set once by the App, or per test.
const Path& dataFolder();
void setDataFolder(Path folder);

// Sets the data folder while alive and restores the previous one when destroyed.
class DataFolderScope {
 public:
  explicit DataFolderScope(Path folder);
  ~DataFolderScope();
  DataFolderScope(const DataFolderScope&) = delete;
  DataFolderScope& operator=(const DataFolderScope&) = delete;

 private:
  Path previous_;
};

}  // namespace eng::io
