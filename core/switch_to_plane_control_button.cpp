/*
 * Binds the button's plane, image and text references by name; the component has no start or
 * per-frame code of its own.
 */
#include "core/switch_to_plane_control_button.hpp"

#include "engine/content/binder.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "units/soldier_ww1_plane.hpp"

namespace game {

void SwitchToPlaneControlButton::describe(eng::Binder<SwitchToPlaneControlButton>& b) {
  using S = SwitchToPlaneControlButton;
  b.base<eng::Component>()
      .field("_Plane", &S::_Plane)
      .field("_PlaneImage", &S::_PlaneImage)
      .field("_Text", &S::_Text);
}

}  // namespace game
