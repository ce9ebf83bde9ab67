#pragma once
// TankPhysicsController: a tank body driven straight from the keyboard axes, on a rigid body of its own
// (the AI and the player's tank controller do not use it). It shapes the body once at creation; each physics
// step it pushes along the hull, turns it about world up or stops its spin, and rubs off sideways and forward
// speed as ground friction.
#include <string>

#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class RigidBody;
}  // namespace eng

namespace game {

class TankPhysicsController : public eng::Component {
 public:
  float moveForce = 1500;
  float turnTorque = 300;
  float frictionStrength = 10;
  float angularDrag = 4;
  float mass = 100;
  float maxAngularVelocity = 15;
  eng::Vec3 centerOfMassOffset{0, -0.8f, 0};
  std::string moveAxis = "Vertical";
  std::string turnAxis = "Horizontal";
  eng::Ref<eng::RigidBody> _rb;  // the body on the same object

  void onCreate() override;
  void onPhysicsStep() override;

  static void describe(eng::Binder<TankPhysicsController>& b);
};

}  // namespace game
