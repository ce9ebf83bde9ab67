#include "control/fps_controller_soldier_static_machinegun.hpp"

#include "engine/content/binder.hpp"

namespace game {

void FpsController_Soldier_StaticMachinegun::describe(eng::Binder<FpsController_Soldier_StaticMachinegun>& b) {
  b.base<FpsController>();
}

}  // namespace game
