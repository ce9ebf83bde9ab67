// The collider base: flags, pose, per-collider queries.
#include "engine/physics/collider.hpp"

#include "engine/physics/physics_internal.hpp"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace eng {

Transform& RaycastHit::transform() const { return node->transform(); }

Collider::~Collider() {
  // Normally the world let go at the destroy notice; this is only reached when it never came.
  if (state_) state_->world->forget(*state_, false);
}

void Collider::setTrigger(bool trigger) {
  if (kind_ == ShapeKind::Controller || trigger == isTrigger_) return;
  isTrigger_ = trigger;
  if (state_) {
    state_->filterDirty = true;
    state_->world->mark(*state_);
  }
}

void Collider::setCenter(const Vec3& center) {
  if (center == center_) return;
  center_ = center;
  if (!state_) return;
  // The state keeps its own copy of the center, which has to change together with the field.
  state_->center = center;
  state_->seenVersion = state_->relVersion = 0;
  state_->frameDirty = true;
  state_->world->mark(*state_);
}

// Only flags the shape and builds nothing here, so setting several sizes in a row does not build a
// shape for each.
void Collider::shapeChanged() {
  if (state_) {
    state_->shapeDirty = true;
    state_->world->mark(*state_);
  }
}

int Collider::layer() const { return object().layer(); }

uint64_t Collider::physicsOrder() const { return state_ ? state_->order : 0; }

// Walks from the collider's own object up to the root and takes the first active, enabled body; a
// disabled one is passed over for one further up. Nothing is cached, so each call reflects the
// current hierarchy and pays for the walk.
RigidBody* Collider::attachedBody() const {
  if (kind_ == ShapeKind::Controller) return nullptr;
  for (const Object* o = &object(); o; o = o->parent())
    for (RigidBody* rb : o->getComponents<RigidBody>())
      if (rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

Object& Collider::node() const {
  RigidBody* rb = attachedBody();
  return rb ? rb->object() : object();
}

ColliderPose Collider::computePose() const {
  const Transform& t = transform();
  ColliderPose p;
  // The center goes through the whole transform: (1, 0, 0) on an unrotated object at the origin
  // with scale 2 lands at (2, 0, 0).
  p.position = t.transformPoint(center_);
  p.rotation = t.rotation();
  p.scale = t.lossyScale();
  return p;
}

ColliderPose Collider::pose() const { return computePose(); }

// Goes through the virtual computePose, so a kind that overrides it, such as the upright
// controller, gets bounds that match its own pose.
Bounds Collider::bounds() const { return computeBounds(computePose()); }

Vec3 Collider::closestPoint(const Vec3& point) const { return computeClosestPoint(computePose(), point); }

std::optional<RaycastHit> Collider::raycast(const Vec3& origin, const Vec3& direction, float maxDistance) const {
  const float dirLen = glm::length(direction);
  // Written as negated comparisons so that NaN fails them too.
  if (!(dirLen > 1e-12f) || !(maxDistance >= 0)) return std::nullopt;
  // With a unit direction, distances are world lengths: direction (0, 0, 5) with maxDistance 10
  // reaches 10, not 50.
  const Vec3 dir = direction / dirLen;
  const ColliderPose p = computePose();
  RaycastHit hit;
  hit.collider = const_cast<Collider*>(this);
  hit.body = attachedBody();
  hit.node = &node();
  const RayTestResult r = exactRaycast(p, origin, dir, maxDistance);
  // An exact answer is final, a miss included, and needs no world state.
  if (r.exact) {
    if (!r.hit) return std::nullopt;
    hit.distance = r.distance;
    hit.point = origin + dir * r.distance;
    hit.normal = r.normal;
    return hit;
  }
  // Shapes without an exact test go to Bullet, which needs a finite ray.
  if (!state_) return std::nullopt;
  state_->world->sync();
  // Tested after sync, since pending changes decide whether there is a shape to test.
  if (!state_ || !state_->hasShape) return std::nullopt;
  const float len = std::isfinite(maxDistance) ? maxDistance : 1e6f;
  btCollisionWorld::ClosestRayResultCallback cb(detail::toBt(origin), detail::toBt(origin + dir * len));
  // Keeps triangle hits to front faces, as rays against meshes require.
  cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
  const btTransform from(btQuaternion::getIdentity(), cb.m_rayFromWorld);
  const btTransform to(btQuaternion::getIdentity(), cb.m_rayToWorld);
  // A temporary object borrows the shape at the pose computed above, so the ray meets this
  // collider alone. The shape's offset is applied first, inside the collider's frame.
  btCollisionObject probe;
  probe.setCollisionShape(state_->shape.shape.get());
  probe.setWorldTransform(detail::toBt(p.position, p.rotation) * state_->shape.offset);
  btCollisionWorld::rayTestSingle(from, to, &probe, probe.getCollisionShape(), probe.getWorldTransform(), cb);
  if (!cb.hasHit()) return std::nullopt;
  // The fraction is relative to the ray's length: 0.25 of a 40 unit ray is a distance of 10.
  hit.distance = cb.m_closestHitFraction * len;
  hit.point = origin + dir * hit.distance;
  Vec3 n = detail::fromBt(cb.m_hitNormalWorld);
  // Normalizing a zero vector would give NaN, so it is passed on as it is.
  hit.normal = glm::dot(n, n) > 0 ? glm::normalize(n) : n;
  return hit;
}

}  // namespace eng
