/*
 * Binds the component base alone, as the marker has no fields.
 */
#include "units/face_changer.hpp"

#include "engine/content/binder.hpp"

namespace game {

void FaceChanger::describe(eng::Binder<FaceChanger>& b) { b.base<eng::Component>(); }

}  // namespace game
