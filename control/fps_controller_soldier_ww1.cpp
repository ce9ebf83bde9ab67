/*
 * Registers the base controller's bindings for this class and adds none.
 */
#include "control/fps_controller_soldier_ww1.hpp"

#include "engine/content/binder.hpp"

namespace game {

void FpsController_Soldier_WW1::describe(eng::Binder<FpsController_Soldier_WW1>& b) { b.base<FpsController>(); }

}  // namespace game
