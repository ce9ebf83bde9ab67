#pragma once
// A body moved by the simulation (or, when kinematic, by its transform and movePosition/moveRotation).
//
// Its colliders (see collider.hpp) form one compound shape. Drag is applied by us as
// v * 1 / (1 + drag * dt) each step, after forces and gravity (Bullet's own damping stays off). A body can
// be added at run time; it takes over the colliders below it at the next query or step.
#include <memory>

#include "engine/math/math.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/runtime/object.hpp"

namespace eng {

template <class T>
class Binder;
namespace detail {
struct BodyState;
struct WorldImpl;
}  // namespace detail

class RigidBody : public Component {
 public:
  RigidBody() = default;
  ~RigidBody() override;

  float mass() const { return mass_; }
  void setMass(float mass);  // at least 1e-7
  float drag() const { return drag_; }
  void setDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float drag);
  bool isKinematic() const { return kinematic_; }
  void setKinematic(bool kinematic);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool use);
  bool freezeRotation() const { return freezeRotation_; }
  void setFreezeRotation(bool freeze);
  // Fastest spin in rad/s; faster spins are scaled down to it each physics step. The default is far above
  // what one step can turn, so a body is uncapped unless told.
  static constexpr float kUncappedSpin = 1e6f;
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void setMaxAngularVelocity(float radiansPerSecond);  // at least 0
  // Whether a view should draw the body between its last two physics poses. Only a view reads it; the
  // simulation is the same either way.
  bool interpolate() const { return interpolate_; }
  void setInterpolate(bool on) { interpolate_ = on; }
  // Continuous collision detection: a body fast enough to cross its own size in one step sweeps along its
  // motion and stops at what it would have passed through. Off: it is only tested where each step ends.
  bool continuousCollision() const { return continuousCollision_; }
  void setContinuousCollision(bool on);

  // World velocity in m/s and angular velocity in rad/s about world axes. A kinematic body reports the
  // motion of its last step.
  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& w);

  // Centre of mass in the object's frame (rotation and position, not scale). Automatic unless set: the
  // volume-weighted centre of the body's solid box, sphere and capsule colliders, else the origin.
  Vec3 centerOfMass() const;
  void setCenterOfMass(const Vec3& local);
  void resetCenterOfMass();
  Vec3 worldCenterOfMass() const;

  // Continuous modes act over the next physics step; Impulse and VelocityChange change velocity at once.
  // Kinematic bodies ignore forces.
  void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::Force);
  // The mass a push along `direction` at world `point` meets, the body's turning included:
  // 1 / (1/m + (r x d) . I^-1 (r x d)) with r from the centre of mass. 0 for a kinematic body, a zero
  // direction, or a body the world has not taken in yet.
  float effectiveMass(const Vec3& point, const Vec3& direction) const;

  // Moves the body to this pose in the next physics step (a kinematic body with the velocity that takes;
  // a dynamic one is placed there, keeping its velocity). The object follows when the step is done.
  void movePosition(const Vec3& position);
  void moveRotation(const Quat& rotation);

  bool isSleeping() const;
  void wakeUp();
  void sleep();
  // How long a dynamic body must stay below the sleeping speeds (0.14 m/s, 0.1 rad/s) before it falls
  // asleep, in seconds: Bullet's 2 s unless set lower (a corpse's bones settle for good, so they may sleep
  // sooner and cost nothing until something wakes them).
  static constexpr float kDefaultSleepDelay = 2.0f;
  float sleepDelay() const { return sleepDelay_; }
  void setSleepDelay(float seconds);  // clamped to [one physics step, kDefaultSleepDelay]

  // Content fields: "mass", "drag", "angularDrag", "isKinematic", "useGravity", "freezeRotation",
  // "centerOfMass", "automaticCenterOfMass", "maxAngularVelocity", "interpolate", "continuousCollision".
  static void describe(Binder<RigidBody>& b);

 private:
  friend class PhysicsWorld;
  friend struct detail::WorldImpl;

  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool kinematic_ = false;
  bool useGravity_ = true;
  bool freezeRotation_ = false;
  float maxAngularVelocity_ = kUncappedSpin;
  bool interpolate_ = false;
  bool continuousCollision_ = false;
  float sleepDelay_ = kDefaultSleepDelay;
  bool customCom_ = false;
  Vec3 com_{0, 0, 0};
  // Kept here while the world has no Bullet body for this one.
  Vec3 velocity_{0, 0, 0};
  Vec3 angularVelocity_{0, 0, 0};
  detail::BodyState* state_ = nullptr;  // owned by the world
};

}  // namespace eng
