/*
 * Applies the quality level and the time of day once at start; after that, UpdateBackLight only
 * switches objects on and off. Each use fetches the light references again and tests them, because
 * the day branch destroys the objects behind them.
 */
#include "control/car_light_manager.hpp"

#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "engine/render/light.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {

namespace {
constexpr int kNight = 1;  // SavedValues::_LevelDayTime
}

void CarLightManager::onStart() {
  const eng::LightShadows shadows = SavedValues::_QualityLevel > 2 ? eng::LightShadows::Hard : eng::LightShadows::None;
  for (eng::Light* light : {_FrontLight.get(), _BackLight.get()})
    if (light) light->shadows = shadows;
  if (SavedValues::_LevelDayTime == kNight) {
    // The back light is left as it is here; the next UpdateBackLight call decides it.
    if (eng::Light* front = _FrontLight.get()) front->object().setActive(true);
    return;
  }
  // Destroys the lights' whole objects, not just their components.
  for (eng::Light* light : {_FrontLight.get(), _BackLight.get()})
    if (light) eng::destroy(&light->object());
}

void CarLightManager::UpdateBackLight(float JoystickVertical) {
  // Strictly below zero, so a released pedal at 0 hides both.
  const bool show = JoystickVertical < 0;
  // A light removed by day reads as missing from the end of its frame on.
  if (eng::Light* back = _BackLight.get(); back && !back->isDestroying()) back->object().setActive(show);
  if (eng::Object* lamp = _BackLightEmissiveObject.get()) lamp->setActive(show);
}

void CarLightManager::describe(eng::Binder<CarLightManager>& b) {
  using C = CarLightManager;
  b.base<eng::Component>()
      .field("_FrontLight", &C::_FrontLight)
      .field("_BackLight", &C::_BackLight)
      .field("_BackLightEmissiveObject", &C::_BackLightEmissiveObject)
      .method("UpdateBackLight", &C::UpdateBackLight);
}

}  // namespace game
