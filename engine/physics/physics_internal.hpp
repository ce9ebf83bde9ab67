#pragma once
// The Bullet side of the physics world, shared by the physics sources only.
//
// Two Bullet worlds are kept. The query world holds one collision object per live collider with a shape
// (triggers and controllers included): rays, casts and overlaps run there, and trigger pairs are tested
// between its objects (found through the trigger grid), so every result names its own collider with its
// own layer. The dynamics world holds what moves and what it meets: a
// rigid body per live RigidBody (a compound of its solid colliders), a static object per solid collider
// without a body, and a kinematic capsule per controller. Shapes are shared between the two.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collider_shape.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/suspension_wheel.hpp"
#include "engine/runtime/runtime.hpp"

namespace eng::detail {

inline btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 fromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(const Vec3& p, const Quat& q) { return btTransform(toBt(q), toBt(p)); }

struct BodyState;
struct WorldImpl;

// Tags in btCollisionObject::getUserIndex of dynamics-world objects.
inline constexpr int kOwnerCollider = 1;
inline constexpr int kOwnerBody = 2;

// A collider's object in the query world. A move writes the pose alone: the update count that
// setWorldTransform also bumps lies in another cache line and nothing in the query world reads it.
class QueryObject final : public btCollisionObject {
 public:
  void movePose(const btTransform& pose) { m_worldTransform = pose; }
};

// Follows its collider's transform: a move puts it on the world's list of moved colliders, so a sync looks
// at what moved only.
struct ColliderState final : TransformWatch {
  ~ColliderState() = default;
  void transformMoved() override;

  // Laid out by use: what a sync after a move reads and writes comes first, in a few cache lines, and the
  // large Bullet members (read at a move only where Bullet needs them) come last.
  Collider* collider = nullptr;
  WorldImpl* world = nullptr;
  uint64_t order = 0;
  bool live = false;
  bool queued = false;        // on the world's list for the next sync
  bool attachQueued = false;  // on the world's list of colliders to find their body again
  // When it became live, for the rule that entries wait until the components started.
  bool liveBeforePhysics = true;
  int liveFrame = 0;

  // What the last sync saw.
  int layer = 0;
  bool trigger = false;
  bool shapeDirty = true;
  bool filterDirty = true;   // layer or trigger flag changed
  bool hasShape = false;
  ColliderPose pose;
  uint32_t seenVersion = 0;  // transform version behind `pose` and the query object
  uint32_t relVersion = 0;   // transform version behind the compound child transform
  Vec3 shapeScale{1, 1, 1};

  // What a sync reads of the collider, kept here so that following a move reads the transform only.
  Vec3 center{0, 0, 0};
  bool controller = false;       // a character controller: always upright
  bool ownPose = false;          // a collider kind with a pose of its own (asked each time)
  bool followsTransform = true;  // poseFollowsTransform()
  bool onBodyObject = false;     // attached to the body on its own object

  bool inQuery = false;
  bool inTriggerQuery = false;  // its query object is in the triggers' query world
  bool inDynamics = false;
  int boxSlot = -1;         // its entry in the world's trigger boxes while in the query world
  uint32_t queryAddedAt = 0;  // first trigger diff after it last joined the query world
  uint32_t changedAt = 0;  // first trigger diff after its query object last changed
  int group = 0, mask = 0;
  BodyState* body = nullptr;  // attached body (also for triggers, which are not compound children)
  int child = -1;             // index in the body's compound

  // Its place relative to the root of its hierarchy: two colliders under one root that both kept theirs
  // still lie the same way to each other, so the last test of their pair holds however the root moved.
  bool frameDirty = true;   // its centre or a parent above it changed
  uint32_t frameChangedAt = 0;  // first trigger diff after that place last changed
  const Transform* frameRoot = nullptr;
  uint64_t frameStamp = 0;  // local versions from its transform up to the root
  Quat frameRootRotation{1, 0, 0, 0};
  Vec3 frameRootScale{1, 1, 1};

  bool offsetIdentity = true;              // shape.offset is the identity
  btBroadphaseProxy* queryProxy = nullptr;  // the query object's broadphase handle while in the query world
  btDbvtVolume leafVolume;                  // the volume of its query tree leaf (see moveQueryBox)

  ColliderShape shape;
  QueryObject query;
  // A static collider's or a controller's own object in the dynamics world.
  std::unique_ptr<btRigidBody> solid;
  std::vector<ColliderState*> partners;  // trigger pairs this collider is in
  btTransform childTransform = btTransform::getIdentity();

  bool isController() const { return controller; }
  bool countsAsBody() const { return body != nullptr || isController(); }
  bool solidInDynamics() const { return hasShape && !trigger; }
  btTransform worldTransform() const {
    const btTransform p = toBt(pose.position, pose.rotation);
    return offsetIdentity ? p : p * shape.offset;
  }
};

struct BodyState {
  RigidBody* rb = nullptr;
  WorldImpl* world = nullptr;
  uint64_t order = 0;
  bool live = false;
  bool queued = false;  // on the world's list for the next sync
  bool moveQueued = false;  // on the world's list of bodies given a move
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  bool inWorld = false;
  std::vector<ColliderState*> colliders;  // attached, creation order
  std::vector<ColliderState*> children;   // compound children, by index
  bool compoundDirty = true;    // membership or shapes changed
  bool transformsDirty = false;  // a child moved within the body
  bool flagsDirty = true;       // mass, kinematic, gravity, layers
  bool kinematicInWorld = false;
  int group = 0, mask = 0;      // broadphase filter it was added with
  uint32_t seenVersion = 0;
  Vec3 com{0, 0, 0};  // centre of mass in the object's frame (unscaled)
  bool parked = false;  // kinematic with nothing solid: kept out of the dynamics world
  bool hasMovePosition = false;
  bool hasMoveRotation = false;
  Vec3 movePosition{0, 0, 0};
  Quat moveRotation{1, 0, 0, 0};
  Vec3 preStepVelocity{0, 0, 0};
  btVector3 preStepOrigin{0, 0, 0};  // centre of mass before the step, for the continuous sweep
  float ccdRadius = 0;               // continuous collision: swept sphere, also the motion that asks for it
  btTransform written = btTransform::getIdentity();  // Bullet's pose when it was last written back

  // The object's pose moved to the centre of mass: Bullet's body frame.
  btTransform frameFromObject() const;
};

// A trigger pair, keyed by the creation orders of its colliders (lower first).
using PairKey = std::pair<uint64_t, uint64_t>;

// A collider of the query world as the trigger pass reads it: its query object's box with everything the
// pair rule and the reuse of tests read, packed so one pass over all of them stays in cache.
struct TriggerBox {
  btVector3 min, max;  // the query object's current box (its broadphase proxy's copy is brought up to date
                       // only when the broadphase moves it: see moveQueryBox)
  ColliderState* state = nullptr;
  uint64_t order = 0;
  const BodyState* owner = nullptr;     // the attached body
  const Transform* frameRoot = nullptr;  // as in the collider's state
  int layer = 0;
  bool trigger = false;
  bool body = false;  // counts as a body
  bool liveBeforePhysics = true;
  // Worked out by each diff: whether it is eligible, and whether its pairs need a look (the box changed,
  // or it has just become eligible).
  bool eligible = false;
  bool fresh = true;
  int liveFrame = 0;
  uint32_t stamp = 0;    // the collider's changedAt
  uint32_t addedAt = 0;  // the collider's queryAddedAt
  uint32_t frameChangedAt = 0;
  uint32_t partners = 0;   // its pairs in the books
  uint32_t metInside = 0;  // of those, met by the current diff
};

// The pairs of boxes that can make trigger pairs and need a look: every trigger's box against the boxes
// it meets, one of the two fresh, found through a uniform x-z grid (hashed cells, rebuilt each pass);
// boxes too wide for the grid are met by every trigger, and a wide trigger meets every box (both looked up
// by the layers the trigger meets). Each pair
// comes once, lower slot first for two triggers.
struct TriggerGrid {
  struct CellRange {
    int x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    bool wide = true;
  };
  struct Item {  // a box in one cell, with what the search reads of it
    float min[3], max[3];
    int x, z;    // the cell
    int x0, z0;  // the box's first cell
    int slot;
    uint8_t layer;
    bool trigger, body, fresh;
  };
  std::vector<uint32_t> start;  // per bucket, into items
  std::vector<Item> items;
  std::vector<std::pair<int, int>> pairs;
  // Fills `pairs` with slots of boxes that overlap (touching included), at least one a trigger and one
  // a body, on layers that collide.
  void collect(const std::vector<TriggerBox>& boxes, const std::array<LayerMask, 32>& matrix);

 private:
  std::vector<CellRange> ranges_;
  std::vector<uint32_t> fill_;
  std::array<std::vector<int>, 32> layerSlots_;  // every box's slot by layer, ascending
  std::array<std::vector<int>, 32> wideSlots_;   // the same for the wide boxes
};

// The last test of each pair of boxes that met, by pair (an open-addressed table). Between diffs the
// pairs that hit are exactly the books' pairs; a pair that leaves the books otherwise is told with `leave`.
class PairTests {
 public:
  struct Entry {
    PairKey key{0, 0};    // creation orders start at 1: {0, 0} is a free place
    uint32_t tested = 0;  // the diff of the test (0: to be tested again)
    uint32_t seen = 0;    // the last diff that met the pair
    bool hit = false;
  };
  Entry* find(const PairKey& k);
  // A new entry for a pair that has none. Making one may drop the entries neither in the books nor met
  // by diff `serial`: they only spare tests.
  Entry& add(const PairKey& k, uint32_t serial);
  void leave(const PairKey& k);
  // Asks for the place where a look for the pair begins.
  void prefetch(const PairKey& k) const;

 private:
  size_t index(const PairKey& k) const;
  void rebuild(size_t capacity, uint32_t keepSeen);
  std::vector<Entry> entries_;
  size_t used_ = 0;
};
struct PairKeyHash {
  size_t operator()(const PairKey& k) const noexcept { return std::hash<uint64_t>()(k.first * 0x9E3779B97F4A7C15ull ^ k.second); }
};
struct TriggerPair {
  ColliderState* a = nullptr;  // lower order
  ColliderState* b = nullptr;
  bool delivered = false;      // its entry went out
};
using PairMap = std::unordered_map<PairKey, TriggerPair, PairKeyHash>;

// A side of a contact in the dynamics world: a body or a static collider or a controller.
struct ContactSide {
  BodyState* body = nullptr;
  ColliderState* collider = nullptr;  // when not a body
  uint64_t order() const;
};

struct QueryFilter {
  LayerMask mask = kAllLayers;
  bool hitTriggers = true;
  const std::set<const ColliderState*>* exclude = nullptr;
  bool accepts(const ColliderState& c) const;
};

struct QueryHit {
  ColliderState* collider = nullptr;
  float distance = 0;
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
};

struct WorldImpl {
  explicit WorldImpl(PhysicsWorld& owner);
  ~WorldImpl();

  PhysicsWorld& owner;

  btDefaultCollisionConfiguration config;
  // Contacts are only reported where a dynamic body takes part (collectContacts): two static or kinematic
  // objects (a controller on the terrain) need no contact points worked out.
  struct DynamicsDispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
      if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
      return btCollisionDispatcher::needsCollision(a, b);
    }
  };
  DynamicsDispatcher dispatcher{&config};
  // The same rule a step earlier: such pairs are not even kept.
  struct DynamicsPairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
  } dynamicsPairFilter;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};

  btCollisionDispatcher queryDispatcher{&config};
  btDbvtBroadphase queryBroadphase;
  btCollisionWorld query{&queryDispatcher, &queryBroadphase, &config};
  // Triggers' query objects have a tree of their own, walked only by queries that take triggers: the
  // controllers' sweeps never hit a trigger, yet wide trigger volumes (a plane's avoidance sphere) made
  // them descend into much of a shared tree.
  btDbvtBroadphase triggerQueryBroadphase;
  btCollisionWorld triggerQuery{&queryDispatcher, &triggerQueryBroadphase, &config};
  // Trigger pairs are found from these rather than from the query broadphase's pairs.
  std::vector<TriggerBox> triggerBoxes;
  TriggerGrid triggerGrid;
  PairTests pairTests;
  uint32_t triggerMatrixVersion = ~0u;  // layer matrix the trigger pairs were last looked at with
  void addBox(ColliderState& c);
  void updateBox(ColliderState& c);
  void removeBox(ColliderState& c);

  std::vector<ColliderState*> colliders;  // every known collider, creation order (null after removal)
  std::vector<BodyState*> bodies;          // every known body, creation order (null after removal)
  bool holes = false;
  uint64_t nextOrder = 1;
  bool structureDirty = true;  // every attachment must be recomputed
  std::vector<ColliderState*> attachQueue;  // colliders whose attachment alone is stale
  uint32_t matrixVersion = 0;
  bool changed = true;
  // What the next sync must look at: colliders that moved or changed, bodies that changed. `changed` (a
  // change of the layer matrix or of gravity) has it look at everything instead.
  std::vector<ColliderState*> moved;
  std::vector<BodyState*> dirtyBodies;
  // The bodies in the dynamics world (creation order), and those given a move since the last step.
  std::vector<BodyState*> worldBodies;
  std::vector<BodyState*> movedBodies;
  std::vector<SuspensionWheel*> wheels;  // creation order
  void addToDynamics(BodyState& b, int group, int mask);
  void removeFromDynamics(BodyState& b);
  void queueMove(BodyState& b);
  void mark(ColliderState& c);
  void mark(BodyState& b);
  void queueAttach(ColliderState& c);
  void unqueueAttach(ColliderState& c);
  // Colliders of the object and below look for their body again at the next sync.
  void reattachBelow(Object& o);
  std::array<LayerMask, 32> matrix;  // the runtime's collision matrix as of matrixVersion
  void refreshMatrix();
  uint32_t diffSerial = 0;  // trigger diffs so far
  Vec3 gravity{0, -9.81f, 0};
  bool queriesHitTriggers = true;

  PairMap pairs;  // event order comes from sorting keys, never from this map
  std::set<std::pair<uint64_t, uint64_t>> touching;  // contact sides in touch, by order
  struct ContactEvent {
    Contact contact;
    Object* receiver = nullptr;
  };
  std::vector<ContactEvent> contactEvents;  // built after the step, sent in the events phase
  std::vector<ColliderShape> retiredShapes;  // freed once nothing in Bullet points at them
  Runtime* runtime_ = nullptr;

  Runtime* runtime() const;
  const LayerRegistry* layers() const;
  bool layersCollide(int a, int b) const;
  LayerMask collisionMask(int layer) const;

  // --- registration (physics_world.cpp) ---
  ColliderState& ensure(Collider& c);
  BodyState& ensure(RigidBody& rb);
  void setLive(ColliderState& c, bool live);
  void setLive(BodyState& b, bool live);
  void forget(ColliderState& c, bool notify = true);  // notify: send exits for its trigger pairs
  void forget(BodyState& b);
  void compact();
  void adoptExisting(Runtime& runtime);

  // --- sync (physics_world.cpp) ---
  void sync();
  void syncCollider(ColliderState& c);
  static ColliderPose poseOf(const ColliderState& c);
  void rebuildShape(ColliderState& c);
  void placeInQuery(ColliderState& c, bool refresh);
  void trackFrame(ColliderState& c, bool refresh);
  void placeInDynamics(ColliderState& c, bool refresh);
  void removeFromQuery(ColliderState& c);
  void moveQueryBox(ColliderState& c);
  void readBackQueryBox(ColliderState& c);  // its box and leaf volume, read back after the broadphase placed it
  void removeFromDynamics(ColliderState& c);
  void attach(ColliderState& c, BodyState* body);
  BodyState* findBody(const ColliderState& c) const;
  void recomputeAttachments();
  void rebuildBody(BodyState& b);
  void layoutCompound(BodyState& b, bool rebuild);
  btVector3 gravityFor(const BodyState& b) const;
  void syncBodyPose(BodyState& b);
  void updateFilters(BodyState& b);
  void wakeAround(const btCollisionObject& obj);

  // --- step (physics_world.cpp) ---
  void step(float dt);
  void writeBack(BodyState& b);
  // Continuous collision: a body that crossed more than its swept sphere this step is put back where the
  // sphere first met something solid.
  void sweepBack(BodyState& b);
  void collectContacts();
  ContactSide sideOf(const btCollisionObject* o) const;
  Collider* colliderOf(const ContactSide& side, int part, int index) const;

  // --- triggers and events (events.cpp) ---
  void diffTriggers();
  void addPair(ColliderState& a, ColliderState& b);
  void dropPair(PairMap::iterator it, bool send);
  void exitAll(ColliderState& c, bool send = true);
  void sendTrigger(ColliderState& self, ColliderState& other, bool enter);
  void sendContacts();

  // --- queries (queries.cpp) ---
  QueryFilter filter(LayerMask mask, QueryTriggers triggers) const;
  void rayHits(const Vec3& origin, const Vec3& dir, float maxDistance, const QueryFilter& f, bool all,
               std::vector<QueryHit>& out);
  void sweepHits(const btConvexShape& shape, const btTransform& start, const Vec3& dir, float maxDistance,
                 const QueryFilter& f, bool all, std::vector<QueryHit>& out);
  void overlaps(const btCollisionShape& shape, const btTransform& pose, const QueryFilter& f,
                std::vector<ColliderState*>& out, bool firstOnly);
  RaycastHit toHit(const QueryHit& h) const;
};

// Shape helpers (shapes.cpp).
Vec3 closestOnSegment(const Vec3& a, const Vec3& b, const Vec3& p);
std::optional<float> raySphere(const Vec3& origin, const Vec3& dir, const Vec3& center, float radius);
RayTestResult rayCapsule(const Vec3& origin, const Vec3& dir, float maxDistance, const Vec3& a, const Vec3& b,
                             float radius);
Bounds capsuleBounds(const Vec3& a, const Vec3& b, float radius);

}  // namespace eng::detail
