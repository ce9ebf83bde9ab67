#include "control/fps_controller_soldier_static_machinegun.hpp"

#include "control/fps_canvas_update_buttons.hpp"
#include "engine/content/binder.hpp"

namespace game {

void FpsController_Soldier_StaticMachinegun::onCreate() {
  if (FpsCanvasUpdateButtons* overlay = FpsCanvasUpdateButtons::_I.get()) overlay->ActivateMg42Layout();
}

void FpsController_Soldier_StaticMachinegun::describe(eng::Binder<FpsController_Soldier_StaticMachinegun>& b) {
  b.base<FpsController>();
}

}  // namespace game
