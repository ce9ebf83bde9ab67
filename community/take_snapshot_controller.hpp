#pragma once
// TakeSnapshotController: the free-flying camera with which the player frames a shared map's thumbnail.
// It flies the strategy camera (set in content) while it is enabled: the look pad turns it, the keyboard's
// movement axes or, while they rest, the touch joystick move it, faster the longer the player keeps moving.
// It runs on unscaled time, so it flies on a paused scene too. The far clipping distance opens to 2000 while
// framing; ResetCamPosition puts the camera back where framing began and closes it to 500.
//
// The pitch starts from the camera's local Euler x as the engine reads it back, in [0, 360): a camera that
// looks slightly up (x near 360) is held at +85 on its first turn.
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Camera;
class Transform;
}  // namespace eng

namespace game {

class TakeSnapshotController : public eng::Component {
 public:
  static constexpr float kStillInput = 0.02f;  // input within ±this on both axes counts as none
  static constexpr float kRestSpeed = 0.6f;
  static constexpr float kTopSpeed = 16;       // no growth from here on
  static constexpr float kSpeedGain = 6;       // per unscaled second of movement
  static constexpr float kTurn = 4;            // degrees per unit of look input
  static constexpr float kPitchLimit = 85;
  static constexpr float kFramingFarClip = 2000;
  static constexpr float kStrategyFarClip = 500;

  eng::Ref<eng::Object> _CameraTransform;  // the camera flown; nothing moves while it is unset
  eng::Vec3 _CamStartingPosition{0, 0, 0};
  eng::Quat _CamStartingRotation{1, 0, 0, 0};
  float _Speed = 0.4f;
  float _Yaw = 0;
  float _Pitch = 0;
  eng::Ref<eng::Camera> _RtsCamera;  // the camera on _CameraTransform when unset

  void onEnable() override;
  void onFrame() override;

  // Both already scaled by the speed of the frame before.
  virtual void PlayerMovement(float horizontal, float vertical);
  virtual void PlayerRotation(float horizontal, float vertical);
  void ResetCamPosition();

  static void describe(eng::Binder<TakeSnapshotController>& b);

 private:
  eng::Transform* camera() const;
};

}  // namespace game
