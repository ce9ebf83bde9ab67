#pragma once
// LevelWeatherManager: shows a campaign battle's time of day and weather. From the level's values in the
// persisted store it sets the scene's sky, ambient light, stars and material colours, the render fog and
// impostor tint from the level set-up, the battle music, and the rain, fog and snow intensity objects
// around the strategy camera; first-person views ask it for their own weather effects when they are made.
// The level set-up runs SetScene right after copying the level's weather, and it runs again 0.1 s after
// this component's start, so a scene without a level set-up still shows its weather.
#include <memory>
#include <vector>

#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Light;
class Material;
class Transform;
}  // namespace eng

namespace game {

class LevelSetup;
class MaterialColorManager;

class LevelWeatherManager : public eng::Component {
 public:
  static constexpr float kLateStartDelay = 0.1f;

  eng::Ref<eng::Light> _DirectionalLight;  // looked up at each SetScene; its colour stays as authored
  eng::Color _DirectionalAfternoonColor{0, 0, 0, 1};
  eng::Color _AmbientAfternoonColor{0, 0, 0, 1};
  eng::Color _DirectionalNightColor{0, 0, 0, 1};
  eng::Color _AmbientNightColor{0, 0, 0, 1};
  eng::Color _DirectionalEveningColor{0, 0, 0, 1};
  eng::Color _AmbientEveningColor{0, 0, 0, 1};
  eng::Color _DirectionalMorningColor{0, 0, 0, 1};
  eng::Color _AmbientMorningColor{0, 0, 0, 1};
  std::shared_ptr<eng::Material> _DaySkybox;
  std::shared_ptr<eng::Material> _NightSkybox;
  std::shared_ptr<eng::Material> _EveningSkybox;
  std::shared_ptr<eng::Material> _MorningSkybox;
  // Entry i serves weather level i + 1 (low, medium, high).
  std::vector<eng::Ref<eng::Object>> _RtsCamRains;
  std::vector<eng::Ref<eng::Object>> _RtsCamFogs;
  std::vector<eng::Ref<eng::Object>> _RtsCamSnows;
  eng::Ref<eng::Object> _StarsObject;
  eng::Ref<eng::Object> _FpsRainTemplate;
  eng::Ref<eng::Object> _FpsFogTemplate;
  eng::Ref<eng::Object> _FpsSnowTemplate;
  eng::Ref<game::LevelSetup> _LevelSetup;  // found in the scene when not set
  eng::Ref<game::MaterialColorManager> _MaterialColorManager;

  void LateStart();
  void SetScene();
  // Parents a copy of the rain, fog and snow effect of the level's weather to a first-person view.
  void AddFpsRainTemplateToTransform(eng::Transform* pTransform);

  void onStart() override;

  static void describe(eng::Binder<LevelWeatherManager>& b);
};

}  // namespace game
