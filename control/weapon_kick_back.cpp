/*
 * Combines two motions of the weapon: the kick moves its local position and the sway sets its
 * rotation. Kickback displaces the weapon at once, and WeaponKickBack::onLateStep first calls
 * FpsGunMovement::Tick and then eases the position back. Tick compares the camera's rotation with
 * the one stored by the previous tick, so both onStart methods must record their starting values
 * first.
 */
#include "control/weapon_kick_back.hpp"

#include "engine/content/binder.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/time.hpp"

namespace game {

namespace {

// An angle in degrees brought into (-180, 180].
float signedDegrees(float a) {
  // For example, 350 becomes -10 and -30 becomes 330, then -30, while 180 stays 180.
  a = eng::math::repeat(a, 360.0f);
  return a > 180.0f ? a - 360.0f : a;
}

float towards(float current, float target, float t) { return current + (target - current) * t; }

}  // namespace

void WeaponKickBack::onStart() {
  _Startposition = transform().localPosition();
  _FpsGunMovement = getComponent<FpsGunMovement>();
}

void WeaponKickBack::Kickback(bool IsAiming) {
  const float up = IsAiming ? _AimingVertkickback : _Vertkickback;
  const float back = IsAiming ? _AimingKickback : _Kickback;
  // The offset adds to the present position, so quick shots build up before the return catches up.
  transform().translate(eng::Vec3(0, up, back), eng::Space::Self);
}

void WeaponKickBack::onLateStep() {
  if (FpsGunMovement* sway = _FpsGunMovement.get()) sway->Tick();
  eng::Transform& t = transform();
  // At speed 5 a 0.02 s frame takes back a tenth of the remaining offset; the clamp stops a long
  // frame at the rest position.
  t.setLocalPosition(eng::math::lerp(t.localPosition(), _Startposition,
                                     eng::math::clamp01(_ReturningSpeed * eng::Time::deltaTime())));
}

void WeaponKickBack::describe(eng::Binder<WeaponKickBack>& b) {
  using W = WeaponKickBack;
  b.base<eng::Component>()
      .field("_Kickback", &W::_Kickback)
      .field("_Vertkickback", &W::_Vertkickback)
      .field("_Startposition", &W::_Startposition)
      .field("_ReturningSpeed", &W::_ReturningSpeed)
      .field("_AimingKickback", &W::_AimingKickback)
      .field("_AimingVertkickback", &W::_AimingVertkickback)
      .field("_FpsGunMovement", &W::_FpsGunMovement)
      .method("Kickback", &W::Kickback);
}

void FpsGunMovement::onStart() {
  _LocalRot = transform().localRotation();
  _CurrentRot = transform().rotation();
  if (const eng::Camera* camera = _Camera.get()) _prevCamRot = camera->transform().rotation();
}

void FpsGunMovement::Tick() {
  const eng::Camera* camera = _Camera.get();
  if (!camera) return;
  const float dt = eng::Time::deltaTime();
  const eng::Quat camRot = camera->transform().rotation();
  // The camera's turn since the last tick, expressed in the camera's own earlier frame.
  const eng::Vec3 turn = eng::math::eulerAngles(glm::inverse(_prevCamRot) * camRot);
  // Signed angles keep a small turn the other way small; read as 359, a turn of -1 would hit the
  // cap on the wrong side.
  const eng::Vec3 delta(signedDegrees(turn.x), signedDegrees(turn.y), signedDegrees(turn.z));

  const float t = eng::math::clamp01(dt * swaySmooth);
  auto capped = [this](float v) { return eng::math::clamp(v, -maxSwayAngle, maxSwayAngle); };
  // Yaw sways against the turn, and roll takes half of it before its own cap. A yaw of 4 degrees
  // at multiplier 1.5 gives -6, capped to -5, and a roll of -3.
  const float m = -swayMultiplier * delta.y;
  swayRotation.x = towards(swayRotation.x, capped(swayMultiplier * delta.x), t);
  swayRotation.y = towards(swayRotation.y, capped(m), t);
  swayRotation.z = towards(swayRotation.z, capped(m * 0.5f), t);

  // Applied from right to left: the sway, then the weapon's rest rotation, then the camera's
  // rotation.
  const eng::Quat target = camRot * _LocalRot * eng::math::euler(swayRotation);
  _CurrentRot = eng::math::qlerp(_CurrentRot, target, eng::math::clamp01(_Speed * 0.02f));
  transform().setRotation(eng::math::qlerp(transform().rotation(), _CurrentRot, eng::math::clamp01(dt * 5)));
  // Stored last, so the next tick measures only the new turn.
  _prevCamRot = camRot;
}

void FpsGunMovement::describe(eng::Binder<FpsGunMovement>& b) {
  using G = FpsGunMovement;
  b.base<eng::Component>()
      .field("_Camera", &G::_Camera)
      .field("_Speed", &G::_Speed)
      .field("swayMultiplier", &G::swayMultiplier)
      .field("maxSwayAngle", &G::maxSwayAngle)
      .field("swaySmooth", &G::swaySmooth)
      .field("swayRotation", &G::swayRotation);
}

}  // namespace game
