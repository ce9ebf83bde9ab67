#pragma once
// GunPositioning: places an AI soldier's gun by its animation state, every 0.1 s. Ten content nodes are the
// poses (shooting while walking, walking, crouching, shooting standing, rest, walking backwards, three
// loading poses in the left hand, and carried on the back); the first state that holds picks one. The arms'
// animation events switch the loading pose between normal, lowered and middle; a missing pose node leaves
// the gun where it is.
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Animator;
}  // namespace eng

namespace game {

class GunPositioning : public eng::Component {
 public:
  static constexpr float kUpdateInterval = 0.1f;
  static constexpr float kLoadingBlendRate = 20;  // per second, toward the normal and middle loading poses
  // Indices into _GunPositions.
  enum Slot : int {
    kShootingWalking = 0,
    kWalking = 1,
    kCrouching = 2,
    kShooting = 3,
    kRest = 4,
    kWalkingBack = 5,
    kLoading = 6,
    kLoadingDown = 7,
    kLoadingMiddle = 8,
    kCarried = 9,
  };

  eng::Ref<eng::Animator> _SoldierAnimator;
  eng::Ref<eng::Object> _Gun;
  eng::Ref<eng::Object> _LeftHand;
  eng::Ref<eng::Object> _RightHand;
  eng::Ref<eng::Object> _Back;
  std::vector<eng::Ref<eng::Object>> _GunPositions;
  bool _Walking = false;
  bool _Shooting = false;
  bool _Crouching = false;
  bool _WalkingBack = false;
  bool _Loading = false;
  bool _DownPosition = false;
  bool _MidllePosition = false;
  bool _CrouchLoading = false;
  bool _CannonControll = false;  // the gun is carried on the back

  void UpdateGunPosition();
  void ChangeHand(eng::Object* hand);
  void LoadingGunPositionDownOff();
  void LoadingGunPositionDownOn();
  void LoadingGunPositionMidlleOn();

  void onStart() override;

  static void describe(eng::Binder<GunPositioning>& b);

 private:
  eng::Object* slot(int index) const;
  void place(int index, eng::Object* parent);
};

}  // namespace game
