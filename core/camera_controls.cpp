#include "core/camera_controls.hpp"

#include "engine/content/binder.hpp"

namespace game {

void CameraControls::describe(eng::Binder<CameraControls>& b) {
  b.base<eng::Component>()
      .field("_LeftStop", &CameraControls::_LeftStop)
      .field("_RightStop", &CameraControls::_RightStop)
      .field("_Control", &CameraControls::_Control);
}

}  // namespace game
