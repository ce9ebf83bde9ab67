/*
 * Gives the base controller empty movement and look steps, so a controller that overrides neither
 * ignores input, and binds its three fields for content.
 */
#include "core/fps_controller.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/content/binder.hpp"

namespace game {

void FpsController::PlayerMovement(float, float) {}
void FpsController::PlayerRotation(float, float) {}

void FpsController::describe(eng::Binder<FpsController>& b) {
  b.base<eng::Component>()
      .field("_GrenadeCount", &FpsController::_GrenadeCount)
      .field("_CameraTransform", &FpsController::_CameraTransform)
      .field("_ActualAudioSource", &FpsController::_ActualAudioSource);
}

}  // namespace game
