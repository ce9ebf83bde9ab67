/*
 * Flies and turns a camera from player input. Enabling stores the current pose for
 * ResetCamPosition and takes the yaw and pitch from it; after that each frame turns first and
 * moves second, so a step follows the new heading. _Speed is shared between frames: it scales the
 * input and is then raised or dropped by the same movement call.
 */
#include "control/freeview_camera.hpp"

#include <algorithm>
#include <cmath>

#include "control/camera_controls.hpp"
#include "core/game_controller.hpp"
#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/time.hpp"
#include "engine/runtime/transform.hpp"

namespace game {

namespace {
constexpr float kMoving = 0.02f;    // input below this on both axes counts as none
constexpr float kTopSpeed = 16;
constexpr float kRestSpeed = 0.6f;  // what the speed drops back to when the input stops
constexpr float kSpeedGain = 6;     // per second of movement
constexpr float kTurn = 4;          // degrees per unit of look input
constexpr float kPitchLimit = 85;
}  // namespace

eng::Transform& FreeviewCamera::cameraTransform() const {
  eng::Object* camera = _CameraTransform.get();
  return camera ? camera->transform() : transform();
}

void FreeviewCamera::onEnable() {
  _CameraIsControllable = true;
  const eng::Transform& cam = cameraTransform();
  _CamStartingPosition = cam.position();
  _CamStartingRotation = cam.rotation();
  const eng::Vec3 euler = cam.localEulerAngles();
  _Pitch = euler.x;
  _Yaw = euler.y;
  // A camera that is already set is kept; the lookup runs only for an empty reference.
  if (!_RtsCamera) _RtsCamera = cam.object().getComponent<eng::Camera>();
  if (eng::Camera* camera = _RtsCamera.get()) camera->farClip = 2000;
}

void FreeviewCamera::onFrame() {
  // Without a hub or camera controls the flag keeps its last value, which is true after onEnable.
  const GameController* hub = GameController::_I.get();
  if (const CameraControls* strategy = hub ? hub->CameraControls() : nullptr)
    _CameraIsControllable = strategy->_Control;
  const eng::Input& in = eng::Input::get();
  const eng::Vec2 look = in.virtualAxis("Touchpad") * SavedValues::_LookSensitivity;
  PlayerRotation(look.x, look.y);
  // The joystick is read only when both axes are exactly zero, so the axes win over it.
  eng::Vec2 move{in.axisRaw("Horizontal"), in.axisRaw("Vertical")};
  if (move.x == 0 && move.y == 0) move = in.virtualAxis("Joystick");
  PlayerMovement(_Speed * move.x, _Speed * move.y);
}

void FreeviewCamera::PlayerMovement(float horizontal, float vertical) {
  // Unscaled time keeps the camera flying at the same rate when game time is slowed or stopped.
  // The cap of 0.1 s keeps a long frame from throwing it far ahead.
  const float dt = std::min(eng::Time::unscaledDeltaTime(), 0.1f);
  if (std::fabs(horizontal) > kMoving || std::fabs(vertical) > kMoving) {
    if (_Speed < kTopSpeed) _Speed += kSpeedGain * dt;
  } else {
    _Speed = kRestSpeed;
  }
  eng::Transform& cam = cameraTransform();
  // The input already carries a factor of _Speed from onFrame, so distance grows with its square:
  // around speed 4, full input covers about 16 units a second.
  cam.setPosition(cam.position() + cam.forward() * (dt * _Speed * vertical));
  cam.setPosition(cam.position() + cam.right() * (dt * _Speed * horizontal));
}

void FreeviewCamera::PlayerRotation(float horizontal, float vertical) {
  // The flag stops turning only; movement goes on.
  if (!_CameraIsControllable) return;
  _Yaw += kTurn * horizontal;
  // Positive vertical input lowers the pitch: from -80, an input of 2 asks for -88 and is held at
  // -85.
  _Pitch = std::clamp(_Pitch - kTurn * vertical, -kPitchLimit, kPitchLimit);
  cameraTransform().setRotation(eng::math::euler(_Pitch, _Yaw, 0));
}

void FreeviewCamera::ResetCamPosition() {
  eng::Transform& cam = cameraTransform();
  cam.setPosition(_CamStartingPosition);
  cam.setRotation(_CamStartingRotation);
  // Shortens the view to 500; onEnable sets it to 2000 again.
  if (eng::Camera* camera = _RtsCamera.get()) camera->farClip = 500;
}

void FreeviewCamera::describe(eng::Binder<FreeviewCamera>& b) {
  using F = FreeviewCamera;
  b.base<eng::Component>()
      .field("_CameraTransform", &F::_CameraTransform)
      .field("_CamStartingPosition", &F::_CamStartingPosition)
      .field("_CamStartingRotation", &F::_CamStartingRotation)
      .field("_Speed", &F::_Speed)
      .field("_Yaw", &F::_Yaw)
      .field("_Pitch", &F::_Pitch)
      .field("_Joystick", &F::_Joystick)
      .field("_RtsCamera", &F::_RtsCamera)
      .field("_CameraIsControllable", &F::_CameraIsControllable)
      .method("ResetCamPosition", &F::ResetCamPosition);
}

}  // namespace game
