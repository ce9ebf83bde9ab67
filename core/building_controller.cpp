#include "core/building_controller.hpp"

#include "engine/content/binder.hpp"

namespace game {

void BuildingController::describe(eng::Binder<BuildingController>& b) { b.base<eng::Component>(); }

}  // namespace game
