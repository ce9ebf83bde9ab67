#pragma once
// FpsController_Tank: the first-person controller of a tank taken over by the player. Until the tank
// controller work fills it in, it carries the turret and the camera origin the take-over and hand-back set.
#include "core/fps_controller.hpp"
#include "engine/runtime/ref.hpp"

namespace game {

class FpsController_Tank : public FpsController {
 public:
  eng::Ref<eng::Object> _TankTurret;             // turned about its local y axis
  eng::Ref<eng::Object> _CameraTransformOrigin;  // faces along the turret when the body is made

  static void describe(eng::Binder<FpsController_Tank>& b);
};

}  // namespace game
