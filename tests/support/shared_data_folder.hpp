#pragma once
// One data folder for every app of a test binary. The terrain store reads the data folder once per run, so
// apps that each made a temporary folder of their own would have later saves aimed at a folder already gone.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/app/app.hpp"

namespace game::testing {

inline const std::filesystem::path& sharedDataFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "ww_data_XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    return std::filesystem::path(made ? made : pattern);
  }();
  return folder;
}

// The shipped sandbox map at the tests' fixed step, strict content, services on, the shared data folder.
inline eng::AppConfig sandboxSceneConfig() {
  eng::AppConfig cfg;
  cfg.frameDt = 0.02f;
  cfg.contentRoot = WW_SOURCE_DIR "/content";
  cfg.contentOptions.strict = true;
  cfg.firstScene = "Scene_Sandbox";
  cfg.dataFolder = sharedDataFolder();
  cfg.playServices = true;
  return cfg;
}

}  // namespace game::testing
