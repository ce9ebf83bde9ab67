#pragma once
// SandboxWeatherManager: the weather and time of day of a sandbox scene, reached through the sandbox
// controller. The values live in SavedValues and travel with the scene and its saves; this component
// applies them to the sun, sky, ambient light, fog, the effects around the strategy camera, the material
// colour set and the music, shows them on the editor's four labels, and gives a first-person body its
// own rain, fog and snow effects.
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
class SpriteRenderer;
class Transform;
class UiText;
}  // namespace eng

namespace game {

class LocalizationText;
class MaterialColorManager;

class SandboxWeatherManager : public eng::Component {
 public:
  static constexpr float kFogDensity = 0.00035f;
  static constexpr float kNightBackdropAlpha = 0.56f;

  eng::Ref<eng::Light> _DirectionalLight;  // the scene's first light, looked up at each SetScene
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
  eng::Ref<eng::UiText> _DayTimeText;
  eng::Ref<eng::UiText> _RainText;
  eng::Ref<eng::UiText> _FogText;
  eng::Ref<eng::UiText> _SnowText;
  std::vector<eng::Ref<LocalizationText>> _DayTimeLocalizedWords;  // day, night, evening, morning
  // Entry k shows weather level k + 1.
  std::vector<eng::Ref<eng::Object>> _RtsCamRains;
  std::vector<eng::Ref<eng::Object>> _RtsCamFogs;
  std::vector<eng::Ref<eng::Object>> _RtsCamSnow;
  eng::Ref<eng::Object> _StarsObject;
  eng::Ref<eng::Object> _FpsRainPrefab;
  eng::Ref<eng::Object> _FpsFogPrefab;
  eng::Ref<eng::Object> _FpsSnowPrefab;
  eng::Ref<MaterialColorManager> _MaterialColorManager;
  eng::Ref<eng::SpriteRenderer> _OmahaSpriteRenderer;  // optional backdrop, dimmed at night

  // Applies the current values of SavedValues to the scene.
  void SetScene();
  void UpdateTexts();
  // Button handlers: each steps its value round and applies it.
  void ChangeDayTime();
  void ChangeFogLevel();
  void ChangeRainLevel();
  void ChangeSnowLevel();
  // Parents a copy of each first-person effect whose weather is on to a body's node.
  void AddFpsRainPrefabToTransform(eng::Transform* pTransform);

  void onStart() override;

  static void describe(eng::Binder<SandboxWeatherManager>& b);
};

}  // namespace game
