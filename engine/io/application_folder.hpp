#pragma once
// The application's own folder: where the running program lives, apart from the persistent data folder that
// holds the player's saves and preferences. Developer output (screenshots) goes here, never among the saves.
// An installed program's folder may be read-only, so a setting may name another: $WW_APP_FOLDER, or
// setApplicationFolder (tests give each run a temporary one).
#include <optional>

#include "engine/io/data_folder.hpp"

namespace eng::io {

inline constexpr const char* kApplicationFolderEnv = "WW_APP_FOLDER";

// $WW_APP_FOLDER when set and not empty (made absolute), else the folder of the running executable; nothing
// when neither can be told. Touches nothing on disk.
std::optional<Path> chooseApplicationFolder(const EnvLookup& env = processEnv);

// The folder set by setApplicationFolder, else chooseApplicationFolder() (empty when that gives nothing).
Path applicationFolder();
// Empty: back to the rule above.
void setApplicationFolder(Path folder);

}  // namespace eng::io
