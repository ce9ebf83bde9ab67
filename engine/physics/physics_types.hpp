#pragma once
// Value types of the physics queries and events, and the interface components implement to hear triggers
// and contacts.
#include <cstdint>
#include <vector>

#include "engine/math/math.hpp"
#include "engine/runtime/layers.hpp"

namespace eng {

class Collider;
class Object;
class RigidBody;
class Transform;

// The layers a cast uses unless told otherwise: every layer but "Ignore Raycast". Overlap tests default to
// kAllLayers instead.
inline constexpr LayerMask kDefaultRaycastLayers = ~(1u << 2);

// Whether a query sees trigger colliders. Default follows PhysicsWorld::queriesHitTriggers() (on unless
// changed): living soldiers' hit zones are triggers, and picking and fire must hit them.
enum class QueryTriggers : uint8_t { Default, Ignore, Collide };

// One hit of a ray or a cast. The pointers stay valid until the end of the frame (components are freed
// then); keep a Ref<Collider> to hold on to one for longer.
struct RaycastHit {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
  float distance = 0;
  Collider* collider = nullptr;
  RigidBody* body = nullptr;  // the body the collider belongs to, if any
  Object* node = nullptr;     // the body's object when there is a body, else the collider's object
  Transform& transform() const;  // node's transform
};

// How RigidBody::addForce and addTorque read their vector.
enum class ForceMode : uint8_t {
  Force,           // continuous, in newtons: dv = F / m * dt over the next step
  Acceleration,    // continuous, ignoring mass: dv = a * dt over the next step
  Impulse,         // at once, in newton-seconds: dv = I / m
  VelocityChange,  // at once, ignoring mass: dv = v
};

// What a CharacterController::move touched, as bits.
using CollisionFlags = uint8_t;
inline constexpr CollisionFlags kCollidedNone = 0;
inline constexpr CollisionFlags kCollidedSides = 1;
inline constexpr CollisionFlags kCollidedAbove = 2;
inline constexpr CollisionFlags kCollidedBelow = 4;

// One point of a contact, seen from the side that receives it.
struct ContactPoint {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};     // pushes this side away from the other (a box landing on a floor gets +Y)
  float separation = 0;      // negative while penetrating
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// A contact as one side receives it: the other side and every point between the two, each naming the
// collider of each side it belongs to. Pointers are valid during the callback only.
struct Contact {
  Collider* collider = nullptr;  // the other side's collider of the first point
  RigidBody* body = nullptr;     // the other side's body, if any
  Object* node = nullptr;        // the other body's object, else the other collider's object
  Vec3 relativeVelocity{0, 0, 0};  // this side's velocity minus the other's, before the step
  std::vector<ContactPoint> points;
};

// Components that want trigger and contact callbacks derive from this as well as from Component:
//   class Explosion : public eng::Component, public eng::PhysicsListener {
//     void onTriggerEnter(eng::Collider& other) override; };
// Trigger callbacks reach every component of both colliders' objects and of their bodies' objects; contact
// callbacks reach the components of each side's body object (or the collider's object without a body).
// Like the other callbacks they follow C++ overriding. They also reach disabled components, so that a
// handler can switch its component on in response.
class PhysicsListener {
 public:
  virtual ~PhysicsListener() = default;
  virtual void onTriggerEnter(Collider& /*other*/) {}
  virtual void onTriggerExit(Collider& /*other*/) {}
  virtual void onContact(Contact& /*contact*/) {}
};

}  // namespace eng
