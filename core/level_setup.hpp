#pragma once
// LevelSetup: the level configuration of a campaign battle scene. The scene holds one record per level
// played on its map; at start the record named by SavedValues._LevelToLoad is applied (budget with the side
// override and the difficulty, camera pose and stops, the enemy's timed commands, the level's objects, star
// limits, post-processing and weather) and every other record's objects are destroyed. 0.2 s later the
// budget becomes the build money. In sandbox scenes nothing is applied.
#include <string>
#include <vector>

#include "core/level_configuration.hpp"
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class LevelWeatherManager;

class LevelSetup : public eng::Component {
 public:
  int _LevelMoneyBudget = 250;
  eng::Color _LevelBloomColor{0, 0.1806064f, 1, 1};
  eng::Color _FogColor{0, 0.7765689f, 1, 1};
  float _FogDensity = 0.0003f;  // 0 or less: no render fog
  float _BloomAmount = 0.59f;
  int _NumberOfLevel = 0;
  std::vector<LevelConfiguration> _LevelConfigurations;
  eng::Ref<LevelWeatherManager> _LevelWeatherManager;
  int _ActualLevelIndex = 0;  // index of the applied record
  bool _OverrideImpostorColor = false;
  eng::Color _ImpostorActualOverrideColor{0, 0, 0, 1};
  bool _IsEpicLevel = false;
  std::string _LevelToSetupTest;  // with _TestLoadLevel, the level name forced at start
  bool _TestLoadLevel = false;

  // Outside sandbox scenes: the budget becomes the build money, and the applied record's bloom colour is
  // taken again (0.2 s after start).
  void LateStart();
  int GetLevelBudget() const { return _LevelMoneyBudget; }
  bool GetOverrideImpostorBool() const { return _OverrideImpostorColor; }
  eng::Color GetOverrideImpostorColor() const { return _ImpostorActualOverrideColor; }
  // The options screen calls it when the difficulty changes; the budget keeps the adjustment made at start.
  void SetDificculty() {}

  void onCreate() override;
  void onStart() override;

  static void describe(eng::Binder<LevelSetup>& b);

 private:
  void applyLevel(size_t index, LevelConfiguration& level);
};

}  // namespace game
