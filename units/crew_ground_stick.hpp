#pragma once
// CrewGroundStick: keeps a field gun's crew member standing upright on the ground. Every raycastInterval
// seconds it looks for the ground under the member and puts the member's feet on it; after every frame it
// holds the member upright (yaw only), lets its x and z follow _StickTransform when one is set, and lets the
// member sink while no ground was found. Nothing is looked for in the first half second of a level, while
// the scene is still being put together.
#include "engine/runtime/layers.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class CrewGroundStick : public eng::Component {
 public:
  // The level must have run this long before the ground is looked for, s.
  static constexpr float kSettleTime = 0.5f;
  // The ray starts this far above the member's feet and reaches this much further than raycastDistance.
  static constexpr float kRayLift = 5;

  bool keepParentYaw = true;  // kept for content; the member is always held upright about its yaw
  bool smoothVerticalOnly = true;
  eng::LayerMask groundMask = eng::kAllLayers;  // the ground's layers; never the member's own
  float raycastDistance = 5;                    // below the feet, m
  float raycastInterval = 0.3f;                 // s between ground samples
  float heightOffset = 0;                       // feet above the ground hit, m
  float positionLerpSpeed = 10;                 // kept for content; the feet are put on the ground at once
  float _nextRayTime = 0;
  eng::Ref<eng::Object> _StickTransform;  // when set, the member's x and z follow it
  bool _IsHittingGround = false;          // the last sample found ground
  float _FallingSpeed = 3;                // m/s while no ground is found
  bool _IsFallingUnit = true;

  // One look for the ground: on a hit the feet go onto it, heightOffset up.
  void SampleGround();
  // The ground has been looked for at least once; until then nobody knows whether the member stands on any.
  bool hasSampled() const { return sampled_; }

  void onCreate() override;
  void onLateStep() override;

  static void describe(eng::Binder<CrewGroundStick>& b);

 private:
  bool sampled_ = false;
};

}  // namespace game
