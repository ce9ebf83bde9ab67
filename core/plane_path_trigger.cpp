/*
 * Binds a component that adds no fields or methods.
 */
#include "core/plane_path_trigger.hpp"

#include "engine/content/binder.hpp"

namespace game {

void PlanePathTrigger::describe(eng::Binder<PlanePathTrigger>& b) { b.base<eng::Component>(); }

}  // namespace game
