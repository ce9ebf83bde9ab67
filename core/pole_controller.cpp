/*
 * Describes the pole to the binder as a bare component.
 */
#include "core/pole_controller.hpp"

#include "engine/content/binder.hpp"

namespace game {

void PoleController::describe(eng::Binder<PoleController>& b) { b.base<eng::Component>(); }

}  // namespace game
