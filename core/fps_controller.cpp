#include "core/fps_controller.hpp"

#include "engine/content/binder.hpp"

namespace game {

void FpsController::describe(eng::Binder<FpsController>& b) {
  b.base<eng::Component>()
      .field("_GrenadeCount", &FpsController::_GrenadeCount)
      .field("_CameraTransform", &FpsController::_CameraTransform);
}

}  // namespace game
