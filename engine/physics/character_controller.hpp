#pragma once
// A capsule moved by explicit displacements with collide-and-slide, for walkers and fliers.
//
// The capsule stands upright whatever the object's rotation. move() sweeps it (inflated by skinWidth)
// against solid colliders of layers that collide with the object's layer, ignoring triggers and colliders
// of its own object and descendants; it slides along walls, walks up slopes up to slopeLimit, climbs steps
// up to stepOffset while grounded, and moves the object by what it achieved. For everything else the
// controller is a collider: queries hit it, triggers report it (it counts as a body for the trigger rule),
// and rigid bodies collide with it as with a kinematic capsule.
//
// A kinematic capsule gets no contacts from the dynamics world for what does not move. A controller with
// reportContacts set gets onContact (on its own object) from its moves instead: once for each collider a
// move runs into that the move before did not, with the point and the normal of the first hit.
#include <cstdint>
#include <vector>

#include "engine/physics/collider.hpp"

namespace eng {

class CharacterController : public Collider {
 public:
  CharacterController() : Collider(ShapeKind::Controller) {}

  float radius() const { return radius_; }
  void setRadius(float radius);
  float height() const { return height_; }  // full height, caps included
  void setHeight(float height);
  float slopeLimit() const { return slopeLimit_; }  // degrees
  void setSlopeLimit(float degrees);
  float stepOffset() const { return stepOffset_; }
  void setStepOffset(float offset);
  float skinWidth() const { return skinWidth_; }
  void setSkinWidth(float width);
  float minMoveDistance() const { return minMoveDistance_; }  // shorter moves are not made
  void setMinMoveDistance(float distance);
  bool reportContacts() const { return reportContacts_; }
  void setReportContacts(bool report) { reportContacts_ = report; }

  // Moves by `motion` (world, metres), sliding along what it meets, and returns what it touched.
  CollisionFlags move(const Vec3& motion);
  // Touching ground (a walkable surface below) at the end of the last move.
  bool isGrounded() const { return (flags_ & kCollidedBelow) != 0; }
  CollisionFlags collisionFlags() const { return flags_; }
  // Displacement of the last move divided by the frame time it was made in (zero when that was 0).
  Vec3 velocity() const { return velocity_; }

  // Content fields: "center" (from Collider), "radius", "height", "slopeLimit", "stepOffset", "skinWidth",
  // "minMoveDistance", "reportContacts".
  static void describe(Binder<CharacterController>& b);

 protected:
  bool buildShape(const Vec3& scale, ColliderShape& out) const override;
  Bounds computeBounds(const ColliderPose& pose) const override;
  Vec3 computeClosestPoint(const ColliderPose& pose, const Vec3& point) const override;
  RayTestResult exactRaycast(const ColliderPose& pose, const Vec3& origin, const Vec3& direction,
                             float maxDistance) const override;
  ColliderPose computePose() const override;
  bool poseFollowsTransform() const override { return false; }

 private:
  void scaled(const Vec3& scale, float& radius, float& halfSegment) const;
  struct Touch;
  void reportTouches(const std::vector<Touch>& touches);

  float radius_ = 0.5f;
  float height_ = 2;
  float slopeLimit_ = 45;
  float stepOffset_ = 0.3f;
  float skinWidth_ = 0.08f;
  float minMoveDistance_ = 0.001f;
  bool reportContacts_ = false;
  std::vector<uint64_t> touched_;  // creation order of what the last move ran into (reportContacts only)
  CollisionFlags flags_ = kCollidedNone;
  Vec3 velocity_{0, 0, 0};
};

}  // namespace eng
