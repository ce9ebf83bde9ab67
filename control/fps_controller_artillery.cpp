#include "control/fps_controller_artillery.hpp"

#include "engine/content/binder.hpp"
#include "units/soldier_ww1_artillery_crew.hpp"

namespace game {

void FpsController_Artillery::describe(eng::Binder<FpsController_Artillery>& b) { b.base<FpsController_Tank>(); }

}  // namespace game
