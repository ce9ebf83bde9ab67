#pragma once
// ArtilleryStateButton: the overlay button of the player's field gun. A press is the anchor command; its two
// icons show which side of the cycle the gun is on, the aim posts or the trail.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class FpsController;
class FpsController_Artillery;

class ArtilleryStateButton : public eng::Component {
 public:
  eng::Ref<FpsController> _FpsController;  // found in the scene when empty
  eng::Ref<FpsController_Artillery> _FpsControllerArtillery;
  eng::Ref<eng::Object> _IconState1;  // the aiming side
  eng::Ref<eng::Object> _IconState2;  // the moving side

  void PressArtilleryStateButton();
  void UpdateActualStateIcon();

  void onEnable() override;

  static void describe(eng::Binder<ArtilleryStateButton>& b);
};

}  // namespace game
