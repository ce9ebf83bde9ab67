// Collide-and-slide for character controllers, over Bullet capsule sweeps in the query world.
//
// A move is made in three passes, as walkers expect: up (the vertical part of the motion, plus the step
// offset while grounded and moving sideways), sideways (sliding along what it meets), and down (the
// downward motion plus what the up pass lifted), which finds the ground. A stepped move that lands on a
// surface too steep to stand on is made again without stepping, so steps never help climbing steep slopes.
#include "engine/physics/character_controller.hpp"

#include <algorithm>
#include <cmath>

#include "engine/base/log.hpp"
#include "engine/physics/physics_internal.hpp"
#include "engine/runtime/time.hpp"

namespace eng {

namespace {

// Kept between the inflated capsule and what it touches, so that sliding along a surface is not a hit.
constexpr float kGap = 0.002f;
constexpr int kIterations = 4;

struct SweepHit {
  bool hit = false;
  float distance = 0;
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
  detail::ColliderState* collider = nullptr;
};

class Mover {
 public:
  // The sweeps of the try being made record what they hit here, when set.
  std::vector<SweepHit>* hits = nullptr;

  Mover(detail::WorldImpl& world, const CharacterController& cc, float radius, float halfSegment, float cosLimit)
      : world_(world), cc_(cc), shape_(radius, 2 * halfSegment), cosLimit_(cosLimit) {}

  bool blocks(const detail::ColliderState& c) const {
    if (!c.live || !c.hasShape || c.trigger || c.collider == &cc_) return false;
    if (!world_.layersCollide(cc_.object().layer(), c.layer)) return false;
    return !c.collider->transform().isChildOf(cc_.transform());
  }

  SweepHit sweep(const Vec3& from, const Vec3& delta) const {
    SweepHit out;
    const float len = glm::length(delta);
    if (len <= 1e-7f) return out;
    struct Cb : btCollisionWorld::ConvexResultCallback {
      const Mover* mover;
      SweepHit* out;
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* c = static_cast<detail::ColliderState*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
        return mover->blocks(*c);
      }
      btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.length2() > 0) n.normalize();
        out->hit = true;
        out->normal = detail::fromBt(n);
        out->point = detail::fromBt(r.m_hitPointLocal);
        out->collider = static_cast<detail::ColliderState*>(r.m_hitCollisionObject->getUserPointer());
        return m_closestHitFraction;
      }
    } cb;
    cb.mover = this;
    cb.out = &out;
    const btTransform a(btQuaternion::getIdentity(), detail::toBt(from));
    const btTransform b(btQuaternion::getIdentity(), detail::toBt(from + delta));
    world_.query.convexSweepTest(&shape_, a, b, cb, 0);
    if (out.hit) {
      out.distance = cb.m_closestHitFraction * len;
      if (hits && out.collider) hits->push_back(out);
    }
    return out;
  }

  // Pushes the capsule out of what has moved into it.
  void depenetrate(Vec3& p) const {
    for (int i = 0; i < kIterations; ++i) {
      btCollisionObject probe;
      probe.setCollisionShape(const_cast<btCapsuleShape*>(&shape_));
      probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), detail::toBt(p)));
      struct Cb : btCollisionWorld::ContactResultCallback {
        const Mover* mover;
        const btCollisionObject* probe;
        float deepest = -1e-4f;
        Vec3 push{0, 0, 0};
        bool needsCollision(btBroadphaseProxy* proxy) const override {
          auto* c = static_cast<detail::ColliderState*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
          return mover->blocks(*c);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
          if (cp.getDistance() < deepest) {
            deepest = cp.getDistance();
            const btVector3 n = w0->getCollisionObject() == probe ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
            push = detail::fromBt(n);
          }
          return 0;
        }
      } cb;
      cb.mover = this;
      cb.probe = &probe;
      world_.query.contactTest(&probe, cb);
      if (cb.deepest >= -1e-4f) return;
      p += cb.push * (-cb.deepest + kGap);
    }
  }

  // The face under a contact: a capsule resting on an edge touches it with a tilted normal, while what it
  // stands on is the face beyond the edge.
  Vec3 surfaceNormal(const SweepHit& h, const Vec3& center) const {
    Vec3 inward(center.x - h.point.x, 0, center.z - h.point.z);
    const float len = glm::length(inward);
    inward = len > 1e-6f ? inward * (0.01f / len) : Vec3(0);
    const Vec3 origin = h.point + Vec3(0, 0.05f, 0) + inward;
    if (auto r = h.collider->collider->raycast(origin, Vec3(0, -1, 0), 0.1f)) return r->normal;
    return h.normal;
  }

  bool walkable(const Vec3& n) const { return n.y >= cosLimit_; }

  CollisionFlags classify(const Vec3& n) const {
    if (walkable(n)) return kCollidedBelow;
    if (n.y <= -cosLimit_) return kCollidedAbove;
    return kCollidedSides;
  }

  void slide(Vec3& p, const Vec3& delta, bool stepping, CollisionFlags& flags) const {
    Vec3 remaining = delta;
    for (int i = 0; i < kIterations; ++i) {
      const float len = glm::length(remaining);
      if (len < 1e-6f) return;
      const SweepHit h = sweep(p, remaining);
      if (!h.hit) {
        p += remaining;
        return;
      }
      const Vec3 dir = remaining / len;
      const float moved = std::max(0.0f, h.distance - kGap);
      p += dir * moved;
      flags |= classify(h.normal);
      // While stepping the step does the climbing; a slope too steep to stand on acts as a wall.
      Vec3 n = h.normal;
      if (stepping || !walkable(n)) {
        n.y = 0;
        const float nl = glm::length(n);
        if (nl < 1e-6f) return;
        n /= nl;
      }
      const Vec3 rest = dir * (len - moved);
      remaining = rest - n * glm::dot(rest, n);
      if (stepping) remaining.y = 0;
    }
  }

  // One try of the whole move from p; false when a stepped move ended on ground too steep to stand on.
  bool attempt(Vec3& p, const Vec3& motion, float step, CollisionFlags& flags) const {
    flags = kCollidedNone;
    const float up = std::max(0.0f, motion.y);
    float lifted = 0;
    if (step + up > 0) {
      const SweepHit h = sweep(p, Vec3(0, step + up, 0));
      const float moved = h.hit ? std::max(0.0f, h.distance - kGap) : step + up;
      p.y += moved;
      if (h.hit && up > 0) flags |= kCollidedAbove;
      lifted = std::min(step, moved);
    }
    slide(p, Vec3(motion.x, 0, motion.z), step > 0, flags);

    const float down = lifted + std::max(0.0f, -motion.y);
    Vec3 remaining(0, -down, 0);
    for (int i = 0; i < kIterations; ++i) {
      const float len = glm::length(remaining);
      if (len < 1e-6f) break;
      const SweepHit h = sweep(p, remaining);
      if (!h.hit) {
        p += remaining;
        break;
      }
      const Vec3 dir = remaining / len;
      const float moved = std::max(0.0f, h.distance - kGap);
      p += dir * moved;
      if (walkable(surfaceNormal(h, p))) {
        flags |= kCollidedBelow;
        break;
      }
      if (step > 0) return false;
      // Too steep to stand on: slide down along it.
      flags |= kCollidedSides;
      const Vec3 rest = dir * (len - moved);
      remaining = rest - h.normal * glm::dot(rest, h.normal);
      remaining.y = std::min(remaining.y, 0.0f);
    }
    return true;
  }

 private:
  detail::WorldImpl& world_;
  const CharacterController& cc_;
  btCapsuleShape shape_;
  float cosLimit_;
};

}  // namespace

struct CharacterController::Touch {
  Collider* collider;
  uint64_t order;
  Vec3 point;
  Vec3 normal;
};

void CharacterController::setRadius(float radius) { reshape(radius_, std::max(0.0f, radius)); }

void CharacterController::setHeight(float height) { reshape(height_, std::max(0.0f, height)); }

void CharacterController::setSlopeLimit(float degrees) { slopeLimit_ = std::clamp(degrees, 0.0f, 180.0f); }
void CharacterController::setStepOffset(float offset) { stepOffset_ = std::max(0.0f, offset); }
void CharacterController::setSkinWidth(float width) { skinWidth_ = std::max(0.0001f, width); }
void CharacterController::setMinMoveDistance(float distance) { minMoveDistance_ = std::max(0.0f, distance); }

void CharacterController::scaled(const Vec3& scale, float& radius, float& halfSegment) const {
  const Vec3 s = glm::abs(scale);
  radius = radius_ * std::max(s.x, s.z);
  halfSegment = std::max(0.0f, height_ * s.y * 0.5f - radius);
}

ColliderPose CharacterController::computePose() const {
  ColliderPose p;
  p.position = transform().transformPoint(center());
  p.scale = transform().lossyScale();
  return p;  // always upright
}

bool CharacterController::buildShape(const Vec3& scale, ColliderShape& out) const {
  float r, hs;
  scaled(scale, r, hs);
  out.shape = std::make_unique<btCapsuleShape>(std::max(r, 1e-4f), 2 * hs);
  return true;
}

Bounds CharacterController::computeBounds(const ColliderPose& pose) const {
  float r, hs;
  scaled(pose.scale, r, hs);
  return detail::capsuleBounds(pose.position + Vec3(0, hs, 0), pose.position - Vec3(0, hs, 0), r);
}

Vec3 CharacterController::computeClosestPoint(const ColliderPose& pose, const Vec3& point) const {
  float r, hs;
  scaled(pose.scale, r, hs);
  const Vec3 q = detail::closestOnSegment(pose.position + Vec3(0, hs, 0), pose.position - Vec3(0, hs, 0), point);
  const Vec3 d = point - q;
  const float len = glm::length(d);
  return len <= r ? point : q + d * (r / len);
}

RayTestResult CharacterController::exactRaycast(const ColliderPose& pose, const Vec3& origin, const Vec3& direction,
                                                float maxDistance) const {
  float r, hs;
  scaled(pose.scale, r, hs);
  return detail::rayCapsule(origin, direction, maxDistance, pose.position + Vec3(0, hs, 0),
                            pose.position - Vec3(0, hs, 0), r);
}

CollisionFlags CharacterController::move(const Vec3& motion) {
  if (!isActiveAndEnabled() || !state_) {
    log::warn("CharacterController.move called on an inactive controller");
    return kCollidedNone;
  }
  if (glm::length(motion) < minMoveDistance_) return flags_;
  detail::WorldImpl& world = *state_->world;
  world.sync();
  const ColliderPose pose = computePose();
  float r, hs;
  scaled(pose.scale, r, hs);
  Mover mover(world, *this, r + skinWidth_, hs, std::cos(slopeLimit_ * math::kDeg2Rad));

  std::vector<SweepHit> hits;
  if (reportContacts_) mover.hits = &hits;

  const Vec3 start = pose.position;
  Vec3 begin = start;
  mover.depenetrate(begin);
  const bool sideways = motion.x * motion.x + motion.z * motion.z > 1e-12f;
  const float step = sideways && isGrounded() ? stepOffset_ : 0.0f;
  Vec3 end = begin;
  CollisionFlags flags = kCollidedNone;
  if (!mover.attempt(end, motion, step, flags)) {
    hits.clear();  // what the dropped try ran into was not reached
    end = begin;
    mover.attempt(end, motion, 0, flags);
  }
  transform().setPosition(transform().position() + (end - start));
  flags_ = flags;
  const float dt = Time::deltaTime();
  velocity_ = dt > 0 ? (end - start) / dt : Vec3(0);
  if (reportContacts_) {
    std::vector<Touch> touches;
    for (const SweepHit& h : hits) touches.push_back({h.collider->collider, h.collider->order, h.point, h.normal});
    reportTouches(touches);
  }
  return flags;
}

void CharacterController::reportTouches(const std::vector<Touch>& touches) {
  std::vector<uint64_t> now;
  std::vector<Contact> fresh;
  for (const Touch& t : touches) {
    if (std::find(now.begin(), now.end(), t.order) != now.end()) continue;
    now.push_back(t.order);
    if (std::find(touched_.begin(), touched_.end(), t.order) != touched_.end()) continue;
    Contact c;
    c.collider = t.collider;
    c.body = t.collider->attachedBody();
    c.node = c.body ? &c.body->object() : &t.collider->object();
    c.relativeVelocity = velocity_;
    c.points.push_back({t.point, t.normal, 0, this, t.collider});
    fresh.push_back(std::move(c));
  }
  touched_ = std::move(now);
  // Handlers may destroy objects; that takes effect at the end of the frame, so the pointers hold here.
  for (Contact& c : fresh)
    for (Component* comp : object().getComponents<Component>()) {
      if (comp->isDestroying()) continue;
      if (auto* l = dynamic_cast<PhysicsListener*>(comp)) l->onContact(c);
    }
}

}  // namespace eng
