/*
 * Small independent components that write their own object's transform each frame. The spins and
 * the easing scale with frame time, the pulse is computed from the clock, and the last two read
 * another object: a condition object or the strategy camera. They share no state, and a missing
 * reference leaves the transform as it is.
 */
#include "core/simple_motions.hpp"

#include <cmath>

#include "control/camera_controls.hpp"
#include "core/game_controller.hpp"
#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/time.hpp"

namespace game {

// --- RandomRotation --------------------------------------------------------------------------------------

void RandomRotation::onStart() {
  eng::Random& random = eng::Random::shared();
  // Each axis gets its own draw, both ends included, so equal limits fix the rate. The draw
  // replaces any value the content gave _RealRotation.
  for (int axis = 0; axis < 3; ++axis) _RealRotation[axis] = random.rangeClosed(_RotationMin[axis], _RotationMax[axis]);
}

// The rate is per second: 90 degrees over a 0.02 s frame turns the object by 1.8 degrees.
void RandomRotation::onFrame() { transform().rotate(_RealRotation * eng::Time::deltaTime(), eng::Space::Self); }

void RandomRotation::describe(eng::Binder<RandomRotation>& b) {
  b.base<eng::Component>()
      .field("_RotationMin", &RandomRotation::_RotationMin)
      .field("_RotationMax", &RandomRotation::_RotationMax)
      .field("_RealRotation", &RandomRotation::_RealRotation);
}

// --- RotateObject ----------------------------------------------------------------------------------------

void RotateObject::onFrame() {
  const float dt = _UnscaledTime ? eng::Time::unscaledDeltaTime() : eng::Time::deltaTime();
  transform().rotate(_RotateAngles * dt, eng::Space::Self);
}

void RotateObject::describe(eng::Binder<RotateObject>& b) {
  b.base<eng::Component>()
      .field("_RotateAngles", &RotateObject::_RotateAngles)
      .field("_UnscaledTime", &RotateObject::_UnscaledTime);
}

// --- PulsingScale ----------------------------------------------------------------------------------------

void PulsingScale::onStart() { _StartScale = transform().localScale(); }

void PulsingScale::onFrame() {
  const float t = eng::Time::time();
  // Computed from the starting scale, not the current one, so errors do not add up. With the
  // defaults the factor swings between 0.85 and 1.15 about every 1.26 seconds (2 pi / 5). The
  // phase comes from the game clock, so objects with equal speeds pulse together.
  transform().setLocalScale(_StartScale * (1 + _PulseAmount * std::sin(t * _PulseSpeed)));
}

void PulsingScale::describe(eng::Binder<PulsingScale>& b) {
  b.base<eng::Component>()
      .field("_PulseSpeed", &PulsingScale::_PulseSpeed)
      .field("_PulseAmount", &PulsingScale::_PulseAmount)
      .field("_StartScale", &PulsingScale::_StartScale);
}

// --- RepositionByActiveObject ----------------------------------------------------------------------------

void RepositionByActiveObject::onFrame() {
  const eng::Object* condition = _ConditionObject.get();
  if (!condition) return;
  // activeInHierarchy also counts the parents: a condition object under an inactive parent selects
  // the inactive position. The position is rewritten each frame, so other changes to it do not
  // last.
  transform().setLocalPosition(condition->activeInHierarchy() ? _LocalPositionIfObjectActive
                                                              : _LocalPositionIfObjectInactive);
}

void RepositionByActiveObject::describe(eng::Binder<RepositionByActiveObject>& b) {
  using R = RepositionByActiveObject;
  b.base<eng::Component>()
      .field("_LocalPositionIfObjectInactive", &R::_LocalPositionIfObjectInactive)
      .field("_LocalPositionIfObjectActive", &R::_LocalPositionIfObjectActive)
      .field("_ConditionObject", &R::_ConditionObject);
}

// --- SlerpToOrigin ---------------------------------------------------------------------------------------

void SlerpToOrigin::onFrame() {
  // The factor is clamped to 1 by the slerp, so a long frame lands on the offset instead of overshooting.
  eng::Transform& t = transform();
  // Each frame covers a share of the remaining way: 0.02 s gives 5 * 0.02 = 0.1, a tenth. The
  // motion therefore slows as it nears _Offset, and frames of 0.2 s or more arrive at once.
  t.setLocalPosition(eng::math::slerp(t.localPosition(), _Offset, kRate * eng::Time::deltaTime()));
}

void SlerpToOrigin::describe(eng::Binder<SlerpToOrigin>& b) {
  b.base<eng::Component>().field("_Offset", &SlerpToOrigin::_Offset);
}

// --- RotateToCam -----------------------------------------------------------------------------------------

void RotateToCam::onEnable() {
  // If there is no hub or no camera yet, cam keeps its earlier value, which the content may have
  // set.
  if (const GameController* hub = GameController::_I.get())
    if (const game::CameraControls* camera = hub->CameraControls()) cam = &camera->object();
  face();
}

void RotateToCam::onFrame() {
  if (!_RotateOnlyToCameraForward) face();
}

void RotateToCam::face() {
  const eng::Object* camera = cam.get();
  if (!camera) return;
  eng::Transform& t = transform();
  eng::Vec3 direction = _RotateOnlyToCameraForward ? camera->transform().forward()
                                                   : camera->transform().position() - t.position();
  // Dropping the height keeps the object upright. With the camera at (0, 10, 5) and the object at
  // the origin, the direction (0, 10, 5) becomes (0, 0, 5), a level heading along z.
  direction.y = 0;
  // Straight above or below the camera there is no ground-plane heading to take; keep the last one.
  if (eng::math::sqrMagnitude(direction) < eng::math::kEpsilon * eng::math::kEpsilon) return;
  t.setForward(direction);
}

void RotateToCam::describe(eng::Binder<RotateToCam>& b) {
  b.base<eng::Component>()
      .field("cam", &RotateToCam::cam)
      .field("_RotateOnlyToCameraForward", &RotateToCam::_RotateOnlyToCameraForward);
}

}  // namespace game
