#pragma once
// A wheel on a sprung suspension under a rigid body (the chassis: the nearest RigidBody at or above the
// wheel's object). It has no collider of its own: each physics step it casts a ray from its mount point
// down its object's -Y axis, and where the ray finds ground it pushes the chassis up with its spring and
// damper and along the ground with its tyre friction.
//
// Stepping. The physics world steps every live wheel, in creation order, after the components'
// onPhysicsStep and before the Bullet step, so torques and the steer angle set in a physics step act in
// that same step. Forces go to the chassis as continuous forces over that step.
//
// Geometry. The mount point is the object's position moved by `center` (in the object's axes, unscaled).
// The wheel's centre travels from the mount point (fully compressed) down to suspensionDistance below it
// (fully extended); the ray reaches suspensionDistance + radius. Rays ignore triggers and the chassis's own
// colliders, and see the layers the wheel's object collides with.
//
// Suspension. Compression c in [0, suspensionDistance]; the spring pushes with
//   sprung mass x |gravity| + spring x (c - targetPosition x suspensionDistance) + damper x dc/dt
// (never pulling), where the sprung mass is the chassis's mass shared evenly by its wheels. A chassis on
// level ground therefore comes to rest with every wheel at its target position.
//
// Tyre. v_x and v_y are the ground speeds of the contact point along the wheel's forward and right
// directions (laid on the ground, forward turned by the steer angle):
//   forward slip  = (omega r - v_x) / max(|v_x|, 1 m/s),   sideways slip = v_y / max(|v_x|, 1 m/s).
// Each friction curve maps |slip| to a grip factor: up from 0 to its extremum value at its extremum slip,
// then eased to its asymptote value at its asymptote slip and flat beyond, all times its stiffness. The
// force is that factor times the suspension force, against the slip. Within one 0.02 s step the forward
// force never does more than bring the tyre's rim speed to the ground speed, and the sideways force never
// more than stop the wheel's share of the chassis sliding: that keeps stiff tyres stable at the fixed step.
// A tyre that holds (the rim matched to the ground within its grip) reads the slip at which its curve gives
// the force it carries; one that slides reads the slip of its rim.
//
// Spin. Motor torque (N m, positive rolls the wheel forward) turns the wheel; brake torque (N m, never
// negative) slows it and never reverses the spin; the ground's reaction and the damping rate (N m s per
// rad/s) act on it too. A wheel off the ground spins freely down by its damping.
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {

template <class T>
class Binder;
class Collider;
class RigidBody;

// The spring of a wheel's suspension.
struct WheelSpring {
  float spring = 35000;        // N per metre of compression away from the target
  float damper = 4500;         // N per m/s of compression speed
  float targetPosition = 0.5f;  // rest point along the travel: 0 fully extended, 1 fully compressed

  static void describe(Binder<WheelSpring>& b);
};

// Grip by slip (see the header comment).
struct WheelFriction {
  float extremumSlip = 0.4f;
  float extremumValue = 1;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.5f;
  float stiffness = 1;

  // The grip factor at this slip (either sign reads the same).
  float evaluate(float slip) const;
  // The slip on the rising side of the curve where it gives this grip (the extremum slip at or above its
  // peak, 0 for none).
  float slipFor(float grip) const;

  static void describe(Binder<WheelFriction>& b);
};

// Where and how a grounded wheel touches the ground, as of its last step.
struct WheelHit {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 1, 0};
  Collider* collider = nullptr;  // valid until the end of the frame, like RaycastHit's
  float force = 0;               // the suspension's push, N
  Vec3 forwardDir{0, 0, 1};
  Vec3 sidewaysDir{1, 0, 0};
  float forwardSlip = 0;
  float sidewaysSlip = 0;
};

class SuspensionWheel : public Component {
 public:
  // --- Content ------------------------------------------------------------------------------------------
  float radius = 0.5f;
  float mass = 20;  // kg; the wheel's inertia is that of a disc, mass x radius^2 / 2
  float suspensionDistance = 0.3f;
  // How far above the contact point (along the suspension) the tyre forces act: higher means less roll.
  float forceAppPointDistance = 0;
  Vec3 center{0, 0, 0};
  WheelSpring suspensionSpring;
  WheelFriction forwardFriction;
  WheelFriction sidewaysFriction{0.2f, 1, 0.5f, 0.75f, 1};

  // --- Inputs (content can set them too) ------------------------------------------------------------
  float motorTorque = 0;
  float brakeTorque = 0;
  float steerAngle = 0;  // degrees about the object's up axis, positive to the right
  float dampingRate = 0.25f;

  // --- Outputs ------------------------------------------------------------------------------------------
  float rpm() const;
  float angularVelocity() const { return omega_; }  // rad/s
  bool isGrounded() const { return grounded_; }
  // False (and `out` untouched) while the wheel is off the ground.
  bool getGroundHit(WheelHit& out) const;
  // The wheel's centre, and its rotation: the object's, turned by the steer angle, rolled by its spin.
  void getWorldPose(Vec3& position, Quat& rotation) const;
  // The chassis the wheel pushes, or null.
  RigidBody* attachedBody() const;

  // One physics step; the world calls it (see above). `sprungMass` is the wheel's share of the chassis.
  void step(float dt, float sprungMass);

  // Content fields: the public fields above, by their names.
  static void describe(Binder<SuspensionWheel>& b);

 private:
  void spinFree(float dt);
  float inertia() const;

  float omega_ = 0;      // rad/s
  float spinAngle_ = 0;  // degrees in [0, 360)
  float extension_ = -1;  // centre below the mount point; negative before the first step (fully extended)
  bool grounded_ = false;
  WheelHit hit_;
};

}  // namespace eng
