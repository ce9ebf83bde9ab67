/*
 * Keeps a camera on an orbit behind a moving target. onStart detaches it and sets the smoothed
 * values to their goals; each late step then turns yaw and pitch by input or, after a pause,
 * toward the direction of travel, smooths the pivot and distance, pulls the camera in front of
 * obstacles, and aims it at a separately smoothed look point. The order matters: the obstacle cast
 * starts from the new pivot, and the aim is taken from the final position.
 */
#include "control/orbit_chase_camera.hpp"

#include <cmath>

#include "core/saved_values.hpp"
#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/time.hpp"

namespace game {

namespace {
constexpr float kMsToKmh = 3.6f;
constexpr float kRadToDeg = 57.2957795f;
constexpr float kRestPitch = 15;
constexpr float kPitchAlignSmoothTime = 0.35f;

// Heading in degrees of a direction's horizontal part.
float heading(const eng::Vec3& v) { return std::atan2(v.x, v.z) * kRadToDeg; }
// Squared length on the ground plane, used to reject nearly vertical directions, which have no
// reliable heading.
float horizontalSqr(const eng::Vec3& v) { return v.x * v.x + v.z * v.z; }
}  // namespace

// A target without a rigid body reads as standing still.
eng::Vec3 OrbitChaseCamera::TargetVelocity() const {
  const eng::RigidBody* body = body_.get();
  return body ? body->velocity() : eng::Vec3(0, 0, 0);
}

eng::Vec3 OrbitChaseCamera::PivotTarget() const {
  const eng::Transform& t = target->transform();
  // The offset is in the target's own axes, so the pivot swings round with it as it turns.
  return t.position() + t.rotation() * pivotOffset;
}

eng::Vec3 OrbitChaseCamera::LookPointTarget() const {
  const eng::Object* look = lookAtTarget ? lookAtTarget.get() : target.get();
  // Only the part of the velocity along the target's forward counts: 10 m/s straight ahead gives
  // 36 km/h, sideways gives 0, and backing up gives a negative value.
  const float forwardKmh = glm::dot(TargetVelocity(), target->transform().forward()) * kMsToKmh;
  const float ahead =
      forwardKmh > forwardOnlyThresholdKmh ? eng::math::clamp01(lookAheadBySpeedKmh.evaluate(std::fabs(forwardKmh))) : 0.0f;
  // The curve gives a share from 0 to 1 of forwardLookMax: a share of 0.5 with a maximum of 4 puts
  // the point 2 units ahead, along the look object's own forward.
  return look->transform().position() + look->transform().forward() * (ahead * forwardLookMax);
}

void OrbitChaseCamera::onStart() {
  // As a child, the camera would be carried along by its parent on top of the smoothing below.
  transform().detach();
  if (!target) {
    eng::log::error("[OrbitChaseCamera] Chybí target!");
    setEnabled(false);
    return;
  }
  if (!lookAtTarget) {
    eng::log::warn("[OrbitChaseCamera] Chybí lookAtTarget – použiji target.");
    lookAtTarget = target;
  }
  // Must come before LookPointTarget below, which reads the speed through body_.
  body_ = target->getComponent<eng::RigidBody>();
  const eng::Vec3 forward = target->transform().forward();
  // A target facing straight up or down leaves yaw at its set value. A forward of (1, 0, 0) gives
  // 90 degrees.
  if (horizontalSqr(forward) > 0.001f) yaw = heading(forward);
  pitch = eng::math::clamp(kRestPitch, pitchMin, pitchMax);
  distCurrent = eng::math::clamp(distance, minDistance, maxDistance);
  // Starting on the goals keeps the camera from gliding in from elsewhere on the first frames.
  pivotCurrent = PivotTarget();
  lookPointCurrent = LookPointTarget();
  // Counts the start as input, so automatic alignment waits its full delay.
  lastInputTime = eng::Time::time();
  if (SavedValues::_QualityLevel > 3)
    if (eng::Camera* camera = getComponent<eng::Camera>()) camera->farClip = 2000;
}

void OrbitChaseCamera::onLateStep() {
  // The target can disappear after the start; the camera then stays where it is.
  if (!target) return;
  const float dt = eng::Time::deltaTime();
  const float now = eng::Time::time();

  float yawInput = 0, pitchInput = 0;
  // With this off both inputs stay zero, so only the idle alignment turns the camera.
  if (useLegacyInput) {
    const eng::Input& in = eng::Input::get();
    const eng::Vec2 pad = in.virtualAxis("Touchpad");
    const float s = SavedValues::_LookSensitivity * 5;
    yawInput = pad.x * s;
    pitchInput = -pad.y * s;
    const float scroll = in.axis("Mouse ScrollWheel");
    // A positive scroll brings the camera nearer: 0.1 at a zoomSpeed of 10 takes 1 off distance,
    // within the limits.
    if (std::fabs(scroll) > 0.0001f) distance = eng::math::clamp(distance - scroll * zoomSpeed, minDistance, maxDistance);
  }

  if (std::fabs(yawInput) + std::fabs(pitchInput) > 0.0001f) {
    yaw += yawInput;
    pitch = eng::math::clamp(pitch + pitchInput, pitchMin, pitchMax);
    // Any look input restarts the idle delay.
    lastInputTime = now;
  } else if (now - lastInputTime >= idleAlignDelay &&
             eng::math::magnitude(TargetVelocity()) * kMsToKmh >= minAlignSpeedKmh) {
    // Uses the velocity and not the facing, so when the target backs up the camera swings round to
    // look the way it moves. If the motion is nearly vertical the facing is used instead, and if
    // that is vertical too, yaw stays.
    eng::Vec3 travel = TargetVelocity();
    if (horizontalSqr(travel) < 0.001f) travel = target->transform().forward();
    if (horizontalSqr(travel) > 0.0001f)
      yaw = eng::math::smoothDampAngle(yaw, heading(travel), yawVelocity_, alignYawSmoothTime, dt);
    if (autoAlignPitchOnIdle)
      pitch = eng::math::clamp(eng::math::smoothDamp(pitch, kRestPitch, pitchVelocity_, kPitchAlignSmoothTime, dt),
                               pitchMin, pitchMax);
  }

  pivotCurrent = eng::math::smoothDamp(pivotCurrent, PivotTarget(), pivotVelocity, followSmoothTime, dt);
  // Clamped here as well because distance is a bound field and may be set outside its limits.
  distCurrent = eng::math::smoothDamp(distCurrent, eng::math::clamp(distance, minDistance, maxDistance), distVelocity,
                                      zoomSmoothTime, dt);

  const eng::Quat orbit = eng::math::euler(pitch, yaw, 0);
  // With pitch and yaw at 0 this is (0, 0, -1), so a distance of 10 puts the camera 10 units
  // behind the pivot along z.
  const eng::Vec3 back = -(orbit * eng::Vec3(0, 0, 1));
  eng::Vec3 position = pivotCurrent + back * distCurrent;
  // The cast reaches collisionBuffer past the camera, so it draws in before touching. With
  // distance 8 and buffer 0.2, a hit at 5 places it at 4.8, but never nearer than minDistance.
  // distCurrent is left alone, so the camera returns at once when the way is clear.
  if (auto hit = eng::physics().sphereCast(pivotCurrent, collisionRadius, back, distCurrent + collisionBuffer,
                                           collisionMask, eng::QueryTriggers::Ignore))
    position = pivotCurrent + back * std::max(minDistance, hit->distance - collisionBuffer);

  lookPointCurrent = eng::math::smoothDamp(lookPointCurrent, LookPointTarget(), lookPointVelocity, lookPointSmoothTime, dt);

  const eng::Vec3 toLook = lookPointCurrent - position;
  // A look point within 0.01 of the camera gives no usable direction, so the orbit's rotation is
  // used. The fixed up vector keeps the horizon level.
  const eng::Quat rotation =
      eng::math::magnitude(toLook) < 0.01f ? orbit : eng::math::lookRotation(toLook, eng::Vec3(0, 1, 0));
  transform().setPose(position, rotation);
}

void OrbitChaseCamera::describe(eng::Binder<OrbitChaseCamera>& b) {
  using O = OrbitChaseCamera;
  // The running values such as yaw and distCurrent are bound too, but the damping velocities and
  // body_ are not; onStart looks body_ up again.
  b.base<eng::Component>()
      .field("target", &O::target)
      .field("pivotOffset", &O::pivotOffset)
      .field("lookAtTarget", &O::lookAtTarget)
      .field("forwardLookMax", &O::forwardLookMax)
      .field("lookAheadBySpeedKmh", &O::lookAheadBySpeedKmh)
      .field("lookPointSmoothTime", &O::lookPointSmoothTime)
      .field("forwardOnlyThresholdKmh", &O::forwardOnlyThresholdKmh)
      .field("distance", &O::distance)
      .field("minDistance", &O::minDistance)
      .field("maxDistance", &O::maxDistance)
      .field("pitchMin", &O::pitchMin)
      .field("pitchMax", &O::pitchMax)
      .field("zoomSpeed", &O::zoomSpeed)
      .field("zoomSmoothTime", &O::zoomSmoothTime)
      .field("followSmoothTime", &O::followSmoothTime)
      .field("idleAlignDelay", &O::idleAlignDelay)
      .field("minAlignSpeedKmh", &O::minAlignSpeedKmh)
      .field("alignYawSmoothTime", &O::alignYawSmoothTime)
      .field("autoAlignPitchOnIdle", &O::autoAlignPitchOnIdle)
      .field("collisionMask", &O::collisionMask)
      .field("collisionRadius", &O::collisionRadius)
      .field("collisionBuffer", &O::collisionBuffer)
      .field("useLegacyInput", &O::useLegacyInput)
      .field("yaw", &O::yaw)
      .field("pitch", &O::pitch)
      .field("distCurrent", &O::distCurrent)
      .field("pivotCurrent", &O::pivotCurrent)
      .field("lookPointCurrent", &O::lookPointCurrent)
      .field("lastInputTime", &O::lastInputTime);
}

}  // namespace game
