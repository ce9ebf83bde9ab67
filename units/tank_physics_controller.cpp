/*
 * Drives a rigid body from two input axes: onCreate finds and configures the body, then each
 * physics step adds thrust, turning and friction to it. Without a body both do nothing.
 */
#include "units/tank_physics_controller.hpp"

#include <cmath>

#include "engine/content/binder.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/runtime/time.hpp"

namespace game {

namespace {
constexpr float kTurnDeadZone = 0.01f;
}  // namespace

void TankPhysicsController::onCreate() {
  _rb = getComponent<eng::RigidBody>();
  eng::RigidBody* body = _rb.get();
  if (!body) return;
  // Mass, drag, spin limit and centre of mass are read only here, so changing those fields later
  // does not reach the body. The forces and friction are read anew each step.
  body->setMass(mass);
  body->setAngularDrag(angularDrag);
  body->setMaxAngularVelocity(maxAngularVelocity);
  body->setCenterOfMass(centerOfMassOffset);
  body->setInterpolate(true);
  body->setContinuousCollision(true);
}

void TankPhysicsController::onPhysicsStep() {
  eng::RigidBody* body = _rb.get();
  if (!body) return;
  const eng::Input& input = eng::Input::get();
  const float step = eng::Time::fixedDeltaTime();
  body->addForce(transform().forward() * (input.axis(moveAxis) * moveForce * step));
  const float turn = input.axis(turnAxis);
  // Inside the dead zone the whole angular velocity is cleared, pitch and roll included, so the
  // hull stops turning at once instead of coasting.
  if (std::abs(turn) > kTurnDeadZone)
    body->addTorque(eng::math::kUp * (turn * turnTorque * step), eng::ForceMode::VelocityChange);
  else
    body->setAngularVelocity(eng::Vec3{0, 0, 0});
  eng::Vec3 slide = body->velocity();
  // Dropping the vertical part leaves falling unbraked. With strength 10, a ground speed of 5
  // gives a deceleration of 50.
  slide.y = 0;
  body->addForce(-slide * frictionStrength, eng::ForceMode::Acceleration);
}

void TankPhysicsController::describe(eng::Binder<TankPhysicsController>& b) {
  using T = TankPhysicsController;
  b.base<eng::Component>()
      .field("moveForce", &T::moveForce)
      .field("turnTorque", &T::turnTorque)
      .field("frictionStrength", &T::frictionStrength)
      .field("angularDrag", &T::angularDrag)
      .field("mass", &T::mass)
      .field("maxAngularVelocity", &T::maxAngularVelocity)
      .field("centerOfMassOffset", &T::centerOfMassOffset)
      .field("moveAxis", &T::moveAxis)
      .field("turnAxis", &T::turnAxis)
      .field("_rb", &T::_rb);
}

}  // namespace game
