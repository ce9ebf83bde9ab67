// The physics world: registration of colliders and bodies from the runtime's notices, the lazy sync into
// Bullet, and the physics step.
#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>

#include "engine/base/log.hpp"
#include "engine/base/prefetch.hpp"
#include "engine/physics/physics_internal.hpp"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

namespace eng {

namespace detail {

namespace {

// Bullet asks this for every child pair of a compound (both hooks are process-wide): children of bodies
// carry their own layers, which the body-level broadphase filter can only approximate.
bool childPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
  const auto* a = static_cast<const ColliderState*>(s0->getUserPointer());
  const auto* b = static_cast<const ColliderState*>(s1->getUserPointer());
  if (!a || !b || a->world != b->world) return true;
  return a->world->layersCollide(a->layer, b->layer);
}

int layerBit(int layer) { return static_cast<int>(1u << (layer & 31)); }

// Without physics materials every surface has the usual default: some friction, no bounce.
constexpr float kDefaultFriction = 0.6f;

// Scales a spin down to `cap` rad/s; true when it was faster.
bool capSpin(btVector3& w, float cap) {
  const float spin = w.length();
  if (!(spin > cap)) return false;
  w *= cap / spin;
  return true;
}

bool poseEqual(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getBasis() == b.getBasis();
}

// A child's place within its body, recomputed after the body moved, differs from before by rounding only;
// that must not count as the child moving.
bool poseClose(const btTransform& a, const btTransform& b) {
  constexpr float kTol = 1e-5f;
  const btVector3 d = a.getOrigin() - b.getOrigin();
  if (d.length2() > kTol * kTol) return false;
  for (int r = 0; r < 3; ++r)
    if ((a.getBasis()[r] - b.getBasis()[r]).length2() > kTol * kTol) return false;
  return true;
}

}  // namespace

uint64_t ContactSide::order() const { return body ? body->order : collider ? collider->order : 0; }

bool WorldImpl::DynamicsPairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
    return false;
  const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
  const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
  return !(oa->isStaticOrKinematicObject() && ob->isStaticOrKinematicObject());
}

btTransform BodyState::frameFromObject() const {
  const Transform& t = rb->transform();
  return toBt(t.position(), t.rotation()) * btTransform(btQuaternion::getIdentity(), toBt(com));
}

WorldImpl::WorldImpl(PhysicsWorld& o) : owner(o) {
  matrix.fill(kAllLayers);
  dynamics.setGravity(toBt(gravity));
  dynamics.setForceUpdateAllAabbs(false);
  query.setForceUpdateAllAabbs(false);
  triggerQuery.setForceUpdateAllAabbs(false);
  // Pairs are wanted once a step (contacts), not after every move: the dynamics broadphase finds them in
  // one pass over its trees when asked instead of for each moved object as it moves. The query broadphase
  // is never asked for pairs (trigger pairs come from the trigger grid), so it finds none.
  broadphase.m_deferedcollide = true;
  queryBroadphase.m_deferedcollide = true;
  triggerQueryBroadphase.m_deferedcollide = true;
  // Walking units move a few centimetres a frame: tree boxes with a margin of 0.2 m outlive a few frames of
  // it, and a box that must move is put back from near its old place rather than from the root.
  gDbvtMargin = 0.2f;
  for (btDbvtBroadphase* bp : {&broadphase, &queryBroadphase, &triggerQueryBroadphase})
    for (btDbvt& set : bp->m_sets) set.m_lkhd = 2;
  // The query tree is only walked by queries: its boxes reach further ahead of a moving collider, so it
  // is put back in the tree less often.
  queryBroadphase.m_prediction = 3.0f;
  triggerQueryBroadphase.m_prediction = 3.0f;
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&dynamicsPairFilter);
  gCompoundChildShapePairCallback = childPairAllowed;
  gCompoundCompoundChildShapePairCallback = childPairAllowed;
}

WorldImpl::~WorldImpl() {
  // Bullet's worlds touch their objects when they go, so everything leaves them first.
  pairs.clear();
  for (ColliderState* c : colliders) {
    if (!c) continue;
    removeFromQuery(*c);
    removeFromDynamics(*c);
    c->collider->state_ = nullptr;
  }
  for (BodyState* b : bodies) {
    if (!b) continue;
    if (b->inWorld) dynamics.removeRigidBody(b->body.get());
    b->rb->state_ = nullptr;
  }
  for (ColliderState* c : colliders) delete c;
  for (BodyState* b : bodies) delete b;
}

Runtime* WorldImpl::runtime() const { return runtime_ ? runtime_ : Runtime::current(); }

const LayerRegistry* WorldImpl::layers() const {
  const Runtime* r = runtime();
  return r ? &r->layers() : nullptr;
}

void WorldImpl::refreshMatrix() {
  const LayerRegistry* l = layers();
  for (int i = 0; i < 32; ++i) matrix[i] = l ? l->collisionMask(i) : kAllLayers;
  matrixVersion = l ? l->matrixVersion() : 0;
}

bool WorldImpl::layersCollide(int a, int b) const { return (matrix[a & 31] >> (b & 31)) & 1u; }

LayerMask WorldImpl::collisionMask(int layer) const { return matrix[layer & 31]; }

// ---- Registration ----------------------------------------------------------------------------------------

ColliderState& WorldImpl::ensure(Collider& c) {
  if (c.state_) return *c.state_;
  auto* s = new ColliderState;
  s->collider = &c;
  s->world = this;
  s->order = nextOrder++;
  s->query.setUserPointer(s);
  s->center = c.center();
  s->controller = c.shapeKind() == ShapeKind::Controller;
  s->ownPose = c.shapeKind() == ShapeKind::Mesh || c.shapeKind() == ShapeKind::Custom;
  s->followsTransform = c.poseFollowsTransform();
  c.state_ = s;
  colliders.push_back(s);
  s->watch(&c.transform());
  return *s;
}

BodyState& WorldImpl::ensure(RigidBody& rb) {
  if (rb.state_) return *rb.state_;
  auto* b = new BodyState;
  b->rb = &rb;
  b->world = this;
  b->order = nextOrder++;
  b->compound = std::make_unique<btCompoundShape>();
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, b->compound.get());
  b->body = std::make_unique<btRigidBody>(info);
  b->body->setUserPointer(b);
  b->body->setUserIndex(kOwnerBody);
  b->body->setDamping(0, 0);
  b->body->setFriction(kDefaultFriction);
  b->body->setSleepingThresholds(0.14f, 0.1f);
  rb.state_ = b;
  bodies.push_back(b);
  return *b;
}

void WorldImpl::setLive(ColliderState& c, bool live) {
  if (c.live == live) return;
  if (live) {
    c.live = true;
    const Runtime* r = runtime();
    c.liveFrame = r ? r->timeState().frameCount : 0;
    const Phase ph = r ? r->phase() : Phase::Idle;
    c.liveBeforePhysics = ph == Phase::Begin || ph == Phase::Input || ph == Phase::Start;
    c.seenVersion = 0;
    c.relVersion = 0;
    c.filterDirty = true;
    queueAttach(c);
    mark(c);
    return;
  }
  exitAll(c);
  c.live = false;
  removeFromQuery(c);
  removeFromDynamics(c);
  attach(c, nullptr);
  unqueueAttach(c);
}

void WorldImpl::setLive(BodyState& b, bool live) {
  if (b.live == live) return;
  RigidBody& rb = *b.rb;
  mark(b);
  if (live) {
    b.live = true;
    b.compoundDirty = b.flagsDirty = true;
    b.seenVersion = 0;
    b.body->setLinearVelocity(toBt(rb.velocity_));
    b.body->setAngularVelocity(toBt(rb.angularVelocity_));
    reattachBelow(rb.object());
    return;
  }
  rb.velocity_ = fromBt(b.body->getLinearVelocity());
  rb.angularVelocity_ = fromBt(b.body->getAngularVelocity());
  b.live = false;
  if (b.inWorld) {
    wakeAround(*b.body);
    removeFromDynamics(b);
  }
  const std::vector<ColliderState*> attached = b.colliders;
  for (ColliderState* c : attached) {
    attach(*c, nullptr);
    if (c->live) queueAttach(*c);
  }
  b.body->clearForces();
}

void WorldImpl::forget(ColliderState& c, bool notify) {
  if (!notify) exitAll(c, false);
  setLive(c, false);
  unqueueAttach(c);
  std::erase(moved, &c);
  for (ColliderState*& slot : colliders)
    if (slot == &c) slot = nullptr;
  holes = true;
  c.collider->state_ = nullptr;
  if (c.hasShape) retiredShapes.push_back(std::move(c.shape));
  delete &c;
}

void WorldImpl::forget(BodyState& b) {
  setLive(b, false);
  for (BodyState*& slot : bodies)
    if (slot == &b) slot = nullptr;
  std::erase(dirtyBodies, &b);
  if (b.moveQueued) std::erase(movedBodies, &b);
  if (b.inWorld) removeFromDynamics(b);
  holes = true;
  b.rb->state_ = nullptr;
  delete &b;
}

void WorldImpl::adoptExisting(Runtime& r) {
  runtime_ = &r;
  refreshMatrix();
  for (Object* o : r.objects()) {
    if (!o) continue;
    for (size_t i = 0; i < o->componentCount(); ++i) {
      Component* c = o->componentAt(i);
      if (!c->isCreated() || c->isDestroying()) continue;
      if (auto* col = dynamic_cast<Collider*>(c)) {
        ColliderState& s = ensure(*col);
        if (c->isActiveAndEnabled()) setLive(s, true);
      } else if (auto* rb = dynamic_cast<RigidBody*>(c)) {
        BodyState& s = ensure(*rb);
        if (c->isActiveAndEnabled()) setLive(s, true);
      } else if (auto* wheel = dynamic_cast<SuspensionWheel*>(c)) {
        wheels.push_back(wheel);
      }
    }
  }
}

void WorldImpl::compact() {
  if (!holes) return;
  std::erase(colliders, nullptr);
  std::erase(bodies, nullptr);
  holes = false;
}

// ---- Attachments -----------------------------------------------------------------------------------------

BodyState* WorldImpl::findBody(const ColliderState& c) const {
  if (c.isController()) return nullptr;
  for (const Object* o = &c.collider->object(); o; o = o->parent())
    for (RigidBody* rb : o->getComponents<RigidBody>())
      if (rb->state_ && rb->state_->live) return rb->state_;
  return nullptr;
}

void WorldImpl::attach(ColliderState& c, BodyState* body) {
  if (c.body == body) return;
  mark(c);
  if (c.body) {
    std::erase(c.body->colliders, &c);
    c.body->compoundDirty = true;
    c.body->flagsDirty = true;
    mark(*c.body);
  }
  c.body = body;
  c.onBodyObject = body && &c.collider->object() == &body->rb->object();
  c.child = -1;
  c.relVersion = 0;
  if (body) {
    auto at = std::lower_bound(body->colliders.begin(), body->colliders.end(), &c,
                               [](const ColliderState* x, const ColliderState* y) { return x->order < y->order; });
    body->colliders.insert(at, &c);
    body->compoundDirty = true;
    body->flagsDirty = true;
    mark(*body);
  }
  // Static presence in the dynamics world and the trigger rule both depend on having a body.
  c.filterDirty = true;
}

void WorldImpl::recomputeAttachments() {
  for (ColliderState* c : colliders)
    if (c && c->live) attach(*c, findBody(*c));
  structureDirty = false;
  for (ColliderState* c : attachQueue) c->attachQueued = false;
  attachQueue.clear();
}

// ---- Sync ------------------------------------------------------------------------------------------------

void ColliderState::transformMoved() { world->mark(*this); }

void WorldImpl::mark(ColliderState& c) {
  if (c.queued) return;
  c.queued = true;
  moved.push_back(&c);
}

void WorldImpl::mark(BodyState& b) {
  if (b.queued) return;
  b.queued = true;
  dirtyBodies.push_back(&b);
}

void WorldImpl::reattachBelow(Object& o) {
  for (Collider* col : o.getComponentsInChildren<Collider>(true))
    if (ColliderState* c = col->state_; c && c->live) queueAttach(*c);
}

void WorldImpl::queueAttach(ColliderState& c) {
  if (c.attachQueued) return;
  c.attachQueued = true;
  attachQueue.push_back(&c);
}

void WorldImpl::unqueueAttach(ColliderState& c) {
  if (!c.attachQueued) return;
  c.attachQueued = false;
  std::erase(attachQueue, &c);
}

void WorldImpl::sync() {
  if (const LayerRegistry* l = layers(); l && l->matrixVersion() != matrixVersion) {
    refreshMatrix();
    for (ColliderState* c : colliders)
      if (c && c->live) c->filterDirty = true;
    for (BodyState* b : bodies)
      if (b && b->live) b->flagsDirty = true;
    changed = true;
  }
  if (!changed && !structureDirty && attachQueue.empty() && moved.empty() && dirtyBodies.empty()) return;
  // A change other than a move (a collider or body coming or going, a layer, a shape, a body's settings)
  // has every collider and body looked at; moves alone, only what moved.
  const bool everything = changed || structureDirty;
  if (structureDirty) {
    recomputeAttachments();
  } else if (!attachQueue.empty()) {
    const std::vector<ColliderState*> queue = std::move(attachQueue);
    attachQueue.clear();
    for (ColliderState* c : queue) c->attachQueued = false;
    for (ColliderState* c : queue)
      if (c->live) attach(*c, findBody(*c));
  }
  std::vector<ColliderState*> movedNow;
  movedNow.swap(moved);
  // A live collider's sync reads its pose whenever its transform's version moved on. The states and their
  // transforms lie all over memory: the next ones are fetched while this one is worked on.
  const size_t count = movedNow.size();
  for (size_t i = 0; i < count; ++i) {
    ColliderState* c = movedNow[i];
    if (i + 2 < count) {
      const ColliderState* ahead = movedNow[i + 2];
      prefetch(ahead, 5);
      prefetch(&ahead->query, 2);
    }
    if (i + 1 < count) {
      const ColliderState* next = movedNow[i + 1];
      prefetch(next->watched(), 4);
      prefetch(next->shape.shape.get());
      if (next->boxSlot >= 0) prefetch(&triggerBoxes[next->boxSlot], 2);
    }
    c->queued = false;
    if (everything || !c->live) {
      c->clear();
    } else {
      c->clearBeforeRead();
      syncCollider(*c);
    }
  }
  if (everything)
    for (ColliderState* c : colliders)
      if (c && c->live) syncCollider(*c);
  auto needsRebuild = [](const BodyState* b) {
    return b && b->live && (b->compoundDirty || b->transformsDirty || b->flagsDirty || (!b->inWorld && !b->parked));
  };
  std::vector<BodyState*> bodiesNow;
  bodiesNow.swap(dirtyBodies);
  for (BodyState* b : bodiesNow) b->queued = false;
  if (everything) {
    for (BodyState* b : bodies)
      if (needsRebuild(b)) rebuildBody(*b);
  } else {
    for (BodyState* b : bodiesNow)
      if (needsRebuild(b)) rebuildBody(*b);
  }
  // Every compound and object now points at current shapes only.
  retiredShapes.clear();
  changed = false;
}

ColliderPose WorldImpl::poseOf(const ColliderState& c) {
  // The primitives' and the controller's computePose, from the state's copies.
  if (c.ownPose) return c.collider->computePose();
  const Transform& t = *c.watched();
  ColliderPose p;
  p.position = t.transformPoint(c.center);
  if (!c.controller) p.rotation = t.rotation();
  p.scale = t.lossyScale();
  return p;
}

void WorldImpl::syncCollider(ColliderState& c) {
  Collider& col = *c.collider;
  const uint32_t version = c.watched()->version();
  const bool moved = version != c.seenVersion;
  if (moved) {
    c.pose = poseOf(c);
    c.seenVersion = version;
    if (c.pose.scale != c.shapeScale) c.shapeDirty = true;
  }
  bool refresh = false;
  if (c.filterDirty) {
    const bool trigger = col.isTrigger();
    if (trigger != c.trigger && c.body) c.body->compoundDirty = true;
    if (c.body) {
      c.body->flagsDirty = true;
      mark(*c.body);
    }
    c.layer = col.object().layer();
    c.trigger = trigger;
    c.filterDirty = false;
    refresh = true;
  }
  if (c.shapeDirty) {
    rebuildShape(c);
    refresh = true;
  }
  if (refresh || moved) {
    placeInQuery(c, refresh);
    placeInDynamics(c, refresh);
  }
  // A collider on its body's own object keeps its place in the body however the object moves; only a new
  // centre (which resets relVersion) or shape (refresh) changes it.
  const bool heldInPlace = c.body && c.relVersion != 0 && !refresh && c.onBodyObject;
  if (c.body && version != c.relVersion && !heldInPlace) {
    c.relVersion = version;
    const btTransform objectPose = toBt(c.body->rb->transform().position(), c.body->rb->transform().rotation());
    const btTransform rel = objectPose.inverse() * toBt(c.pose.position, c.pose.rotation);
    if (!poseClose(rel, c.childTransform)) {
      c.childTransform = rel;
      c.body->transformsDirty = true;
      mark(*c.body);
    }
  }
}

void WorldImpl::rebuildShape(ColliderState& c) {
  // Nothing in Bullet may keep the old shape: take the collider out first, free the shape after the sync.
  removeFromQuery(c);
  removeFromDynamics(c);
  if (c.hasShape) retiredShapes.push_back(std::move(c.shape));
  if (c.body) {
    c.body->compoundDirty = true;
    mark(*c.body);
  }
  c.shape = ColliderShape{};
  c.hasShape = c.collider->buildShape(c.pose.scale, c.shape) && c.shape.shape;
  c.offsetIdentity = c.shape.offset == btTransform::getIdentity();
  if (c.hasShape) c.shape.shape->setUserPointer(&c);
  c.shapeScale = c.pose.scale;
  c.shapeDirty = false;
}

void WorldImpl::trackFrame(ColliderState& c, bool refresh) {
  const Transform* t = c.watched();
  uint64_t stamp = 0;
  for (; t->parent(); t = t->parent()) stamp += t->localVersion();
  Quat rotation = c.followsTransform ? Quat(1, 0, 0, 0) : t->localRotation();
  // An upright capsule is the same capsule turned about the vertical: a root that only turns about the
  // vertical keeps it where it was relative to the root.
  if (c.isController() && rotation.x == 0 && rotation.z == 0) rotation = Quat(1, 0, 0, 0);
  const Vec3 scale = t->localScale();
  if (refresh || c.frameDirty || t != c.frameRoot || stamp != c.frameStamp || rotation != c.frameRootRotation ||
      scale != c.frameRootScale) {
    c.frameRoot = t;
    c.frameStamp = stamp;
    c.frameRootRotation = rotation;
    c.frameRootScale = scale;
    c.frameDirty = false;
    c.frameChangedAt = diffSerial + 1;
  }
}

void WorldImpl::placeInQuery(ColliderState& c, bool refresh) {
  c.changedAt = diffSerial + 1;
  trackFrame(c, refresh);
  if (!c.live || !c.hasShape) {
    removeFromQuery(c);
    return;
  }
  if (c.inQuery && refresh) removeFromQuery(c);
  if (!c.inQuery) {
    c.query.setCollisionShape(c.shape.shape.get());
    c.query.setWorldTransform(c.worldTransform());
    (c.trigger ? triggerQuery : query)
        .addCollisionObject(&c.query, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    c.inTriggerQuery = c.trigger;
    c.queryProxy = c.query.getBroadphaseHandle();
    c.inQuery = true;
    c.queryAddedAt = diffSerial + 1;
    addBox(c);
  } else {
    // In the query world its shape is the current one: a new shape took it out first.
    c.query.movePose(c.worldTransform());
    moveQueryBox(c);
    updateBox(c);
  }
}

void WorldImpl::moveQueryBox(ColliderState& c) {
  // The query world's own update (its box with the contact threshold), except that a box still inside its
  // tree leaf is only written: the broadphase's lists of recently moved proxies serve its pair pass, which
  // the query world never runs, and walking them costs more than the rest.
  // The box is kept in the collider's trigger box, and the leaf's volume in the state, so that a move
  // inside the leaf reads neither the proxy nor the leaf. The proxy is given its box back before the
  // broadphase looks at it (it reads how far the box moved). Only this world's own calls change a leaf's
  // volume: its pair pass, which would move proxies between its trees, never runs.
  btVector3 lo, hi;
  c.shape.shape->getAabb(c.query.getWorldTransform(), lo, hi);
  const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  lo -= threshold;
  hi += threshold;
  TriggerBox& box = triggerBoxes[c.boxSlot];
  if (c.leafVolume.Contain(btDbvtVolume::FromMM(lo, hi))) {
    box.min = lo;
    box.max = hi;
    return;
  }
  btBroadphaseProxy* proxy = c.queryProxy;
  proxy->m_aabbMin = box.min;
  proxy->m_aabbMax = box.max;
  (c.inTriggerQuery ? triggerQueryBroadphase : queryBroadphase).setAabb(proxy, lo, hi, &queryDispatcher);
  readBackQueryBox(c);
}

void WorldImpl::readBackQueryBox(ColliderState& c) {
  const auto* proxy = static_cast<const btDbvtProxy*>(c.queryProxy);
  c.leafVolume = proxy->leaf->volume;
  TriggerBox& box = triggerBoxes[c.boxSlot];
  box.min = proxy->m_aabbMin;
  box.max = proxy->m_aabbMax;
}

void WorldImpl::removeFromQuery(ColliderState& c) {
  if (!c.inQuery) return;
  removeBox(c);
  (c.inTriggerQuery ? triggerQuery : query).removeCollisionObject(&c.query);
  c.inTriggerQuery = false;
  c.queryProxy = nullptr;
  c.inQuery = false;
}

void WorldImpl::addBox(ColliderState& c) {
  c.boxSlot = static_cast<int>(triggerBoxes.size());
  triggerBoxes.emplace_back().partners = static_cast<uint32_t>(c.partners.size());
  readBackQueryBox(c);
  updateBox(c);
}

void WorldImpl::updateBox(ColliderState& c) {
  TriggerBox& b = triggerBoxes[c.boxSlot];
  b.state = &c;
  b.order = c.order;
  b.owner = c.body;
  b.frameRoot = c.frameRoot;
  b.layer = c.layer;
  b.trigger = c.trigger;
  b.body = c.countsAsBody();
  b.liveBeforePhysics = c.liveBeforePhysics;
  b.liveFrame = c.liveFrame;
  b.stamp = c.changedAt;
  b.addedAt = c.queryAddedAt;
  b.frameChangedAt = c.frameChangedAt;
}

void WorldImpl::removeBox(ColliderState& c) {
  const int slot = c.boxSlot;
  if (slot < 0) return;
  if (slot + 1 != static_cast<int>(triggerBoxes.size())) {
    triggerBoxes[slot] = triggerBoxes.back();
    triggerBoxes[slot].state->boxSlot = slot;
  }
  triggerBoxes.pop_back();
  c.boxSlot = -1;
}

void WorldImpl::placeInDynamics(ColliderState& c, bool refresh) {
  if (!c.live || !c.solidInDynamics() || c.body) {
    removeFromDynamics(c);
    return;
  }
  const btTransform pose = c.worldTransform();
  const int group = layerBit(c.layer);
  const int mask = static_cast<int>(collisionMask(c.layer));
  if (c.inDynamics && (refresh || group != c.group || mask != c.mask)) removeFromDynamics(c);
  if (!c.solid) {
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, c.shape.shape.get());
    c.solid = std::make_unique<btRigidBody>(info);
    c.solid->setUserPointer(&c);
    c.solid->setUserIndex(kOwnerCollider);
    c.solid->setFriction(kDefaultFriction);
  }
  if (!c.inDynamics) {
    c.solid->setCollisionShape(c.shape.shape.get());
    c.solid->setWorldTransform(pose);
    c.solid->setInterpolationWorldTransform(pose);
    c.solid->setLinearVelocity(btVector3(0, 0, 0));
    c.solid->setAngularVelocity(btVector3(0, 0, 0));
    if (c.isController()) {
      c.solid->setCollisionFlags(c.solid->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    dynamics.addRigidBody(c.solid.get(), group, mask);
    if (c.isController()) c.solid->forceActivationState(DISABLE_DEACTIVATION);
    c.group = group;
    c.mask = mask;
    c.inDynamics = true;
    wakeAround(*c.solid);
    return;
  }
  if (poseEqual(pose, c.solid->getWorldTransform())) return;
  if (c.isController()) {
    // A controller never sleeps: the step brings its box up to date with every other active object's.
    c.solid->setWorldTransform(pose);
    return;
  }
  wakeAround(*c.solid);  // bodies resting on it must notice that it left
  c.solid->setWorldTransform(pose);
  c.solid->setInterpolationWorldTransform(pose);
  dynamics.updateSingleAabb(c.solid.get());
  wakeAround(*c.solid);
}

void WorldImpl::removeFromDynamics(ColliderState& c) {
  if (!c.inDynamics) return;
  wakeAround(*c.solid);
  dynamics.removeRigidBody(c.solid.get());
  c.inDynamics = false;
}

void WorldImpl::wakeAround(const btCollisionObject& obj) {
  if (!obj.getBroadphaseHandle()) return;
  struct Waker : btBroadphaseAabbCallback {
    const btCollisionObject* self;
    bool process(const btBroadphaseProxy* p) override {
      auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
      if (o != self && !o->isStaticOrKinematicObject()) o->activate(true);
      return true;
    }
  } waker;
  waker.self = &obj;
  btVector3 lo, hi;
  obj.getCollisionShape()->getAabb(obj.getWorldTransform(), lo, hi);
  const btVector3 pad(0.05f, 0.05f, 0.05f);
  broadphase.aabbTest(lo - pad, hi + pad, waker);
}

btVector3 WorldImpl::gravityFor(const BodyState& b) const {
  return b.rb->useGravity_ && !b.rb->kinematic_ ? toBt(gravity) : btVector3(0, 0, 0);
}

void WorldImpl::layoutCompound(BodyState& b, bool rebuild) {
  RigidBody& rb = *b.rb;
  // Centre of mass: set by hand, or the volume-weighted centre of the solid primitives.
  Vec3 com(0);
  if (rb.customCom_) {
    com = rb.com_;
  } else {
    float total = 0;
    Vec3 sum(0);
    for (ColliderState* c : b.colliders) {
      if (!c->live || !c->hasShape || c->trigger) continue;
      const float v = c->collider->volume(c->pose.scale);
      total += v;
      sum += fromBt(c->childTransform.getOrigin()) * v;
    }
    if (total > 0) com = sum / total;
  }
  const bool comMoved = com != b.com;
  b.com = com;
  const btTransform fromCom = btTransform(btQuaternion::getIdentity(), toBt(com)).inverse();
  btCompoundShape& compound = *b.compound;
  if (rebuild) {
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    b.children.clear();
    for (ColliderState* c : b.colliders) {
      c->child = -1;
      if (!c->live || !c->hasShape || c->trigger) continue;
      c->child = static_cast<int>(b.children.size());
      b.children.push_back(c);
      compound.addChildShape(fromCom * c->childTransform * c->shape.offset, c->shape.shape.get());
    }
  } else {
    for (ColliderState* c : b.children)
      compound.updateChildTransform(c->child, fromCom * c->childTransform * c->shape.offset, false);
    compound.recalculateLocalAabb();
  }
  if (comMoved && b.inWorld) {
    // The object stays where it is; Bullet's frame moves to the new centre.
    const btTransform frame = b.frameFromObject();
    b.body->setWorldTransform(frame);
    b.body->setInterpolationWorldTransform(frame);
  }
}

void WorldImpl::rebuildBody(BodyState& b) {
  RigidBody& rb = *b.rb;
  btRigidBody& body = *b.body;
  const bool rebuild = b.compoundDirty;
  if (b.compoundDirty || b.transformsDirty) layoutCompound(b, rebuild);
  b.compoundDirty = b.transformsDirty = false;

  int group = 0, mask = 0;
  for (const ColliderState* c : b.children) {
    group |= layerBit(c->layer);
    mask |= static_cast<int>(collisionMask(c->layer));
  }
  const bool kinematic = rb.kinematic_;
  b.flagsDirty = false;
  // A kinematic body of triggers only (a living soldier's bone) has nothing to meet in the dynamics world.
  const bool park = kinematic && b.children.empty();
  if (park) {
    if (b.inWorld) removeFromDynamics(b);
    b.parked = true;
    return;
  }
  const bool wasParked = b.parked;
  b.parked = false;
  const bool readd = !b.inWorld || kinematic != b.kinematicInWorld || group != b.group || mask != b.mask;
  if (readd && b.inWorld) removeFromDynamics(b);

  int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  btVector3 inertia(0, 0, 0);
  if (kinematic) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    body.setMassProps(0, inertia);
  } else {
    body.setCollisionFlags(flags);
    if (b.children.empty())
      inertia = btVector3(1, 1, 1) * rb.mass_;
    else
      b.compound->calculateLocalInertia(rb.mass_, inertia);
    body.setMassProps(rb.mass_, inertia);
  }
  body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  body.setGravity(gravityFor(b));
  const float angular = rb.freezeRotation_ ? 0.0f : 1.0f;
  body.setAngularFactor(btVector3(angular, angular, angular));
  body.updateInertiaTensor();
  if (rb.continuousCollision_ && !kinematic && !b.children.empty()) {
    // Swept as a sphere well inside its thinnest side, once a step carries it that far. Bullet's own sweep
    // skips compound shapes, which every body here is, so the sweep is ours (after the step).
    btVector3 lo, hi;
    b.compound->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 size = hi - lo;
    const float inner = 0.25f * std::max(0.01f, std::min({size.x(), size.y(), size.z()}));
    b.ccdRadius = inner;
  } else {
    b.ccdRadius = 0;
  }

  if (!b.inWorld) {
    const btTransform frame = b.frameFromObject();
    if (readd && (b.seenVersion == 0 || wasParked)) {
      body.setWorldTransform(frame);
      body.setInterpolationWorldTransform(frame);
      b.seenVersion = rb.transform().version();
    }
    addToDynamics(b, group, mask);
    b.kinematicInWorld = kinematic;
    b.group = group;
    b.mask = mask;
    if (kinematic)
      body.forceActivationState(DISABLE_DEACTIVATION);
    else
      body.forceActivationState(ACTIVE_TAG);
  } else {
    dynamics.updateSingleAabb(&body);
    if (!kinematic) body.activate(true);
  }
}

void WorldImpl::syncBodyPose(BodyState& b) {
  RigidBody& rb = *b.rb;
  const uint32_t version = rb.transform().version();
  if (version == b.seenVersion) return;
  b.seenVersion = version;
  const btTransform frame = b.frameFromObject();
  b.body->setWorldTransform(frame);
  if (!rb.kinematic_) {
    // Placing a dynamic body by its transform is a teleport.
    b.body->setInterpolationWorldTransform(frame);
    b.body->activate(true);
  }
  dynamics.updateSingleAabb(b.body.get());
}

// ---- Step ------------------------------------------------------------------------------------------------

void WorldImpl::addToDynamics(BodyState& b, int group, int mask) {
  dynamics.addRigidBody(b.body.get(), group, mask);
  b.inWorld = true;
  const auto at = std::lower_bound(worldBodies.begin(), worldBodies.end(), &b,
                                   [](const BodyState* x, const BodyState* y) { return x->order < y->order; });
  worldBodies.insert(at, &b);
}

void WorldImpl::removeFromDynamics(BodyState& b) {
  dynamics.removeRigidBody(b.body.get());
  b.inWorld = false;
  std::erase(worldBodies, &b);
}

void WorldImpl::queueMove(BodyState& b) {
  if (b.moveQueued) return;
  b.moveQueued = true;
  movedBodies.push_back(&b);
}

void WorldImpl::step(float dt) {
  sync();
  // A parked body goes where it was moved (the dynamics world only keeps its velocity); bodies in the world
  // take their moves below.
  std::vector<BodyState*> movedNow;
  movedNow.swap(movedBodies);
  std::sort(movedNow.begin(), movedNow.end(), [](const BodyState* x, const BodyState* y) { return x->order < y->order; });
  for (BodyState* b : movedNow) {
    b->moveQueued = false;
    if (b->live && b->parked && (b->hasMovePosition || b->hasMoveRotation)) {
      Transform& t = b->rb->transform();
      const Vec3 p = b->hasMovePosition ? b->movePosition : t.position();
      const Quat q = b->hasMoveRotation ? b->moveRotation : t.rotation();
      b->body->setLinearVelocity(toBt((p - t.position()) / dt));
      t.setPose(p, q);
      b->hasMovePosition = b->hasMoveRotation = false;
    }
  }
  for (BodyState* b : worldBodies) {
    if (!b->live) continue;
    RigidBody& rb = *b->rb;
    btRigidBody& body = *b->body;
    syncBodyPose(*b);
    if (b->hasMovePosition || b->hasMoveRotation) {
      const Transform& t = rb.transform();
      const Vec3 p = b->hasMovePosition ? b->movePosition : t.position();
      const Quat q = b->hasMoveRotation ? b->moveRotation : t.rotation();
      const btTransform frame = toBt(p, q) * btTransform(btQuaternion::getIdentity(), toBt(b->com));
      body.setWorldTransform(frame);
      if (!rb.kinematic_) {
        body.setInterpolationWorldTransform(frame);
        body.activate(true);
      }
      dynamics.updateSingleAabb(&body);
    }
    b->preStepVelocity = fromBt(body.getLinearVelocity());
    b->preStepOrigin = body.getWorldTransform().getOrigin();
    if (rb.kinematic_ || !body.isActive()) continue;
    // Bullet sends a body to sleep once it has rested for gDeactivationTime (2 s); a shorter delay counts
    // each step of rest as that much more. A step that is not at rest resets the count inside Bullet.
    if (rb.sleepDelay_ < RigidBody::kDefaultSleepDelay && body.getDeactivationTime() > 0)
      body.setDeactivationTime(body.getDeactivationTime() +
                               dt * (RigidBody::kDefaultSleepDelay / rb.sleepDelay_ - 1.0f));
    // Our drag: v' = (v + a dt) / (1 + drag dt), where a is what Bullet adds this step. Bullet's own damping
    // is off, so the velocity handed to it is chosen to land exactly there.
    const btVector3 a = body.getTotalForce() * body.getInvMass() + body.getGravity();
    const btVector3 v = body.getLinearVelocity();
    const btVector3 vDamped = (v + a * dt) * (1.0f / (1.0f + rb.drag_ * dt));
    body.setLinearVelocity(vDamped - a * dt);
    const btVector3 alpha = body.getInvInertiaTensorWorld() * body.getTotalTorque();
    const btVector3 w = body.getAngularVelocity();
    btVector3 wDamped = (w + alpha * dt) * (1.0f / (1.0f + rb.angularDrag_ * dt));
    if (rb.maxAngularVelocity_ < RigidBody::kUncappedSpin) capSpin(wDamped, rb.maxAngularVelocity_);
    body.setAngularVelocity(wDamped - alpha * dt);
  }

  dynamics.stepSimulation(dt, 0);

  for (BodyState* b : worldBodies) {
    if (!b->live) continue;
    if (b->ccdRadius > 0 && !b->rb->kinematic_) sweepBack(*b);
    // Contacts solved in the step can spin a body past its cap again.
    if (!b->rb->kinematic_ && b->rb->maxAngularVelocity_ < RigidBody::kUncappedSpin) {
      btVector3 w = b->body->getAngularVelocity();
      if (capSpin(w, b->rb->maxAngularVelocity_)) b->body->setAngularVelocity(w);
    }
    const bool moved = b->hasMovePosition || b->hasMoveRotation;
    b->hasMovePosition = b->hasMoveRotation = false;
    // A body that fell asleep in this step still moved in it.
    if (b->rb->kinematic_ ? moved : !poseEqual(b->body->getWorldTransform(), b->written)) writeBack(*b);
  }
  collectContacts();
}

namespace {
// The nearest solid thing a body's sweep meets, not the body itself and only what its layers collide with.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  SweepCallback(const btCollisionObject* self, const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), self_(self) {
    const btBroadphaseProxy* proxy = self->getBroadphaseHandle();
    m_collisionFilterGroup = proxy ? proxy->m_collisionFilterGroup : 1;
    m_collisionFilterMask = proxy ? proxy->m_collisionFilterMask : -1;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (other == self_ || !other->hasContactResponse()) return false;
    return ClosestConvexResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    if (r.m_hitCollisionObject == self_ || !r.m_hitCollisionObject->hasContactResponse()) return 1;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  const btCollisionObject* self_;
};
}  // namespace

void WorldImpl::sweepBack(BodyState& b) {
  btRigidBody& body = *b.body;
  btTransform now = body.getWorldTransform();
  const btVector3 from = b.preStepOrigin;
  const btVector3 to = now.getOrigin();
  if ((to - from).length2() <= b.ccdRadius * b.ccdRadius) return;
  btSphereShape sphere(b.ccdRadius);
  SweepCallback hit(&body, from, to);
  dynamics.convexSweepTest(&sphere, btTransform(now.getBasis(), from), btTransform(now.getBasis(), to), hit);
  if (!hit.hasHit()) return;
  // Left where the sweep met the obstacle; the next step's contacts take it from there.
  now.setOrigin(from.lerp(to, hit.m_closestHitFraction));
  body.setWorldTransform(now);
  body.setInterpolationWorldTransform(now);
  dynamics.updateSingleAabb(&body);
}

void WorldImpl::writeBack(BodyState& b) {
  b.written = b.body->getWorldTransform();
  Transform& t = b.rb->transform();
  const btTransform objectPose =
      b.body->getWorldTransform() * btTransform(btQuaternion::getIdentity(), toBt(b.com)).inverse();
  t.setPose(fromBt(objectPose.getOrigin()), fromBt(objectPose.getRotation()));
  b.seenVersion = t.version();
  // Its colliders moved with it; their place within the body did not change.
  for (ColliderState* c : b.colliders) {
    if (!c->live) continue;
    const uint32_t v = c->watched()->version();
    c->pose = poseOf(*c);
    c->seenVersion = v;
    c->relVersion = v;
    if (c->inQuery) {
      c->query.movePose(c->worldTransform());
      moveQueryBox(*c);
      c->changedAt = diffSerial + 1;
      trackFrame(*c, false);
      updateBox(*c);
    }
  }
}

ContactSide WorldImpl::sideOf(const btCollisionObject* o) const {
  ContactSide s;
  if (o->getUserIndex() == kOwnerBody)
    s.body = static_cast<BodyState*>(o->getUserPointer());
  else if (o->getUserIndex() == kOwnerCollider)
    s.collider = static_cast<ColliderState*>(o->getUserPointer());
  return s;
}

Collider* WorldImpl::colliderOf(const ContactSide& side, int part, int index) const {
  if (side.collider) return side.collider->collider;
  const BodyState& b = *side.body;
  if (b.children.empty()) return nullptr;
  if (part < 0 && index >= 0 && index < static_cast<int>(b.children.size())) return b.children[index]->collider;
  // A triangle of a mesh child names the triangle rather than the child.
  for (const ColliderState* c : b.children)
    if (c->collider->shapeKind() == ShapeKind::Mesh) return c->collider;
  return b.children.front()->collider;
}

void WorldImpl::collectContacts() {
  struct Touch {
    ContactSide a, b;  // a has the lower order
    std::vector<const btPersistentManifold*> manifolds;
    bool penetrating = false;
  };
  std::map<std::pair<uint64_t, uint64_t>, Touch> now;
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    if (m->getNumContacts() == 0) continue;
    ContactSide s0 = sideOf(m->getBody0()), s1 = sideOf(m->getBody1());
    if ((!s0.body && !s0.collider) || (!s1.body && !s1.collider)) continue;
    const bool dynamic0 = s0.body && !s0.body->rb->kinematic_;
    const bool dynamic1 = s1.body && !s1.body->rb->kinematic_;
    if (!dynamic0 && !dynamic1) continue;
    if (s1.order() < s0.order()) std::swap(s0, s1);
    Touch& t = now[{s0.order(), s1.order()}];
    t.a = s0;
    t.b = s1;
    t.manifolds.push_back(m);
    for (int k = 0; k < m->getNumContacts(); ++k)
      if (m->getContactPoint(k).getDistance() <= 0) t.penetrating = true;
  }

  std::set<std::pair<uint64_t, uint64_t>> still;
  for (auto& [key, t] : now) {
    const bool was = touching.count(key) > 0;
    if (!was && !t.penetrating) continue;
    still.insert(key);
    if (was) continue;
    // A new contact: one event for each side.
    const Vec3 va = t.a.body ? t.a.body->preStepVelocity : Vec3(0);
    const Vec3 vb = t.b.body ? t.b.body->preStepVelocity : Vec3(0);
    for (int side = 0; side < 2; ++side) {
      const ContactSide& self = side == 0 ? t.a : t.b;
      const ContactSide& other = side == 0 ? t.b : t.a;
      ContactEvent e;
      for (const btPersistentManifold* m : t.manifolds) {
        const bool selfIs0 = sideOf(m->getBody0()).order() == self.order();
        for (int k = 0; k < m->getNumContacts(); ++k) {
          const btManifoldPoint& p = m->getContactPoint(k);
          ContactPoint cp;
          cp.point = fromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
          cp.normal = fromBt(selfIs0 ? p.m_normalWorldOnB : -p.m_normalWorldOnB);
          cp.separation = p.getDistance();
          cp.thisCollider = selfIs0 ? colliderOf(self, p.m_partId0, p.m_index0) : colliderOf(self, p.m_partId1, p.m_index1);
          cp.otherCollider = selfIs0 ? colliderOf(other, p.m_partId1, p.m_index1) : colliderOf(other, p.m_partId0, p.m_index0);
          e.contact.points.push_back(cp);
        }
      }
      if (e.contact.points.empty()) continue;
      e.contact.collider = e.contact.points.front().otherCollider;
      e.contact.body = other.body ? other.body->rb : nullptr;
      e.contact.node = other.body ? &other.body->rb->object()
                                  : (e.contact.collider ? &e.contact.collider->object() : nullptr);
      e.contact.relativeVelocity = side == 0 ? va - vb : vb - va;
      e.receiver = self.body ? &self.body->rb->object() : &self.collider->collider->object();
      contactEvents.push_back(std::move(e));
    }
  }
  touching = std::move(still);
}

}  // namespace detail

// ---- PhysicsWorld ----------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<detail::WorldImpl>(*this)) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::of(Runtime& runtime) {
  if (PhysicsWorld* w = runtime.findSystem<PhysicsWorld>()) return *w;
  PhysicsWorld& w = runtime.addSystem<PhysicsWorld>();
  // Colliders made before the world existed join it now, in creation order.
  w.impl_->adoptExisting(runtime);
  return w;
}

PhysicsWorld* PhysicsWorld::current() {
  Runtime* r = Runtime::current();
  return r ? &of(*r) : nullptr;
}

PhysicsWorld& physics() {
  if (PhysicsWorld* w = PhysicsWorld::current()) return *w;
  // Without a runtime there is nothing to collide with; queries on an empty world miss.
  static PhysicsWorld detached;
  return detached;
}

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::setGravity(const Vec3& gravity) {
  impl_->changed = true;
  impl_->gravity = gravity;
  impl_->dynamics.setGravity(detail::toBt(gravity));
  for (detail::BodyState* b : impl_->bodies)
    if (b) b->flagsDirty = true;
}

bool PhysicsWorld::queriesHitTriggers() const { return impl_->queriesHitTriggers; }
void PhysicsWorld::setQueriesHitTriggers(bool hit) { impl_->queriesHitTriggers = hit; }

void PhysicsWorld::sync() { impl_->sync(); }

size_t PhysicsWorld::colliderCount() const {
  return std::count_if(impl_->colliders.begin(), impl_->colliders.end(), [](auto* c) { return c && c->live; });
}

size_t PhysicsWorld::bodyCount() const {
  return std::count_if(impl_->bodies.begin(), impl_->bodies.end(), [](auto* b) { return b && b->live; });
}

size_t PhysicsWorld::triggerPairCount() const { return impl_->pairs.size(); }

void PhysicsWorld::onPhysicsWorldStep(float dt) {
  stepWheels(dt);
  impl_->step(dt);
}

void PhysicsWorld::stepWheels(float dt) {
  if (impl_->wheels.empty()) return;
  // Each chassis's mass is shared evenly by its live wheels.
  std::vector<std::pair<const RigidBody*, int>> counts;
  std::vector<std::pair<SuspensionWheel*, const RigidBody*>> live;
  for (SuspensionWheel* w : impl_->wheels) {
    if (!w->isActiveAndEnabled()) continue;
    const RigidBody* body = w->attachedBody();
    live.emplace_back(w, body);
    auto it = std::find_if(counts.begin(), counts.end(), [body](const auto& c) { return c.first == body; });
    if (it == counts.end())
      counts.emplace_back(body, 1);
    else
      ++it->second;
  }
  for (auto& [wheel, body] : live) {
    float share = 0;
    if (body) {
      const RigidBody* key = body;
      auto it = std::find_if(counts.begin(), counts.end(), [key](const auto& c) { return c.first == key; });
      share = body->mass() / float(it->second);
    }
    wheel->step(dt, share);
  }
}

void PhysicsWorld::onPhysicsEvents() {
  impl_->diffTriggers();
  impl_->sendContacts();
}

void PhysicsWorld::onEndOfFrame() { impl_->compact(); }

void PhysicsWorld::onComponentCreated(Component& c) {
  if (auto* col = dynamic_cast<Collider*>(&c)) {
    impl_->runtime_ = &c.runtime();
    impl_->ensure(*col);
  } else if (auto* rb = dynamic_cast<RigidBody*>(&c)) {
    impl_->runtime_ = &c.runtime();
    impl_->ensure(*rb);
  } else if (auto* wheel = dynamic_cast<SuspensionWheel*>(&c)) {
    impl_->wheels.push_back(wheel);
  }
}

void PhysicsWorld::onComponentEnabled(Component& c) {
  if (auto* col = dynamic_cast<Collider*>(&c)) {
    impl_->runtime_ = &c.runtime();
    impl_->setLive(impl_->ensure(*col), true);
  } else if (auto* rb = dynamic_cast<RigidBody*>(&c)) {
    impl_->runtime_ = &c.runtime();
    impl_->setLive(impl_->ensure(*rb), true);
  }
}

void PhysicsWorld::onComponentDisabling(Component& c) {
  if (auto* col = dynamic_cast<Collider*>(&c)) {
    if (col->state_) impl_->setLive(*col->state_, false);
  } else if (auto* rb = dynamic_cast<RigidBody*>(&c)) {
    if (rb->state_) impl_->setLive(*rb->state_, false);
  }
}

void PhysicsWorld::onComponentDestroying(Component& c) {
  if (auto* col = dynamic_cast<Collider*>(&c)) {
    if (col->state_) impl_->forget(*col->state_);
  } else if (auto* rb = dynamic_cast<RigidBody*>(&c)) {
    if (rb->state_) impl_->forget(*rb->state_);
  } else if (auto* wheel = dynamic_cast<SuspensionWheel*>(&c)) {
    std::erase(impl_->wheels, wheel);
  }
}

void PhysicsWorld::onObjectLayerChanged(Object& o, int /*previousLayer*/) {
  for (Collider* c : o.getComponents<Collider>())
    if (c->state_) {
      c->state_->filterDirty = true;
      impl_->mark(*c->state_);
    }
}

void PhysicsWorld::onObjectParentChanged(Object& o) {
  impl_->reattachBelow(o);
  // The colliders below now lie under other parents: their places relative to the root start over.
  for (Collider* c : o.getComponentsInChildren<Collider>(true))
    if (c->state_) {
      c->state_->frameDirty = true;
      impl_->mark(*c->state_);
    }
}

}  // namespace eng
