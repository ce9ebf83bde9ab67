#pragma once
// FpsController_Soldier_StaticMachinegun: the first-person controller of an emplaced machine gun the
// player's soldier sat down at. Until the machine-gun work fills it in, it is only found and removed when
// the player leaves the gun.
#include "core/fps_controller.hpp"

namespace game {

class FpsController_Soldier_StaticMachinegun : public FpsController {
 public:
  static void describe(eng::Binder<FpsController_Soldier_StaticMachinegun>& b);
};

}  // namespace game
