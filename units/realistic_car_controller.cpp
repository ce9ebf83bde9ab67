#include "units/realistic_car_controller.hpp"

#include "engine/content/binder.hpp"

namespace game {

void RealisticCarController::describe(eng::Binder<RealisticCarController>& b) { b.base<eng::Component>(); }

}  // namespace game
