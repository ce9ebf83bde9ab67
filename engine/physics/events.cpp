// Trigger pairs diffed after each physics step, exits when a collider goes away, and contact delivery.
#include <algorithm>

#include "engine/physics/physics_internal.hpp"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

namespace eng::detail {

namespace {

PairKey keyOf(const ColliderState& a, const ColliderState& b) {
  return a.order < b.order ? PairKey{a.order, b.order} : PairKey{b.order, a.order};
}

// Overlap of two collision objects, touching included; Bullet's contact points say how far apart they are.
struct PairTest : btCollisionWorld::ContactResultCallback {
  bool hit = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() <= 0) hit = true;
    return 0;
  }
};

// Overlap of two convex shapes, touching included, from the distance of their cores (each shape less its
// margin): the contact test's answer without working out how deep they go, which dominates the cost of
// crowds of overlapping hit zones. Two boxes or two spheres keep Bullet's exact tests of their own;
// 0 or 1, or -1 where the distance could not be told.
int convexOverlap(const btCollisionObject& a, const btCollisionObject& b) {
  const btCollisionShape* sa = a.getCollisionShape();
  const btCollisionShape* sb = b.getCollisionShape();
  if (!sa || !sb || !sa->isConvex() || !sb->isConvex()) return -1;
  const int ta = sa->getShapeType();
  if (ta == sb->getShapeType() && (ta == BOX_SHAPE_PROXYTYPE || ta == SPHERE_SHAPE_PROXYTYPE)) return -1;
  const auto* ca = static_cast<const btConvexShape*>(sa);
  const auto* cb = static_cast<const btConvexShape*>(sb);
  const btTransform& wa = a.getWorldTransform();
  const btTransform& wb = b.getWorldTransform();
  btGjkEpaSolver2::sResults r;
  if (btGjkEpaSolver2::Distance(ca, wa, cb, wb, wb.getOrigin() - wa.getOrigin(), r))
    return r.distance <= ca->getMargin() + cb->getMargin() ? 1 : 0;
  return r.status == btGjkEpaSolver2::sResults::Penetrating ? 1 : -1;
}

// The proxies' own boxes (the tree keeps wider ones) enclose their shapes, margins included: boxes apart
// leave the shapes apart without a test.
bool boxesApart(const btBroadphaseProxy& a, const btBroadphaseProxy& b) {
  for (int i = 0; i < 3; ++i)
    if (a.m_aabbMin[i] > b.m_aabbMax[i] || b.m_aabbMin[i] > a.m_aabbMax[i]) return true;
  return false;
}

// Every listening component of the object, in component order.
template <class F>
void deliver(Object& object, bool includeDying, F&& call) {
  for (Component* c : object.getComponents<Component>()) {
    if (!includeDying && c->isDestroying()) continue;
    if (auto* l = dynamic_cast<PhysicsListener*>(c)) call(*l);
  }
}

}  // namespace

bool WorldImpl::eligible(const ColliderState& c) const {
  const Runtime* r = runtime();
  const int frame = r ? r->timeState().frameCount : 0;
  return frame > c.liveFrame || (frame == c.liveFrame && c.liveBeforePhysics);
}

void WorldImpl::addPair(ColliderState& a, ColliderState& b) {
  TriggerPair p;
  p.a = a.order < b.order ? &a : &b;
  p.b = a.order < b.order ? &b : &a;
  pairs.emplace(keyOf(a, b), p);
  a.partners.push_back(&b);
  b.partners.push_back(&a);
}

void WorldImpl::dropPair(PairMap::iterator it, bool send) {
  const TriggerPair p = it->second;
  pairs.erase(it);
  std::erase(p.a->partners, p.b);
  std::erase(p.b->partners, p.a);
  if (send && p.delivered) {
    // Handlers may end other pairs (or these colliders) in turn; the pair is already gone from the books.
    const Ref<Collider> a = p.a->collider, b = p.b->collider;
    sendTrigger(*p.a, *p.b, false);
    if (a && b && b->state_ && a->state_) sendTrigger(*b->state_, *a->state_, false);
  }
}

void WorldImpl::exitAll(ColliderState& c, bool send) {
  std::vector<PairKey> keys;
  for (const ColliderState* p : c.partners) keys.push_back(keyOf(c, *p));
  std::sort(keys.begin(), keys.end());
  for (const PairKey& k : keys)
    if (auto it = pairs.find(k); it != pairs.end()) dropPair(it, send);
}

void WorldImpl::sendTrigger(ColliderState& self, ColliderState& other, bool enter) {
  Collider& otherCollider = *other.collider;
  Object& own = self.collider->object();
  Object* bodyObject = self.body ? &self.body->rb->object() : nullptr;
  auto call = [&](PhysicsListener& l) {
    if (enter)
      l.onTriggerEnter(otherCollider);
    else
      l.onTriggerExit(otherCollider);
  };
  // Exits also reach components that are going away: they caused them.
  deliver(own, !enter, call);
  if (bodyObject && bodyObject != &own) deliver(*bodyObject, !enter, call);
}

void WorldImpl::diffTriggers() {
  sync();
  queryBroadphase.calculateOverlappingPairs(&queryDispatcher);
  btOverlappingPairCache* cache = queryBroadphase.getOverlappingPairCache();
  // Each broadphase pair carries the diff that last tested it and the result. A pair found inside by the
  // previous diff is in the books (any change to the rule's inputs replaces the broadphase pair), so only
  // changes need the books; and a test is reused while neither side's query object changed since, or
  // while both lie under one root and neither moved relative to it.
  const uint32_t serial = ++diffSerial;
  std::vector<PairKey> fresh, gone, still;
  const int n = cache->getNumOverlappingPairs();
  btBroadphasePairArray& array = cache->getOverlappingPairArray();
  for (int i = 0; i < n; ++i) {
    btBroadphasePair& bp = array[i];
    auto* oa = static_cast<btCollisionObject*>(bp.m_pProxy0->m_clientObject);
    auto* ob = static_cast<btCollisionObject*>(bp.m_pProxy1->m_clientObject);
    auto* a = static_cast<ColliderState*>(oa->getUserPointer());
    auto* b = static_cast<ColliderState*>(ob->getUserPointer());
    const uint32_t stored = static_cast<uint32_t>(bp.m_internalTmpValue);
    const uint32_t tested = stored >> 1;
    const bool wasInside = tested + 1 == serial && (stored & 1u);
    if (!wasInside && (!qualifies(*a, *b) || !eligible(*a) || !eligible(*b))) continue;
    bool hit;
    const bool unchanged = tested >= a->changedAt && tested >= b->changedAt;
    const bool heldTogether = a->frameRoot && a->frameRoot == b->frameRoot && tested >= a->frameChangedAt &&
                              tested >= b->frameChangedAt;
    if (tested > 0 && (unchanged || heldTogether)) {
      hit = (stored & 1u) != 0;
    } else if (boxesApart(*bp.m_pProxy0, *bp.m_pProxy1)) {
      hit = false;
    } else {
      const int overlap = convexOverlap(*oa, *ob);
      if (overlap >= 0) {
        hit = overlap == 1;
      } else {
        PairTest test;
        query.contactPairTest(oa, ob, test);
        hit = test.hit;
      }
    }
    bp.m_internalTmpValue = static_cast<int>((serial << 1) | (hit ? 1u : 0u));
    if (wasInside) {
      (hit ? still : gone).push_back(keyOf(*a, *b));
    } else if (hit) {
      addPair(*a, *b);
      fresh.push_back(keyOf(*a, *b));
    }
  }
  if (still.size() + gone.size() + fresh.size() != pairs.size()) {
    // Some pair lost its broadphase pair (the boxes parted within one step): it is gone too.
    std::sort(still.begin(), still.end());
    std::sort(fresh.begin(), fresh.end());
    for (const auto& [key, pair] : pairs)
      if (!std::binary_search(still.begin(), still.end(), key) && !std::binary_search(fresh.begin(), fresh.end(), key))
        gone.push_back(key);
  }
  // Exits first, then entries, each in creation order of the colliders.
  std::sort(gone.begin(), gone.end());
  gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
  std::sort(fresh.begin(), fresh.end());
  for (const PairKey& k : gone)
    if (auto it = pairs.find(k); it != pairs.end()) dropPair(it, true);
  // Entries: a handler may have ended a pair before its turn, which then never reports.
  for (const PairKey& k : fresh) {
    auto it = pairs.find(k);
    if (it == pairs.end() || it->second.delivered) continue;
    it->second.delivered = true;
    ColliderState* a = it->second.a;
    ColliderState* b = it->second.b;
    const Ref<Collider> ra = a->collider, rb = b->collider;
    sendTrigger(*a, *b, true);
    if (ra && rb && ra->state_ && rb->state_ && pairs.count(k)) sendTrigger(*rb->state_, *ra->state_, true);
  }
}

void WorldImpl::sendContacts() {
  std::vector<ContactEvent> events = std::move(contactEvents);
  contactEvents.clear();
  for (ContactEvent& e : events)
    deliver(*e.receiver, false, [&](PhysicsListener& l) { l.onContact(e.contact); });
}

}  // namespace eng::detail
