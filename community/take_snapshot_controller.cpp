/*
 * Flies a camera from look and movement input. onEnable records the starting pose and seeds the
 * angles, onFrame turns the camera and then moves it, and ResetCamPosition restores the recorded
 * pose. _Speed carries over between frames, so each frame's movement depends on how long the
 * player has kept moving.
 */
#include "community/take_snapshot_controller.hpp"

#include <algorithm>
#include <cmath>

#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/time.hpp"
#include "engine/runtime/transform.hpp"

namespace game {

eng::Transform* TakeSnapshotController::camera() const {
  eng::Object* o = _CameraTransform.get();
  return o ? &o->transform() : nullptr;
}

void TakeSnapshotController::onEnable() {
  eng::Transform* cam = camera();
  if (!cam) return;
  // Recorded on every enable, so a reset goes back to the latest one.
  _CamStartingPosition = cam->position();
  _CamStartingRotation = cam->rotation();
  const eng::Vec3 euler = cam->localEulerAngles();
  // PlayerRotation writes a whole rotation from _Pitch and _Yaw, so both have to start from the
  // camera's own angles.
  _Pitch = euler.x;
  _Yaw = euler.y;
  if (!_RtsCamera) _RtsCamera = cam->object().getComponent<eng::Camera>();
  if (eng::Camera* c = _RtsCamera.get()) c->farClip = kFramingFarClip;
}

void TakeSnapshotController::onFrame() {
  const eng::Input& in = eng::Input::get();
  const eng::Vec2 look = in.virtualAxis("Touchpad");
  // Turning comes first, so the movement below already follows the new facing.
  PlayerRotation(look.x * SavedValues::_LookSensitivity, look.y * SavedValues::_LookSensitivity);
  const eng::Vec2 stick = in.virtualAxis("Joystick");
  const float keyX = in.axisRaw("Horizontal");
  const float keyY = in.axisRaw("Vertical");
  // Any keyboard input replaces the joystick entirely; the two are not added.
  const eng::Vec2 move = keyX == 0 && keyY == 0 ? stick : eng::Vec2{keyX, keyY};
  PlayerMovement(move.x * _Speed, move.y * _Speed);
}

void TakeSnapshotController::PlayerMovement(float horizontal, float vertical) {
  const float dt = eng::Time::unscaledDeltaTime();
  // The inputs arrive multiplied by _Speed, and so does the threshold's meaning: at rest speed a
  // stick at 0.03 gives 0.018 and counts as still. From 0.6, steady movement reaches 16 after
  // about 2.6 seconds; the last step may overshoot by one frame's gain.
  if (std::fabs(horizontal) <= kStillInput && std::fabs(vertical) <= kStillInput)
    _Speed = kRestSpeed;
  else if (_Speed < kTopSpeed)
    _Speed += kSpeedGain * dt;
  eng::Transform* cam = camera();
  if (!cam) return;
  cam->setPosition(cam->position() + cam->forward() * (_Speed * vertical * dt) +
                   cam->right() * (_Speed * horizontal * dt));
}

void TakeSnapshotController::PlayerRotation(float horizontal, float vertical) {
  _Yaw += kTurn * horizontal;
  // Positive vertical input lowers the pitch: 10 units from 0 give -40 degrees.
  _Pitch = std::clamp(_Pitch - kTurn * vertical, -kPitchLimit, kPitchLimit);
  if (eng::Transform* cam = camera()) cam->setRotation(eng::math::euler(_Pitch, _Yaw, 0));
}

// Leaves _Yaw and _Pitch alone; the next onEnable reads them from the camera again.
void TakeSnapshotController::ResetCamPosition() {
  if (eng::Transform* cam = camera()) {
    cam->setPosition(_CamStartingPosition);
    cam->setRotation(_CamStartingRotation);
  }
  if (eng::Camera* c = _RtsCamera.get()) c->farClip = kStrategyFarClip;
}

void TakeSnapshotController::describe(eng::Binder<TakeSnapshotController>& b) {
  using T = TakeSnapshotController;
  b.base<eng::Component>()
      .field("_CameraTransform", &T::_CameraTransform)
      .field("_CamStartingPosition", &T::_CamStartingPosition)
      .field("_CamStartingRotation", &T::_CamStartingRotation)
      .field("_Speed", &T::_Speed)
      .field("_Yaw", &T::_Yaw)
      .field("_Pitch", &T::_Pitch)
      .field("_RtsCamera", &T::_RtsCamera)
      .method("ResetCamPosition", &T::ResetCamPosition);
}

}  // namespace game
