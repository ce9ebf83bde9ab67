#pragma once
// The shipped sample battle scene, loaded strictly from the checkout's content on the tests' fixed step.
#include "engine/app/app.hpp"

namespace game::test {

inline eng::AppConfig sampleBattleConfig() {
  eng::AppConfig cfg;
  cfg.frameDt = 1.0f / 64.0f;
  cfg.contentRoot = WW_SOURCE_DIR "/content";
  cfg.contentOptions.strict = true;
  cfg.firstScene = "Scene_SampleBattle";
  return cfg;
}

}  // namespace game::test
