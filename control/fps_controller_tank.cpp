#include "control/fps_controller_tank.hpp"

#include "engine/content/binder.hpp"

namespace game {

void FpsController_Tank::describe(eng::Binder<FpsController_Tank>& b) {
  b.base<FpsController>()
      .field("_TankTurret", &FpsController_Tank::_TankTurret)
      .field("_CameraTransformOrigin", &FpsController_Tank::_CameraTransformOrigin);
}

}  // namespace game
