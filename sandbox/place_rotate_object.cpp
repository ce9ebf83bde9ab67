/*
 * Binds a marker component that has no fields of its own.
 */
#include "sandbox/place_rotate_object.hpp"

#include "engine/content/binder.hpp"

namespace game {

void PlaceRotateObject::describe(eng::Binder<PlaceRotateObject>& b) { b.base<eng::Component>(); }

}  // namespace game
