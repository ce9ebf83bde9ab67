// Rigid body state and forces; the world carries them over to Bullet.
#include "engine/physics/rigid_body.hpp"

#include <algorithm>

#include "engine/physics/physics_internal.hpp"

namespace eng {

namespace {
// A state can exist without a usable Bullet body, so a non-null state_ is not enough. The methods
// below ask this before they touch state_->body.
bool inWorld(const detail::BodyState* s) { return s && s->live && s->body; }
}  // namespace

// The world owns the state and must drop it here, or it would keep a record of a body that no
// longer exists.
RigidBody::~RigidBody() {
  if (state_) state_->world->forget(*state_);
}

// The lower limit keeps force / mass_ in addForce finite. The Bullet body is not changed here: the
// state is flagged and marked for the world to pick up.
void RigidBody::setMass(float mass) {
  mass_ = std::max(mass, 1e-7f);
  if (state_) {
    state_->flagsDirty = true;
    state_->world->mark(*state_);
  }
}

// Neither drag setter marks the state, because drag is applied in our own step and is not a
// property handed to Bullet.
void RigidBody::setDrag(float drag) { drag_ = std::max(0.0f, drag); }
void RigidBody::setAngularDrag(float drag) { angularDrag_ = std::max(0.0f, drag); }

// kinematic_ changes at once, so addForce already ignores forces while the Bullet body still waits
// for the world to handle the mark.
void RigidBody::setKinematic(bool kinematic) {
  if (kinematic == kinematic_) return;
  kinematic_ = kinematic;
  if (state_) {
    state_->flagsDirty = true;
    state_->world->mark(*state_);
  }
}

void RigidBody::setUseGravity(bool use) {
  if (use == useGravity_) return;
  useGravity_ = use;
  if (state_) {
    state_->flagsDirty = true;
    state_->world->mark(*state_);
  }
}

void RigidBody::setFreezeRotation(bool freeze) {
  if (freeze == freezeRotation_) return;
  freezeRotation_ = freeze;
  if (state_) {
    state_->flagsDirty = true;
    state_->world->mark(*state_);
  }
}

void RigidBody::setMaxAngularVelocity(float radiansPerSecond) { maxAngularVelocity_ = std::max(0.0f, radiansPerSecond); }

void RigidBody::setContinuousCollision(bool on) {
  if (on == continuousCollision_) return;
  continuousCollision_ = on;
  if (state_) {
    state_->flagsDirty = true;
    state_->world->mark(*state_);
  }
}

Vec3 RigidBody::velocity() const {
  return inWorld(state_) ? detail::fromBt(state_->body->getLinearVelocity()) : velocity_;
}

// Only a non-zero velocity wakes a dynamic body. Setting zero on a sleeping one leaves it asleep.
void RigidBody::setVelocity(const Vec3& v) {
  if (!inWorld(state_)) {
    velocity_ = v;
    return;
  }
  state_->body->setLinearVelocity(detail::toBt(v));
  if (!kinematic_ && glm::dot(v, v) > 0) state_->body->activate(true);
}

Vec3 RigidBody::angularVelocity() const {
  return inWorld(state_) ? detail::fromBt(state_->body->getAngularVelocity()) : angularVelocity_;
}

void RigidBody::setAngularVelocity(const Vec3& w) {
  if (!inWorld(state_)) {
    angularVelocity_ = w;
    return;
  }
  state_->body->setAngularVelocity(detail::toBt(w));
  if (!kinematic_ && glm::dot(w, w) > 0) state_->body->activate(true);
}

Vec3 RigidBody::centerOfMass() const {
  if (customCom_) return com_;
  if (!state_) return Vec3(0);
  // The automatic centre depends on the colliders, so pending changes are taken in first. state_
  // is tested again afterwards because the sync may change it.
  state_->world->sync();
  return state_ ? state_->com : Vec3(0);
}

// Marks transforms, not flags as setMass does: the centre of mass decides where the body's frame
// sits relative to the object.
void RigidBody::setCenterOfMass(const Vec3& local) {
  com_ = local;
  customCom_ = true;
  if (state_) {
    state_->transformsDirty = true;
    state_->world->mark(*state_);
  }
}

void RigidBody::resetCenterOfMass() {
  customCom_ = false;
  if (state_) {
    state_->transformsDirty = true;
    state_->world->mark(*state_);
  }
}

// Scale is left out because the centre is given in the unscaled frame. At (0, 1, 0), turned 90
// degrees about z, a centre of (1, 0, 0) ends up at (0, 2, 0).
Vec3 RigidBody::worldCenterOfMass() const { return transform().position() + transform().rotation() * centerOfMass(); }

// Without a body, an impulse of 10 on a mass of 2 adds 5 to the stored velocity, while Force and
// Acceleration are dropped because there is no step to spread them over.
void RigidBody::addForce(const Vec3& force, ForceMode mode) {
  if (kinematic_) return;
  if (!inWorld(state_)) {
    // Without a Bullet body only the immediate kinds can be kept.
    if (mode == ForceMode::Impulse) velocity_ += force / mass_;
    if (mode == ForceMode::VelocityChange) velocity_ += force;
    return;
  }
  btRigidBody& b = *state_->body;
  const btVector3 f = detail::toBt(force);
  switch (mode) {
    case ForceMode::Force: b.applyCentralForce(f); break;
    // Bullet divides by the mass, so multiplying by it first leaves the plain acceleration.
    case ForceMode::Acceleration: b.applyCentralForce(f * mass_); break;
    case ForceMode::Impulse: b.applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: b.setLinearVelocity(b.getLinearVelocity() + f); break;
  }
  // A sleeping body would not react to the push until something else woke it.
  b.activate(true);
}

// Unlike addForce, this keeps nothing without a Bullet body, whatever the mode.
void RigidBody::addTorque(const Vec3& torque, ForceMode mode) {
  if (kinematic_ || !inWorld(state_)) return;
  btRigidBody& b = *state_->body;
  const btVector3 t = detail::toBt(torque);
  switch (mode) {
    case ForceMode::Force: b.applyTorque(t); break;
    case ForceMode::Impulse: b.applyTorqueImpulse(t); break;
    // The velocity is written directly, so the angular factor must be applied here; otherwise a
    // locked axis would start to turn.
    case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + t * b.getAngularFactor()); break;
    // The torque for a given angular acceleration is the inertia tensor times that acceleration.
    // Bullet holds the inverse tensor, so it is inverted back, and skipped when it is close to
    // singular, as when rotation is locked.
    case ForceMode::Acceleration: {
      const btMatrix3x3& inv = b.getInvInertiaTensorWorld();
      if (std::abs(inv.determinant()) > 1e-12f) b.applyTorque(inv.inverse() * t);
      break;
    }
  }
  b.activate(true);
}

// The direction is normalized, so its length does not matter. A push through the centre of a 5 kg
// body meets 5; off centre the body also turns and the result is smaller.
float RigidBody::effectiveMass(const Vec3& point, const Vec3& direction) const {
  if (kinematic_ || !inWorld(state_)) return 0;
  const btRigidBody& b = *state_->body;
  const Vec3 d = math::normalize(direction);
  if (math::sqrMagnitude(d) == 0) return 0;
  const float denominator = b.computeImpulseDenominator(detail::toBt(point), detail::toBt(d));
  return denominator > 0 ? 1.0f / denominator : 0.0f;
}

void RigidBody::addForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode) {
  if (kinematic_ || !inWorld(state_)) return;
  // The lever arm below is measured from the centre of mass, so pending changes must be in place
  // first. The sync can also take the body away, hence the second test.
  state_->world->sync();
  if (!inWorld(state_)) return;
  btRigidBody& b = *state_->body;
  const btVector3 rel = detail::toBt(position) - b.getCenterOfMassPosition();
  const btVector3 f = detail::toBt(force);
  switch (mode) {
    case ForceMode::Force: b.applyForce(f, rel); break;
    case ForceMode::Acceleration: b.applyForce(f * mass_, rel); break;
    case ForceMode::Impulse: b.applyImpulse(f, rel); break;
    // An impulse of f times the mass changes the velocity of the centre by exactly f, and the
    // offset adds spin.
    case ForceMode::VelocityChange: b.applyImpulse(f * mass_, rel); break;
  }
  b.activate(true);
}

// Without a body the transform moves at once. Otherwise the target waits for the step, and a
// second call before then replaces the first. Position and rotation have separate flags, so either
// can be moved alone.
void RigidBody::movePosition(const Vec3& position) {
  if (!inWorld(state_)) {
    transform().setPosition(position);
    return;
  }
  state_->hasMovePosition = true;
  state_->movePosition = position;
  state_->world->queueMove(*state_);
}

void RigidBody::moveRotation(const Quat& rotation) {
  if (!inWorld(state_)) {
    transform().setRotation(rotation);
    return;
  }
  state_->hasMoveRotation = true;
  state_->moveRotation = glm::normalize(rotation);
  state_->world->queueMove(*state_);
}

bool RigidBody::isSleeping() const {
  return inWorld(state_) && state_->inWorld && !kinematic_ && !state_->body->isActive();
}

void RigidBody::wakeUp() {
  if (inWorld(state_)) state_->body->activate(true);
}

// A delay of 0 becomes 0.02 and a delay of 10 becomes 2.
void RigidBody::setSleepDelay(float seconds) {
  sleepDelay_ = std::clamp(seconds, 0.02f, kDefaultSleepDelay);
}

// Velocities are cleared so the body does not resume its old motion on waking.
// forceActivationState sets the state even where setActivationState would refuse to.
void RigidBody::sleep() {
  if (!inWorld(state_) || kinematic_) return;
  state_->body->setLinearVelocity(btVector3(0, 0, 0));
  state_->body->setAngularVelocity(btVector3(0, 0, 0));
  state_->body->forceActivationState(ISLAND_SLEEPING);
}

}  // namespace eng
