// Rays, casts and overlaps against the query world.
#include <algorithm>
#include <cmath>
#include <set>

#include "engine/physics/physics_internal.hpp"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace eng {

namespace detail {

namespace {

// Relies on each object in the query worlds carrying its ColliderState as user pointer; the
// callbacks below dereference the result without a null test.
ColliderState* stateOf(const btCollisionObject* o) { return static_cast<ColliderState*>(o->getUserPointer()); }

// Orders by distance, then by creation order, so two hits at exactly 5.0 always sort the same way
// whatever order Bullet reported them in.
bool before(const QueryHit& a, const QueryHit& b) {
  if (a.distance != b.distance) return a.distance < b.distance;
  return a.collider->order < b.collider->order;
}

// Keeps the nearest hit of each collider, and of all of them.
struct HitSet {
  // When false, a single winner is kept in best and reaches out only in finish(); when true, add()
  // writes straight into out, which must therefore start empty.
  bool all = false;
  std::vector<QueryHit>* out = nullptr;
  QueryHit best;
  bool any = false;

  void add(const QueryHit& h) {
    if (all) {
      // Linear search that keeps one entry per collider: hits at 5 and then 3 on the same collider
      // leave just the one at 3, while a later hit at 7 is dropped.
      for (QueryHit& e : *out)
        if (e.collider == h.collider) {
          if (h.distance < e.distance) e = h;
          return;
        }
      out->push_back(h);
      return;
    }
    // Using before() rather than a plain distance test lets an earlier-made collider replace an
    // equally distant best.
    if (!any || before(h, best)) best = h, any = true;
  }
  // Hits farther than this cannot change the result.
  float bound() const { return !all && any ? best.distance : std::numeric_limits<float>::infinity(); }
  // Must run once after the last add(): it sorts the full list, or moves the single best hit into
  // out. With no hits, out stays as it was.
  void finish() {
    if (all)
      std::sort(out->begin(), out->end(), before);
    else if (any)
      out->push_back(best);
  }
};

// How far a ray may go: an infinite one ends beyond everything there is, so that distances along it keep
// their precision. Everything is the query objects of both query worlds, triggers' and the others'.
float reach(const WorldImpl& w, const Vec3& origin, float maxDistance) {
  // A zero-size box at the world origin, which stays in use if all trees are empty. From (3, 4, 0)
  // the farthest corner is then 5 away and an infinite ray is cut to 6.
  btDbvtVolume bounds = btDbvtVolume::FromCR(btVector3(0, 0, 0), 0);
  bool any = false;
  // A btDbvtBroadphase keeps two trees, one for moving and one for resting proxies, so both must
  // be merged; each root volume encloses its whole tree.
  for (const btDbvtBroadphase* bp : {&w.queryBroadphase, &w.triggerQueryBroadphase})
    for (const btDbvt& set : bp->m_sets) {
      if (!set.m_root) continue;
      // Merge writes its result while reading its inputs, so the running box is passed as a
      // temporary copy.
      if (any)
        Merge(btDbvtVolume(bounds), set.m_root->volume, bounds);
      else
        bounds = set.m_root->volume;
      any = true;
    }
  const btVector3 lo = bounds.Mins(), hi = bounds.Maxs();
  const Vec3 l = fromBt(lo), h = fromBt(hi);
  float far = 0;
  // The point of a box farthest from any origin is one of its corners. The bits of i choose low or
  // high per axis: i = 5 (binary 101) gives (h.x, l.y, h.z).
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner((i & 1) ? h.x : l.x, (i & 2) ? h.y : l.y, (i & 4) ? h.z : l.z);
    far = std::max(far, glm::length(corner - origin));
  }
  // Keeps the length finite even if a box extends to infinity; the callers multiply it by the
  // direction to get an end point.
  if (!std::isfinite(far)) far = 1e6f;
  // The extra unit puts the end past the farthest corner instead of exactly on it. With far = 50,
  // a limit of 10 stays 10 and an infinite one becomes 51.
  return std::min(maxDistance, far + 1.0f);
}

}  // namespace

// Shared gate of rays, overlaps and sweeps. It reads the collider's current state, so the
// broadphase may offer candidates that are no longer wanted.
bool QueryFilter::accepts(const ColliderState& c) const {
  if (!c.live || !c.hasShape) return false;
  // The & 31 keeps the shift inside the 32 bits of the mask; layer 3 tests bit value 8.
  if (!(mask & (1u << (c.layer & 31)))) return false;
  if (c.trigger && !hitTriggers) return false;
  // exclude is optional; sweepHits sets it to leave out what the shape overlaps at its start.
  return !(exclude && exclude->count(&c));
}

// Turns the caller's arguments into a fixed filter. kDefaultRaycastLayers acts as a marker here:
// when there is a layer registry, its defaultMask() replaces it, whereas other masks are used
// unchanged.
QueryFilter WorldImpl::filter(LayerMask mask, QueryTriggers triggers) const {
  QueryFilter f;
  const LayerRegistry* l = layers();
  f.mask = mask == kDefaultRaycastLayers && l ? l->defaultMask() : mask;
  // An explicit Collide wins over the world setting; only Default looks at queriesHitTriggers.
  f.hitTriggers = triggers == QueryTriggers::Collide || (triggers == QueryTriggers::Default && queriesHitTriggers);
  return f;
}

// A collider that belongs to a body reports the body's object as node, so a hit on a child part
// leads to the body; otherwise node is the collider's own object.
RaycastHit WorldImpl::toHit(const QueryHit& h) const {
  RaycastHit r;
  r.point = h.point;
  r.normal = h.normal;
  r.distance = h.distance;
  r.collider = h.collider->collider;
  r.body = h.collider->body ? h.collider->body->rb : nullptr;
  r.node = r.body ? &r.body->object() : &r.collider->object();
  return r;
}

// Appends to out: at most one hit when all is false, otherwise one per collider, sorted. Callers
// pass an empty vector, and it stays empty if an argument is rejected.
void WorldImpl::rayHits(const Vec3& origin, const Vec3& direction, float maxDistance, const QueryFilter& f,
                        bool all, std::vector<QueryHit>& out) {
  // Has to come before reach(), which measures the broadphase trees that pending changes may still
  // alter.
  sync();
  const float dirLen = glm::length(direction);
  // Written as negated comparisons so that NaN is rejected too. An infinite maxDistance passes and
  // is cut by reach() below.
  if (!(dirLen > 1e-12f) || !(maxDistance >= 0)) return;
  const Vec3 dir = direction / dirLen;
  const float len = reach(*this, origin, maxDistance);
  if (!(len > 0)) return;

  // The broadphase finds the candidates; each collider is then tested on its own (exactly for primitives).
  struct Candidates : btBroadphaseRayCallback {
    const QueryFilter* f;
    Vec3 origin, dir;
    float len;
    HitSet* hits;
    const std::vector<TriggerBox>* boxes;
    bool process(const btBroadphaseProxy* proxy) override {
      auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
      ColliderState* c = stateOf(obj);
      // Filtering first spares rejected colliders the box and shape tests. Returning true without
      // adding a hit just moves on to the next candidate.
      if (!f->accepts(*c)) return true;
      // Where the ray enters the collider's box: beyond the nearest hit so far, it cannot be nearer.
      const float bound = hits->bound();
      // Only a nearest-hit query that already has a hit gets here; for all hits bound() stays
      // infinite and nothing may be skipped.
      if (bound < std::numeric_limits<float>::infinity()) {
        const TriggerBox& box = (*boxes)[c->boxSlot];  // its current box (the proxy's may be older)
        // Starts at 0 so that a ray beginning inside the box counts as entering at once and is not
        // skipped.
        float enter = 0;
        for (int i = 0; i < 3; ++i) {
          const float inv = m_rayDirectionInverse[i];
          // Distances at which the ray crosses the two box planes of this axis; the largest near
          // crossing is the entry. From x = 0 along +x, a box from 6 to 8 gives enter = 6, so with
          // a best hit at 4 it is skipped.
          float t0 = (box.min[i] - origin[i]) * inv, t1 = (box.max[i] - origin[i]) * inv;
          // Along a negative direction the max plane is met first, so the two are swapped.
          if (t0 > t1) std::swap(t0, t1);
          enter = std::max(enter, t0);
        }
        // Strictly greater, so a collider whose box starts exactly at the best distance is still
        // tested and can win the tie by creation order.
        if (enter > bound) return true;
      }
      // The collider answers from its own pose. If the answer is exact it is final, even when it
      // is a miss; otherwise Bullet tests the shape below.
      const RayTestResult r = c->collider->exactRaycast(c->pose, origin, dir, len);
      if (r.exact) {
        if (r.hit) hits->add({c, r.distance, origin + dir * r.distance, r.normal});
        return true;
      }
      struct Nearest : btCollisionWorld::RayResultCallback {
        btVector3 normal;
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& rr, bool normalInWorldSpace) override {
          if (rr.m_hitFraction < m_closestHitFraction) {
            m_closestHitFraction = rr.m_hitFraction;
            // hasHit() looks at this pointer, so without it a recorded fraction would still count
            // as a miss.
            m_collisionObject = rr.m_collisionObject;
            normal = normalInWorldSpace ? rr.m_hitNormalLocal
                                        : rr.m_collisionObject->getWorldTransform().getBasis() * rr.m_hitNormalLocal;
          }
          return m_closestHitFraction;
        }
      } nearest;
      nearest.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
      const btTransform from(btQuaternion::getIdentity(), toBt(origin));
      const btTransform to(btQuaternion::getIdentity(), toBt(origin + dir * len));
      btCollisionWorld::rayTestSingle(from, to, obj, obj->getCollisionShape(), obj->getWorldTransform(), nearest);
      if (nearest.hasHit()) {
        // Bullet gives a fraction of the segment; as dir has unit length, 0.25 of a 40-unit ray is
        // a distance of 10.
        const float d = nearest.m_closestHitFraction * len;
        Vec3 n = fromBt(nearest.normal);
        // A zero normal is left alone, since normalizing it would divide by zero.
        if (glm::dot(n, n) > 0) n = glm::normalize(n);
        hits->add({c, d, origin + dir * d, n});
      }
      return true;
    }
  } cb;
  HitSet hits;
  hits.all = all;
  hits.out = &out;
  cb.f = &f;
  cb.origin = origin;
  cb.dir = dir;
  cb.len = len;
  cb.hits = &hits;
  cb.boxes = &triggerBoxes;
  const btVector3 from = toBt(origin), to = toBt(origin + dir * len);
  const btVector3 rayDir = toBt(dir);
  for (int i = 0; i < 3; ++i) {
    // A zero component gets a huge inverse instead of a division by zero. The same values serve
    // Bullet's tree walk and the box test in process().
    cb.m_rayDirectionInverse[i] = rayDir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / rayDir[i];
    cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0.0;
  }
  // Since rayDir has unit length this is the ray's length, in the same unit as the inverses above.
  cb.m_lambda_max = rayDir.dot(to - from);
  queryBroadphase.rayTest(from, to, cb);
  // The same callback and HitSet go through both worlds, so a solid hit at 4 already lets triggers
  // beyond it be skipped, and ties across the worlds are still settled by creation order.
  if (f.hitTriggers) triggerQueryBroadphase.rayTest(from, to, cb);
  hits.finish();
}

// Replaces the contents of out with the colliders touching the shape. With firstOnly it stops
// accepting candidates after one is found, which is enough for a yes or no but need not be the
// earliest-made collider.
void WorldImpl::overlaps(const btCollisionShape& shape, const btTransform& pose, const QueryFilter& f,
                         std::vector<ColliderState*>& out, bool firstOnly) {
  sync();
  btCollisionObject probe;
  probe.setCollisionShape(const_cast<btCollisionShape*>(&shape));
  probe.setWorldTransform(pose);
  struct Cb : btCollisionWorld::ContactResultCallback {
    const QueryFilter* f;
    const btCollisionObject* probe;
    // A set, because one collider can report several contact points.
    std::set<ColliderState*> found;
    bool firstOnly = false;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      if (firstOnly && !found.empty()) return false;
      return f->accepts(*stateOf(static_cast<btCollisionObject*>(proxy->m_clientObject)));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
      // Positive distance is a gap: 0.01 is dropped, while 0 (touching) and -0.02 (overlapping)
      // count.
      if (cp.getDistance() > 0) return 0;
      // The probe may be on either side of the pair and has no ColliderState, so the other object
      // must be picked before stateOf().
      const btCollisionObject* o = w0->getCollisionObject() == probe ? w1->getCollisionObject()
                                                                      : w0->getCollisionObject();
      found.insert(stateOf(o));
      return 0;
    }
  } cb;
  cb.f = &f;
  cb.probe = &probe;
  cb.firstOnly = firstOnly;
  query.contactTest(&probe, cb);
  if (f.hitTriggers) triggerQuery.contactTest(&probe, cb);
  out.assign(cb.found.begin(), cb.found.end());
  // The set is ordered by pointer value, which varies between runs; sorting restores creation
  // order.
  std::sort(out.begin(), out.end(), [](const ColliderState* a, const ColliderState* b) { return a->order < b->order; });
}

// Moves the shape without turning it and collects hits as rayHits does, with the same argument
// checks and the same rule that out starts empty.
void WorldImpl::sweepHits(const btConvexShape& shape, const btTransform& start, const Vec3& direction,
                          float maxDistance, const QueryFilter& f, bool all, std::vector<QueryHit>& out) {
  sync();
  const float dirLen = glm::length(direction);
  if (!(dirLen > 1e-12f) || !(maxDistance >= 0)) return;
  const Vec3 dir = direction / dirLen;
  // Measured from the shape's origin, so an unlimited sweep carries that origin past the farthest
  // corner of the world.
  const float len = reach(*this, fromBt(start.getOrigin()), maxDistance);
  if (!(len > 0)) return;

  // What the shape already overlaps where it starts is not a hit of the cast.
  std::vector<ColliderState*> inside;
  // Needs the full list, hence firstOnly = false: a collider left out of it could be reported by
  // the sweep.
  overlaps(shape, start, f, inside, false);
  const std::set<const ColliderState*> exclude(inside.begin(), inside.end());
  // A copy, so the caller's filter keeps its own exclude. The set it points to has to outlive both
  // sweep tests.
  QueryFilter sweepFilter = f;
  sweepFilter.exclude = &exclude;

  struct Cb : btCollisionWorld::ConvexResultCallback {
    const QueryFilter* f;
    float len;
    HitSet* hits;
    bool all;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return f->accepts(*stateOf(static_cast<btCollisionObject*>(proxy->m_clientObject)));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      ColliderState* c = stateOf(r.m_hitCollisionObject);
      btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                       : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      // Guards against dividing by zero when Bullet hands over a zero normal.
      if (n.length2() > 0) n.normalize();
      hits->add({c, r.m_hitFraction * len, fromBt(r.m_hitPointLocal), fromBt(n)});
      // Equal fractions of later colliders must still come in (ties go by creation order).
      if (!all) m_closestHitFraction = std::nextafter(std::min(m_closestHitFraction, r.m_hitFraction), 2.0f);
      return m_closestHitFraction;
    }
  } cb;
  HitSet hits;
  hits.all = all;
  hits.out = &out;
  cb.f = &sweepFilter;
  cb.len = len;
  cb.hits = &hits;
  cb.all = all;
  btTransform end = start;
  // Only the origin differs from start; the rotation is kept, which makes the sweep a pure
  // translation.
  end.setOrigin(start.getOrigin() + toBt(dir * len));
  query.convexSweepTest(&shape, start, end, cb, 0);
  // cb keeps its closest fraction from the first world, so for a nearest-hit cast only triggers at
  // least as near are reported.
  if (f.hitTriggers) triggerQuery.convexSweepTest(&shape, start, end, cb, 0);
  hits.finish();
}

}  // namespace detail

using detail::QueryHit;
using detail::toBt;

namespace {

// Places the capsule midway between the cap centres and turns the up axis, along which
// btCapsuleShape is built, onto the line between them. Equal points have no direction, so they get
// the identity rotation.
btTransform capsulePose(const Vec3& p1, const Vec3& p2) {
  const Vec3 axis = p2 - p1;
  const Quat q = glm::dot(axis, axis) > 0 ? math::fromToRotation(math::kUp, axis) : Quat(1, 0, 0, 0);
  return toBt((p1 + p2) * 0.5f, q);
}

// Expects hits from a nearest-hit query, where the list holds one entry at most.
std::optional<RaycastHit> first(const detail::WorldImpl& w, const std::vector<QueryHit>& hits) {
  if (hits.empty()) return std::nullopt;
  return w.toHit(hits.front());
}

std::vector<RaycastHit> every(const detail::WorldImpl& w, const std::vector<QueryHit>& hits) {
  std::vector<RaycastHit> out;
  out.reserve(hits.size());
  for (const QueryHit& h : hits) out.push_back(w.toHit(h));
  return out;
}

// Keeps the order of the states, so the creation order set by overlaps() reaches the caller.
std::vector<Collider*> colliders(const std::vector<detail::ColliderState*>& states) {
  std::vector<Collider*> out;
  out.reserve(states.size());
  for (const detail::ColliderState* s : states) out.push_back(s->collider);
  return out;
}

// Probe shapes for casts and overlaps: Bullet needs some thickness, so a zero size still probes a sliver.
constexpr float kMinProbe = 1e-4f;
// A radius of zero or below becomes kMinProbe.
btSphereShape probeSphere(float radius) { return btSphereShape(std::max(radius, kMinProbe)); }
// Signs are dropped before the minimum is applied: (-1, 0, 2) becomes (1, 0.0001, 2).
btBoxShape probeBox(const Vec3& halfExtents) {
  return btBoxShape(toBt(glm::max(glm::abs(halfExtents), Vec3(kMinProbe))));
}
// Bullet's capsule height is the distance between the cap centres, without the caps: points 2
// apart with radius 0.5 give height 2 and a total length of 3.
btCapsuleShape probeCapsule(const Vec3& point1, const Vec3& point2, float radius) {
  return btCapsuleShape(std::max(radius, kMinProbe), glm::length(point2 - point1));
}

// Common path of the sphere, box and capsule casts: resolves mask and trigger setting into a
// filter, then sweeps. The shape only has to live until this returns.
std::vector<QueryHit> cast(detail::WorldImpl& w, const btConvexShape& shape, const btTransform& start,
                           const Vec3& direction, float maxDistance, LayerMask mask, QueryTriggers triggers,
                           bool all) {
  std::vector<QueryHit> hits;
  w.sweepHits(shape, start, direction, maxDistance, w.filter(mask, triggers), all, hits);
  return hits;
}

// Common path of the overlap and check queries; the check functions pass firstOnly = true and only
// ask whether the result is empty.
std::vector<detail::ColliderState*> overlapping(detail::WorldImpl& w, const btCollisionShape& shape,
                                                const btTransform& pose, LayerMask mask, QueryTriggers triggers,
                                                bool firstOnly) {
  std::vector<detail::ColliderState*> out;
  w.overlaps(shape, pose, w.filter(mask, triggers), out, firstOnly);
  return out;
}

}  // namespace

std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                LayerMask mask, QueryTriggers triggers) {
  // Counted per call, before any argument check, so a ray with a zero direction counts as well.
  ++queryCounts_.rays;
  std::vector<QueryHit> hits;
  impl_->rayHits(origin, direction, maxDistance, impl_->filter(mask, triggers), false, hits);
  return first(*impl_, hits);
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 LayerMask mask, QueryTriggers triggers) {
  ++queryCounts_.allHitRays;
  std::vector<QueryHit> hits;
  impl_->rayHits(origin, direction, maxDistance, impl_->filter(mask, triggers), true, hits);
  return every(*impl_, hits);
}

std::optional<RaycastHit> PhysicsWorld::linecast(const Vec3& from, const Vec3& to, LayerMask mask,
                                                 QueryTriggers triggers) {
  ++queryCounts_.lineCasts;
  std::vector<QueryHit> hits;
  // The unnormalized difference is the direction and its length the limit: (0, 0, 0) to (3, 4, 0)
  // searches 5 units. If both points coincide, rayHits rejects the zero direction and the result
  // is empty.
  impl_->rayHits(from, to - from, glm::length(to - from), impl_->filter(mask, triggers), false, hits);
  return first(*impl_, hits);
}

std::optional<RaycastHit> PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                                   float maxDistance, LayerMask mask, QueryTriggers triggers) {
  ++queryCounts_.sweeps;
  btSphereShape shape = probeSphere(radius);
  // A sphere looks the same in any rotation, so the identity is enough.
  const auto hits = cast(*impl_, shape, toBt(origin, Quat(1, 0, 0, 0)), direction, maxDistance, mask, triggers, false);
  return first(*impl_, hits);
}

std::vector<RaycastHit> PhysicsWorld::sphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                                    float maxDistance, LayerMask mask, QueryTriggers triggers) {
  ++queryCounts_.sweeps;
  btSphereShape shape = probeSphere(radius);
  const auto hits = cast(*impl_, shape, toBt(origin, Quat(1, 0, 0, 0)), direction, maxDistance, mask, triggers, true);
  return every(*impl_, hits);
}

std::optional<RaycastHit> PhysicsWorld::boxCast(const Vec3& center, const Vec3& halfExtents, const Vec3& direction,
                                                const Quat& orientation, float maxDistance, LayerMask mask,
                                                QueryTriggers triggers) {
  ++queryCounts_.sweeps;
  btBoxShape shape = probeBox(halfExtents);
  return first(*impl_, cast(*impl_, shape, toBt(center, orientation), direction, maxDistance, mask, triggers, false));
}

std::optional<RaycastHit> PhysicsWorld::capsuleCast(const Vec3& point1, const Vec3& point2, float radius,
                                                    const Vec3& direction, float maxDistance, LayerMask mask,
                                                    QueryTriggers triggers) {
  ++queryCounts_.sweeps;
  btCapsuleShape shape = probeCapsule(point1, point2, radius);
  // The pose comes from the points as given, while the shape's length comes from their distance,
  // so both must be passed the same pair.
  return first(*impl_, cast(*impl_, shape, capsulePose(point1, point2), direction, maxDistance, mask, triggers, false));
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& center, float radius, LayerMask mask,
                                                   QueryTriggers triggers) {
  ++queryCounts_.overlaps;
  btSphereShape shape = probeSphere(radius);
  return colliders(overlapping(*impl_, shape, toBt(center, Quat(1, 0, 0, 0)), mask, triggers, false));
}

std::vector<Collider*> PhysicsWorld::overlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation,
                                                LayerMask mask, QueryTriggers triggers) {
  ++queryCounts_.overlaps;
  btBoxShape shape = probeBox(halfExtents);
  return colliders(overlapping(*impl_, shape, toBt(center, orientation), mask, triggers, false));
}

std::vector<Collider*> PhysicsWorld::overlapCapsule(const Vec3& point1, const Vec3& point2, float radius,
                                                    LayerMask mask, QueryTriggers triggers) {
  ++queryCounts_.overlaps;
  btCapsuleShape shape = probeCapsule(point1, point2, radius);
  return colliders(overlapping(*impl_, shape, capsulePose(point1, point2), mask, triggers, false));
}

bool PhysicsWorld::checkSphere(const Vec3& center, float radius, LayerMask mask, QueryTriggers triggers) {
  ++queryCounts_.overlaps;
  btSphereShape shape = probeSphere(radius);
  // Stops at the first collider found, so it can be cheaper than testing overlapSphere() for an
  // empty result.
  return !overlapping(*impl_, shape, toBt(center, Quat(1, 0, 0, 0)), mask, triggers, true).empty();
}

bool PhysicsWorld::checkBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation, LayerMask mask,
                            QueryTriggers triggers) {
  ++queryCounts_.overlaps;
  btBoxShape shape = probeBox(halfExtents);
  return !overlapping(*impl_, shape, toBt(center, orientation), mask, triggers, true).empty();
}

bool PhysicsWorld::checkCapsule(const Vec3& point1, const Vec3& point2, float radius, LayerMask mask,
                                QueryTriggers triggers) {
  ++queryCounts_.overlaps;
  btCapsuleShape shape = probeCapsule(point1, point2, radius);
  return !overlapping(*impl_, shape, capsulePose(point1, point2), mask, triggers, true).empty();
}

// Answered by the collider itself, so no layer mask or trigger setting applies.
Vec3 PhysicsWorld::closestPoint(const Collider& collider, const Vec3& point) {
  ++queryCounts_.closestPoints;
  return collider.closestPoint(point);
}

// Not included in the query counts, unlike closestPoint().
Bounds PhysicsWorld::bounds(const Collider& collider) { return collider.bounds(); }

}  // namespace eng
