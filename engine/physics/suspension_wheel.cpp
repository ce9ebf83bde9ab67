/*
 * Turns a ray cast below the chassis into suspension and tyre forces, once per physics step. Step
 * finds the ground, lets spinFree apply motor and brake torque to omega_, damps the spin, then
 * derives the suspension load that scales both friction curves. The torques must act first,
 * because the forward force is sized from the rim speed they leave behind. That force is fed back
 * into omega_ before the spin angle advances. The accessors read what the last step stored.
 */
#include "engine/physics/suspension_wheel.hpp"

#include <algorithm>
#include <cmath>

#include "engine/content/binder.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/runtime/runtime.hpp"

namespace eng {

namespace {
constexpr float kRadToRpm = 60.0f / (2.0f * 3.14159265f);
constexpr float kRadToDeg = 180.0f / 3.14159265f;
// Slips are measured against at least this ground speed, so a wheel at rest does not divide by zero.
constexpr float kMinSlipSpeed = 1.0f;
}  // namespace

// Works on |slip| in three pieces: a cubic rise to the extremum, a smoothstep down to the
// asymptote, then flat. With the default forward curve, slip 0.2 gives t = 0.5 and a grip of
// 0.6875, while slip 0.6 gives t = 0.5 on the way down and 0.75.
float WheelFriction::evaluate(float slip) const {
  const float s = std::fabs(slip);
  float v;
  if (s <= extremumSlip && extremumSlip > 0) {
    // Rises with a flat top at the extremum, so grip is smooth where it peaks.
    const float t = s / extremumSlip;
    v = extremumValue * (1.5f * t - 0.5f * t * t * t);
  } else if (s < asymptoteSlip && asymptoteSlip > extremumSlip) {
    const float t = (s - std::max(extremumSlip, 0.0f)) / (asymptoteSlip - std::max(extremumSlip, 0.0f));
    v = extremumValue + (asymptoteValue - extremumValue) * t * t * (3 - 2 * t);
  } else {
    // Also takes curves whose slips leave no room for a ramp: with asymptoteSlip at or below
    // extremumSlip, grip jumps straight to the asymptote value past the extremum.
    v = s <= extremumSlip ? extremumValue : asymptoteValue;
  }
  return v * stiffness;
}

// Inverts evaluate by bisection, which works because grip only rises between 0 and the extremum
// slip when the peak is positive. Twenty halvings narrow a 0.4 range to about 4e-7.
float WheelFriction::slipFor(float grip) const {
  const float peak = extremumValue * stiffness;
  // Written as negated comparisons so that NaN also ends here.
  if (!(grip > 0) || !(extremumSlip > 0)) return 0;
  if (grip >= peak) return extremumSlip;
  float lo = 0, hi = extremumSlip;
  for (int i = 0; i < 20; ++i) {
    const float mid = 0.5f * (lo + hi);
    (evaluate(mid) < grip ? lo : hi) = mid;
  }
  return 0.5f * (lo + hi);
}

// The floor keeps the divisions by inertia finite for a wheel with no mass or radius. The defaults
// give 0.5 x 20 x 0.25 = 2.5.
float SuspensionWheel::inertia() const { return std::max(1e-3f, 0.5f * mass * radius * radius); }

float SuspensionWheel::rpm() const { return omega_ * kRadToRpm; }

// hit_ keeps the last contact after the wheel leaves the ground, so grounded_ has to decide
// whether it is current.
bool SuspensionWheel::getGroundHit(WheelHit& out) const {
  if (!grounded_) return false;
  out = hit_;
  return true;
}

RigidBody* SuspensionWheel::attachedBody() const { return getComponentInParent<RigidBody>(); }

void SuspensionWheel::getWorldPose(Vec3& position, Quat& rotation) const {
  const Transform& t = transform();
  const Quat q = t.rotation();
  const Vec3 up = q * Vec3(0, 1, 0);
  const float extension = extension_ < 0 ? suspensionDistance : extension_;
  position = t.position() + q * center - up * extension;
  // Read right to left: spin about the wheel's own axle, then steer, then the object's rotation.
  // Swapping the first two would make the axle ignore the steering.
  rotation = q * math::angleAxis(steerAngle, Vec3(0, 1, 0)) * math::angleAxis(spinAngle_, Vec3(1, 0, 0));
}

void SuspensionWheel::spinFree(float dt) {
  const float I = inertia();
  omega_ += motorTorque / I * dt;
  const float brakeStep = std::max(0.0f, brakeTorque) / I * dt;
  // The brake stops at exactly zero instead of overshooting, and step relies on that exact zero to
  // recognise a held wheel. With torque 100, inertia 2.5 and dt 0.02 the brake removes 0.8 rad/s,
  // so a wheel at 0.5 stops dead.
  omega_ = std::fabs(omega_) <= brakeStep ? 0.0f : omega_ - std::copysign(brakeStep, omega_);
}

void SuspensionWheel::step(float dt, float sprungMass) {
  // Later force caps divide by dt; this form rejects NaN as well as zero and negative steps.
  if (!(dt > 0)) return;
  const float I = inertia();
  const Transform& t = transform();
  const Quat q = t.rotation();
  const Vec3 up = q * Vec3(0, 1, 0);
  const Vec3 mount = t.position() + q * center;
  const float reach = suspensionDistance + radius;
  RigidBody* body = attachedBody();

  // The nearest ground below, not the chassis itself.
  const RaycastHit* ground = nullptr;
  // Declared outside the block because ground points into it until the end of the step.
  std::vector<RaycastHit> hits;
  if (reach > 0) {
    const LayerMask mask = runtime().layers().collisionMask(object().layer());
    hits = physics().raycastAll(mount, -up, reach, mask, QueryTriggers::Ignore);
    for (const RaycastHit& h : hits)
      if (!body || h.body != body) {
        ground = &h;
        break;
      }
  }

  spinFree(dt);
  const bool braked = brakeTorque > 0 && omega_ == 0;
  // Damping before the ground acts, implicitly, so a high rate settles the spin instead of flipping it and a
  // rolling wheel ends the step turning with the ground.
  omega_ /= 1.0f + std::max(0.0f, dampingRate) * dt / I;

  // Without a dynamic chassis to push, the wheel counts as airborne even over ground: it hangs
  // fully extended and only its spin goes on.
  if (!ground || !body || body->isKinematic()) {
    grounded_ = false;
    extension_ = suspensionDistance;
  } else {
    grounded_ = true;
    // With the default reach of 0.3 + 0.5 = 0.8, ground at 0.65 gives compression 0.15. Ground
    // closer than the radius counts as full travel.
    const float compression = std::clamp(reach - ground->distance, 0.0f, suspensionDistance);
    extension_ = suspensionDistance - compression;

    const Vec3 com = body->worldCenterOfMass();
    Vec3 pointVelocity = body->velocity() + glm::cross(body->angularVelocity(), ground->point - com);
    // Velocities are taken relative to a moving ground body, so a wheel resting on a platform sees
    // no slip from the platform's own motion.
    if (const RigidBody* other = ground->body)
      pointVelocity -= other->velocity() + glm::cross(other->angularVelocity(), ground->point - other->worldCenterOfMass());

    const float gravity = math::magnitude(physics().gravity());
    const float compressionSpeed = -glm::dot(pointVelocity, up);
    // At default settings and compression 0.17 the target is 0.15, so the spring adds 35000 x 0.02
    // = 700 N to the static share. The floor at zero stops a fast rebound from pulling the chassis
    // down.
    const float load = std::max(0.0f, sprungMass * gravity +
                                          suspensionSpring.spring *
                                              (compression - suspensionSpring.targetPosition * suspensionDistance) +
                                          suspensionSpring.damper * compressionSpeed);

    const Vec3 n = ground->normal;
    const Vec3 steered = q * math::angleAxis(steerAngle, Vec3(0, 1, 0)) * Vec3(0, 0, 1);
    Vec3 forward = math::normalize(steered - n * glm::dot(steered, n));
    // A steered direction lying along the normal leaves nothing to project, so forward comes from
    // the object's right axis instead.
    if (math::sqrMagnitude(forward) == 0) forward = math::normalize(glm::cross(q * Vec3(1, 0, 0), n));
    const Vec3 side = math::normalize(glm::cross(n, forward));
    const float vx = glm::dot(pointVelocity, forward);
    const float vy = glm::dot(pointVelocity, side);
    const float slipSpeed = std::max(std::fabs(vx), kMinSlipSpeed);

    // The wheel's share of the chassis as a push at the contact point meets it (turning included): a step's
    // friction never does more than stop that share sliding, or the chassis would rock against its tyres.
    const float share = body->mass() > 0 ? sprungMass / body->mass() : 0.0f;
    const Vec3 at = ground->point + up * forceAppPointDistance;
    const float massAlong = share * body->effectiveMass(at, forward);
    const float massAcross = share * body->effectiveMass(at, side);

    // Forward: as much grip as the curve gives, but no more than matches the rim to the ground this step.
    const float rimSlip = omega_ * radius - vx;
    const float grip = forwardFriction.evaluate(rimSlip / slipSpeed) * load;
    float fx = 0;
    float forwardSlip = rimSlip / slipSpeed;
    // Held only if the most the ground can twist the wheel with stays within the brake torque.
    // Otherwise the branch below lets the ground turn it.
    if (braked && grip * radius <= brakeTorque) {
      // A held wheel: the brake takes the ground's reaction.
      fx = -std::copysign(std::min(grip, massAlong * std::fabs(vx) / dt), vx);
      if (vx == 0) fx = 0;
    } else if (rimSlip != 0) {
      // The force whose torque changes rim speed by exactly rimSlip in one step. For 0.1 m/s,
      // inertia 2.5, radius 0.5 and dt 0.02 it is 0.25 / 0.005 = 50 N.
      const float match = std::fabs(rimSlip) * I / (radius * radius * dt);
      if (match <= grip) {
        // The tyre holds: it carries this force at the slip the curve gives for it.
        fx = std::copysign(match, rimSlip);
        forwardSlip = std::copysign(forwardFriction.slipFor(load > 0 ? match / load : 0), rimSlip);
      } else {
        fx = std::copysign(grip, rimSlip);
      }
      // The reaction to the force on the chassis: driving it forward slows the rim. A held wheel
      // skips this and stays at zero spin.
      omega_ -= fx * radius * dt / I;
    }

    const float sidewaysSlip = vy / slipSpeed;
    // Sideways there is no spin to absorb the slip, so the cap comes from mass: 300 kg sliding at
    // 0.1 m/s with dt 0.02 allows at most 1500 N.
    float fy = -std::copysign(std::min(sidewaysFriction.evaluate(sidewaysSlip) * load, massAcross * std::fabs(vy) / dt), vy);
    if (vy == 0) fy = 0;

    body->addForceAtPosition(up * load, ground->point);
    // Friction acts at the raised point that effectiveMass was measured at; using another point
    // would invalidate the caps above.
    body->addForceAtPosition(forward * fx + side * fy, at);

    hit_.point = ground->point;
    hit_.normal = n;
    hit_.collider = ground->collider;
    hit_.force = load;
    hit_.forwardDir = forward;
    hit_.sidewaysDir = side;
    hit_.forwardSlip = forwardSlip;
    hit_.sidewaysSlip = sidewaysSlip;
  }

  // Uses the spin left after the ground's reaction, and wraps so the angle keeps its precision
  // over long drives.
  spinAngle_ = math::repeat(spinAngle_ + omega_ * kRadToDeg * dt, 360.0f);
}

void WheelSpring::describe(Binder<WheelSpring>& b) {
  b.field("spring", &WheelSpring::spring)
      .field("damper", &WheelSpring::damper)
      .field("targetPosition", &WheelSpring::targetPosition);
}

void WheelFriction::describe(Binder<WheelFriction>& b) {
  b.field("extremumSlip", &WheelFriction::extremumSlip)
      .field("extremumValue", &WheelFriction::extremumValue)
      .field("asymptoteSlip", &WheelFriction::asymptoteSlip)
      .field("asymptoteValue", &WheelFriction::asymptoteValue)
      .field("stiffness", &WheelFriction::stiffness);
}

// Spin, extension and contact state are left unbound, so they are not content fields.
void SuspensionWheel::describe(Binder<SuspensionWheel>& b) {
  using W = SuspensionWheel;
  b.base<Component>()
      .field("radius", &W::radius)
      .field("mass", &W::mass)
      .field("suspensionDistance", &W::suspensionDistance)
      .field("forceAppPointDistance", &W::forceAppPointDistance)
      .field("center", &W::center)
      .field("suspensionSpring", &W::suspensionSpring)
      .field("forwardFriction", &W::forwardFriction)
      .field("sidewaysFriction", &W::sidewaysFriction)
      .field("motorTorque", &W::motorTorque)
      .field("brakeTorque", &W::brakeTorque)
      .field("steerAngle", &W::steerAngle)
      .field("dampingRate", &W::dampingRate);
}

}  // namespace eng
