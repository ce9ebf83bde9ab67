#pragma once
// LevelSetup: the battle scene's level configuration. For now it holds the post-processing values the
// quality settings read and the fog, impostor and music values the weather set-up reads; the level set-up
// work completes it.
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
  eng::Color _LevelBloomColor{0, 0.1806064f, 1, 1};
  eng::Color _FogColor{0, 0.7765689f, 1, 1};
  float _FogDensity = 0.0003f;  // 0 or less: no render fog
  float _BloomAmount = 0.59f;
  eng::Ref<LevelWeatherManager> _LevelWeatherManager;
  bool _OverrideImpostorColor = false;
  eng::Color _ImpostorActualOverrideColor{0, 0, 0, 1};
  bool _IsEpicLevel = false;

  static void describe(eng::Binder<LevelSetup>& b);
};

}  // namespace game
