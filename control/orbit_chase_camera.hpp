#pragma once
// OrbitChaseCamera: the drivable car's camera. It orbits a pivot above the car at a distance the mouse
// wheel zooms, turned by the look pad; left alone for a while on a moving car it swings round behind the
// direction of travel. Walls between the pivot and the camera pull it in (never nearer than minDistance),
// and it looks at a point that leads the car by its forward speed. Pivot, distance and look point follow
// with critically damped smoothing. It runs after all per-frame updates, once the car has moved.
#include "engine/math/math.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class RigidBody;
}  // namespace eng

namespace game {

class OrbitChaseCamera : public eng::Component {
 public:
  eng::Ref<eng::Object> target;  // the car; its rigid body gives the speed
  eng::Vec3 pivotOffset{0, 1.2f, 0};  // in the target's axes
  eng::Ref<eng::Object> lookAtTarget;
  float forwardLookMax = 3.5f;
  eng::math::Curve lookAheadBySpeedKmh{
      {{0, 0, 0, 0}, {10, 0.25f, 0, 0}, {30, 0.55f, 0, 0}, {60, 0.8f, 0, 0}, {120, 1, 0, 0}}};
  float lookPointSmoothTime = 0.12f;
  float forwardOnlyThresholdKmh = 1;
  float distance = 6;
  float minDistance = 2.5f;
  float maxDistance = 12;
  float pitchMin = -10;
  float pitchMax = 60;
  float zoomSpeed = 6;
  float zoomSmoothTime = 0.12f;
  float followSmoothTime = 0.08f;
  float idleAlignDelay = 1.2f;
  float minAlignSpeedKmh = 4;
  float alignYawSmoothTime = 0.25f;
  bool autoAlignPitchOnIdle = false;
  eng::LayerMask collisionMask = eng::kAllLayers;
  float collisionRadius = 0.2f;
  float collisionBuffer = 0.15f;
  bool useLegacyInput = true;
  float yaw = 0;
  float pitch = 0;
  float distCurrent = 0;
  float distVelocity = 0;
  eng::Vec3 pivotCurrent{0, 0, 0};
  eng::Vec3 pivotVelocity{0, 0, 0};
  eng::Vec3 lookPointCurrent{0, 0, 0};
  eng::Vec3 lookPointVelocity{0, 0, 0};
  float lastInputTime = 0;

  void onStart() override;
  void onLateStep() override;

  static void describe(eng::Binder<OrbitChaseCamera>& b);

 private:
  eng::Vec3 PivotTarget() const;
  eng::Vec3 LookPointTarget() const;
  eng::Vec3 TargetVelocity() const;

  eng::Ref<eng::RigidBody> body_;
  float yawVelocity_ = 0;
  float pitchVelocity_ = 0;
};

}  // namespace game
