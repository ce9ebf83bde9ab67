#pragma once
// The physics world of one runtime: colliders, bodies and controllers mirrored into Bullet, queries, and
// the trigger and contact events. Get it with PhysicsWorld::of(runtime) (or physics() for the current
// runtime); made that way it also takes in the colliders and bodies that existed before it.
//
// Frame contract (see runtime.hpp). Each engine physics step, after the components' onPhysicsStep, the
// world steps its suspension wheels, applies pending moves and drag, runs one stepSimulation(dt, 0) (dt = the runtime's fixed step,
// 0.02 s), and writes the poses of moved bodies back to their transforms. Then, in the events phase, trigger
// pairs are diffed against the previous step (exits first, then entries) and new contacts are reported,
// each list in collider creation order.
//
// Lazy sync: changes to colliders, bodies, layers, the collision matrix and transforms are carried over to
// Bullet before the next query or step, so a query sees what was moved or switched off just before it.
//
// Trigger rule: a pair of overlapping colliders reports when one of them is a trigger and one of them
// belongs to a body or is a character controller, their layers collide, and they are not parts of the same
// body. A collider that becomes live (created, enabled, activated) gets entries for what it already overlaps
// at the first physics step after its components' start; one that stops being live (disabled, deactivated,
// destroyed: at the end of that frame) sends exits for its pairs to both sides at once, before any onDisable
// of that change. Any other end of a pair (moved apart, trigger flag, layer, body) is an exit at the next
// physics step. Each pair's event goes to the side of its earlier-made collider first.
//
// Contacts: when two sides touch for the first time (a side is a body, or a static collider, or a
// controller) and at least one is a non-kinematic body, each side gets onContact once; it repeats only after
// they separated.
//
// Results of overlaps come in collider creation order; hits at equal distances too.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/geom/bounds.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/runtime/system.hpp"

namespace eng {

namespace detail {
struct WorldImpl;
}

// Queries asked of one world since the last reset, by kind (benchmarks read them).
struct PhysicsQueryCounts {
  std::uint64_t rays = 0;           // raycast
  std::uint64_t allHitRays = 0;     // raycastAll
  std::uint64_t lineCasts = 0;      // linecast
  std::uint64_t sweeps = 0;         // sphere, box and capsule casts
  std::uint64_t overlaps = 0;       // overlap and check queries
  std::uint64_t closestPoints = 0;  // closestPoint

  std::uint64_t total() const { return rays + allHitRays + lineCasts + sweeps + overlaps + closestPoints; }
};

inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

class PhysicsWorld : public System {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The runtime's world, added on first use.
  static PhysicsWorld& of(Runtime& runtime);
  // The current runtime's world, added on first use; null without a current runtime.
  static PhysicsWorld* current();

  Vec3 gravity() const;
  void setGravity(const Vec3& gravity);  // default (0, -9.81, 0)
  // What QueryTriggers::Default means; on by default.
  bool queriesHitTriggers() const;
  void setQueriesHitTriggers(bool hit);

  // --- Rays ---------------------------------------------------------------------------------------------
  // Directions need not be unit length (a zero one hits nothing). A ray starting inside a box, sphere or
  // capsule does not hit it; mesh faces are hit from their front only.
  std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction,
                                    float maxDistance = kInfiniteDistance, LayerMask mask = kDefaultRaycastLayers,
                                    QueryTriggers triggers = QueryTriggers::Default);
  // Every collider the ray meets (once each, at its nearest hit), nearest first.
  std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction,
                                     float maxDistance = kInfiniteDistance, LayerMask mask = kDefaultRaycastLayers,
                                     QueryTriggers triggers = QueryTriggers::Default);
  // The segment from `from` to `to`.
  std::optional<RaycastHit> linecast(const Vec3& from, const Vec3& to, LayerMask mask = kDefaultRaycastLayers,
                                     QueryTriggers triggers = QueryTriggers::Default);

  // --- Casts --------------------------------------------------------------------------------------------
  // A shape swept along a direction. distance is how far the shape travelled; point and normal are on the
  // surface it met. Colliders that already overlap the shape where it starts are not reported.
  std::optional<RaycastHit> sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                       float maxDistance = kInfiniteDistance, LayerMask mask = kDefaultRaycastLayers,
                                       QueryTriggers triggers = QueryTriggers::Default);
  std::vector<RaycastHit> sphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                        float maxDistance = kInfiniteDistance,
                                        LayerMask mask = kDefaultRaycastLayers,
                                        QueryTriggers triggers = QueryTriggers::Default);
  // A box of these half extents, turned by `orientation`.
  std::optional<RaycastHit> boxCast(const Vec3& center, const Vec3& halfExtents, const Vec3& direction,
                                    const Quat& orientation = Quat(1, 0, 0, 0),
                                    float maxDistance = kInfiniteDistance, LayerMask mask = kDefaultRaycastLayers,
                                    QueryTriggers triggers = QueryTriggers::Default);
  // A capsule between the centres of its two caps.
  std::optional<RaycastHit> capsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                                        float maxDistance = kInfiniteDistance,
                                        LayerMask mask = kDefaultRaycastLayers,
                                        QueryTriggers triggers = QueryTriggers::Default);

  // --- Overlaps (touching counts) -------------------------------------------------------------------------
  std::vector<Collider*> overlapSphere(const Vec3& center, float radius, LayerMask mask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Default);
  std::vector<Collider*> overlapBox(const Vec3& center, const Vec3& halfExtents,
                                    const Quat& orientation = Quat(1, 0, 0, 0), LayerMask mask = kAllLayers,
                                    QueryTriggers triggers = QueryTriggers::Default);
  std::vector<Collider*> overlapCapsule(const Vec3& point1, const Vec3& point2, float radius,
                                        LayerMask mask = kAllLayers,
                                        QueryTriggers triggers = QueryTriggers::Default);
  bool checkSphere(const Vec3& center, float radius, LayerMask mask = kDefaultRaycastLayers,
                   QueryTriggers triggers = QueryTriggers::Default);
  bool checkBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation = Quat(1, 0, 0, 0),
                LayerMask mask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Default);
  bool checkCapsule(const Vec3& point1, const Vec3& point2, float radius, LayerMask mask = kDefaultRaycastLayers,
                    QueryTriggers triggers = QueryTriggers::Default);

  // --- Per collider ---------------------------------------------------------------------------------------
  Vec3 closestPoint(const Collider& collider, const Vec3& point);
  Bounds bounds(const Collider& collider);

  // Carries pending changes over to Bullet now (queries and steps do it themselves).
  void sync();

  // Counts for tests and diagnostics.
  size_t colliderCount() const;      // live colliders
  size_t bodyCount() const;          // live bodies
  size_t triggerPairCount() const;   // pairs currently inside each other
  const PhysicsQueryCounts& queryCounts() const { return queryCounts_; }
  void resetQueryCounts() { queryCounts_ = {}; }

  // --- System hooks -----------------------------------------------------------------------------------------
  void onPhysicsWorldStep(float dt) override;
  void onPhysicsEvents() override;
  void onEndOfFrame() override;
  void onComponentCreated(Component& c) override;
  void onComponentEnabled(Component& c) override;
  void onComponentDisabling(Component& c) override;
  void onComponentDestroying(Component& c) override;
  void onObjectLayerChanged(Object& o, int previousLayer) override;
  void onObjectParentChanged(Object& o) override;

  detail::WorldImpl& impl() { return *impl_; }

 private:
  // Suspension wheels, after the components' physics step and before Bullet's (see suspension_wheel.hpp).
  void stepWheels(float dt);

  std::unique_ptr<detail::WorldImpl> impl_;
  PhysicsQueryCounts queryCounts_;
};

// The current runtime's physics world (added on first use). Gameplay code calls physics().raycast(...).
PhysicsWorld& physics();

}  // namespace eng
