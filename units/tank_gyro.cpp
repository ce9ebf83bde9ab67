/*
 * Damps the roll of a spinning body: each physics step correctiveTorque predicts where its up
 * direction is heading, and onPhysicsStep applies the result to the body found at start.
 */
#include "units/tank_gyro.hpp"

#include <cmath>

#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "engine/content/binder.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/runtime/time.hpp"

namespace game {

namespace {
constexpr float kStillSpinSquared = 0.0001f;
}  // namespace

eng::Vec3 TankGyro::correctiveTorque(const eng::Vec3& up, const eng::Vec3& angularVelocity, float step) const {
  const float spinSquared = glm::dot(angularVelocity, angularVelocity);
  // This also keeps the division by spin below away from zero. A tilted body at rest therefore
  // gets no correction.
  if (spinSquared < kStillSpinSquared) return eng::Vec3{0, 0, 0};
  const float spin = std::sqrt(spinSquared);
  // At 1 rad/s with stability 0.3 and speed 2 this looks about 8.6 degrees ahead.
  const float degrees = spin * eng::math::kRad2Deg * stability / speed;
  const eng::Vec3 foreseenUp = eng::math::angleAxis(degrees, angularVelocity / spin) * up;
  // The cross product grows with the sine of the tilt and vanishes when the foreseen up matches
  // the world's.
  return glm::cross(foreseenUp, eng::math::kUp) * (speed * speed * step);
}

void TankGyro::onStart() { rb = getComponent<eng::RigidBody>(); }

void TankGyro::onPhysicsStep() {
  const GameController* hub = GameController::_I.get();
  const ModeManager* modes = hub ? hub->ModeManager() : nullptr;
  // Without a hub or mode manager the correction still runs.
  if (modes && modes->_GameMode == GlobalEnums::GameMode::Building) return;
  eng::RigidBody* body = rb.get();
  if (!body) return;
  const eng::Vec3 torque = correctiveTorque(transform().up(), body->angularVelocity(), eng::Time::fixedDeltaTime());
  if (glm::dot(torque, torque) > 0) body->addTorque(torque, eng::ForceMode::Acceleration);
}

void TankGyro::describe(eng::Binder<TankGyro>& b) {
  b.base<eng::Component>()
      .field("stability", &TankGyro::stability)
      .field("speed", &TankGyro::speed)
      .field("rb", &TankGyro::rb);
}

}  // namespace game
