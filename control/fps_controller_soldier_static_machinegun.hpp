#pragma once
// FpsController_Soldier_StaticMachinegun: the first-person controller of an emplaced machine gun the
// player's soldier sat down at. Until the machine-gun work fills it in, it only switches the overlay to the
// machine-gun layout when it is made, and is found and removed when the player leaves the gun; its other
// steps and operations do nothing.
#include "control/fps_controller.hpp"

namespace game {

class FpsController_Soldier_StaticMachinegun : public FpsController {
 public:
  void PlayerMovement(float, float) override {}
  void PlayerRotation(float, float) override {}
  void PlayerFiring() override {}

  void onCreate() override;
  void onEnable() override {}
  void onFrame() override {}
  void onPhysicsStep() override {}
  void onLateStep() override {}

  static void describe(eng::Binder<FpsController_Soldier_StaticMachinegun>& b);
};

}  // namespace game
