#pragma once
// CarLightManager: the drivable car's head and back lights. At start they cast hard shadows at the higher
// quality levels; at night the head light is switched on, and by day both lights are removed. The car hands
// it the pedal axis every frame: the back light and its glowing lamp show while the back pedal is held.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Light;
}  // namespace eng

namespace game {

class CarLightManager : public eng::Component {
 public:
  eng::Ref<eng::Light> _FrontLight;
  eng::Ref<eng::Light> _BackLight;
  eng::Ref<eng::Object> _BackLightEmissiveObject;

  void UpdateBackLight(float JoystickVertical);

  void onStart() override;

  static void describe(eng::Binder<CarLightManager>& b);
};

}  // namespace game
