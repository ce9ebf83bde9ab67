#pragma once
// LevelConfiguration: one level played on a campaign battle map. A battle scene's LevelSetup holds one per
// level of its map and applies the one the menu named; the rest only give their level objects to destroy.
#include <string>
#include <vector>

#include "core/enums/global_enums.hpp"
#include "engine/content/asset.hpp"
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class EnemyBattleComand;

class LevelConfiguration {
 public:
  enum class Daytime : int32_t { Afternoon = 0, Night = 1, Evening = 2, Morning = 3 };
  enum class Rain : int32_t { None = 0, Low = 1, Medium = 2, High = 3 };
  enum class Fog : int32_t { None = 0, Low = 1, Medium = 2, High = 3 };
  enum class Snow : int32_t { None = 0, Low = 1, Medium = 2, High = 3 };

  std::string _NameOfLevel;  // compared with SavedValues._LevelToLoad
  int _NumberOfLevel = 0;    // campaign level number
  int _LevelMoneyBudget = 0;
  int _LevelMoneyBudgetGerOverride = 0;  // the German side's budget; used only when at least 1
  eng::Ref<eng::Object> _CameraPosition;            // start pose of the strategy camera's rig
  eng::Ref<eng::Object> _CameraPositionGerOverride;  // the German side's; used when set
  std::vector<eng::Ref<eng::Object>> _ObjectToShow;  // this level's objects; other levels destroy them
  std::vector<eng::Ref<eng::Object>> _ObjectToShowGerOverride;
  float _TimeToEnemyAttack = 0;  // the single timed enemy command when there is no script; 0 none
  GlobalEnums::BattleCommand _EnemyCommand = GlobalEnums::BattleCommand::Defense;
  eng::Asset<EnemyBattleComand> _EnemyBattleComand;  // the enemy's command script; wins over the two above
  float _LeftCameraLimit = 0;  // 0 keeps the camera's own stop
  float _RightCameraLimit = 0;
  float _LeftCameraLimitGERMAN = 0;  // 0 takes the plain stop
  float _RightCameraLimitGERMAN = 0;
  std::string _NextScene;
  std::string _NextLevel;
  bool _OppositeDirection = false;
  eng::Color _LevelBloomColor{0.504717f, 0.5940622f, 1, 1};
  eng::Color _FogColor{0, 0.7765689f, 1, 1};
  float _FogDensity = 0.0006f;  // 0 or less: no render fog
  float _BloomAmount = 0.59f;
  Daytime _Daytime = Daytime::Afternoon;
  Rain _Rain = Rain::None;
  Fog _Fog = Fog::None;  // the fog effect objects; the render fog is _FogDensity
  Snow _Snow = Snow::None;
  int _3starMaxDeaths = 1;
  int _2starMaxDeaths = 5;
  bool _OverrideImpostorColor = false;
  eng::Color _OverridenImpostorColor{0, 0, 0, 1};
  bool _PlayEpicLevelMusic = false;
  int _XpReward = 100;  // kept for content; nothing reads it

  // The nested enumerations' content names.
  static void registerNames();
  static void describe(eng::Binder<LevelConfiguration>& b);
};

}  // namespace game
