/*
 * Collects the units the camera is asked to follow, in order of request, and binds the side stops
 * and the control flag to content.
 */
#include "core/camera_controls.hpp"

#include "engine/content/binder.hpp"
#include "units/soldier_ww1.hpp"

namespace game {

void CameraControls::SetSoldierTarget(SoldierWW1* pSoldier) { soldierTargets_.emplace_back(pSoldier); }

void CameraControls::describe(eng::Binder<CameraControls>& b) {
  b.base<eng::Component>()
      .field("_LeftStop", &CameraControls::_LeftStop)
      .field("_RightStop", &CameraControls::_RightStop)
      .field("_Control", &CameraControls::_Control);
}

}  // namespace game
