#pragma once
// FpsController_Tank: the first-person controller of a tank taken over by the player. Until the tank
// controller work fills it in, it carries the turret and the camera origin the take-over and hand-back set,
// and its own steps and operations, which replace the base's, do nothing: a tank neither walks nor takes the
// scene's camera as its own.
#include "control/fps_controller.hpp"
#include "engine/runtime/ref.hpp"

namespace game {

class FpsController_Tank : public FpsController {
 public:
  eng::Ref<eng::Object> _TankTurret;             // turned about its local y axis
  eng::Ref<eng::Object> _CameraTransformOrigin;  // faces along the turret when the body is made

  void UpdateBehavior() override {}
  void ShootingAssistStep() override {}
  void PlayerMovement(float, float) override {}
  void PlayerRotation(float, float) override {}
  void PlayerFiring() override {}
  void SetAiming(bool) override {}

  void onCreate() override {}
  void onEnable() override {}
  void onLateStep() override {}

  static void describe(eng::Binder<FpsController_Tank>& b);
};

}  // namespace game
