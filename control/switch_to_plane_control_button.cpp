/*
 * Keeps the button's picture in step with the rank of its plane and passes the press on to the
 * plane's Fade. Enabling, the delayed LateStart and the press all go through UpdateImage, which
 * may be repeated freely because it only copies the sprite.
 */
#include "control/switch_to_plane_control_button.hpp"

#include "core/ranks.hpp"
#include "engine/content/binder.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "units/soldier_ww1_plane.hpp"

namespace game {

void SwitchToPlaneControlButton::onEnable() {
  UpdateImage();
  schedule("LateStart", &SwitchToPlaneControlButton::LateStart, kLateStartDelay);
}

void SwitchToPlaneControlButton::LateStart() { UpdateImage(); }

void SwitchToPlaneControlButton::UpdateImage() {
  const SoldierWW1_Plane* plane = _Plane.get();
  eng::UiImage* image = _PlaneImage.get();
  // The picture comes from the plane's rank; without a plane or a rank the present sprite stays.
  const Ranks* rank = plane ? plane->_Rank.get() : nullptr;
  if (image && rank) image->sprite = rank->_LightboxViewImage;
}

void SwitchToPlaneControlButton::SwitchToPlane() {
  UpdateImage();
  if (SoldierWW1_Plane* plane = _Plane.get()) plane->Fade();
}

void SwitchToPlaneControlButton::describe(eng::Binder<SwitchToPlaneControlButton>& b) {
  using S = SwitchToPlaneControlButton;
  b.base<eng::Component>()
      .field("_Plane", &S::_Plane)
      .field("_PlaneImage", &S::_PlaneImage)
      .field("_Text", &S::_Text)
      .method("SwitchToPlane", &S::SwitchToPlane)
      .method("UpdateImage", &S::UpdateImage)
      .method("LateStart", &S::LateStart);
}

}  // namespace game
