#pragma once
// SwitchToPlaneControlButton: a strategy-view button that hands one own AI plane to the player. The player's
// side makes one per plane and fills in the plane and the text; the button shows the plane type's picture
// (again a moment after it appears, once the plane is filled in) and its press starts the take-over, with the
// camera following the plane until the player sits in it. The plane is held weakly: one destroyed since the
// button was made is not taken over.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiImage;
class UiText;
}  // namespace eng

namespace game {

class SoldierWW1_Plane;

class SwitchToPlaneControlButton : public eng::Component {
 public:
  static constexpr float kLateStartDelay = 0.1f;

  eng::Ref<SoldierWW1_Plane> _Plane;
  eng::Ref<eng::UiImage> _PlaneImage;
  eng::Ref<eng::UiText> _Text;

  void SwitchToPlane();
  void UpdateImage();
  void LateStart();

  void onEnable() override;

  static void describe(eng::Binder<SwitchToPlaneControlButton>& b);
};

}  // namespace game
