#pragma once
// FpsController: base of the first-person controllers; the hub holds the active one. Declared for the hub;
// the first-person work fills it in. The look and movement steps are virtual so that each controller
// answers input its own way; the base's steps do nothing yet.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class AudioSource;
}  // namespace eng

namespace game {

class FpsController : public eng::Component {
 public:
  int _GrenadeCount = 0;                   // grenades left; handed over at take-over and back at hand-back
  eng::Ref<eng::Object> _CameraTransform;  // the controller's own camera object (tanks and field guns)
  eng::Ref<eng::AudioSource> _ActualAudioSource;  // the walking-sound instance while the body moves

  // One movement step from input already scaled by the controller's speed.
  virtual void PlayerMovement(float horizontal, float vertical);
  // One look step from look input.
  virtual void PlayerRotation(float horizontal, float vertical);

  static void describe(eng::Binder<FpsController>& b);
};

}  // namespace game
