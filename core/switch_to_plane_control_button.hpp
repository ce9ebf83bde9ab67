#pragma once
// SwitchToPlaneControlButton: a strategy-view button that hands one own AI plane to the player. The
// player's side makes one per plane and fills in the plane and the text; the hand-over itself comes with
// the aircraft control work.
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
  eng::Ref<SoldierWW1_Plane> _Plane;
  eng::Ref<eng::UiImage> _PlaneImage;
  eng::Ref<eng::UiText> _Text;

  static void describe(eng::Binder<SwitchToPlaneControlButton>& b);
};

}  // namespace game
