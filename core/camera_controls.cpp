#include "core/camera_controls.hpp"

#include "engine/content/binder.hpp"

namespace game {

void CameraControls::describe(eng::Binder<CameraControls>& b) { b.base<eng::Component>(); }

}  // namespace game
