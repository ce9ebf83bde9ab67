#pragma once
// FreeviewCamera: a free-look camera flown with the movement axes (or the touch joystick) and turned with
// the look pad. Its speed builds up while the player keeps moving and drops back when the input stops.
// ResetCamPosition (a button) puts the camera back where it was when the view was switched on.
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

class FreeviewCamera : public eng::Component {
 public:
  eng::Ref<eng::Object> _CameraTransform;  // the camera flown; this object when unset
  eng::Vec3 _CamStartingPosition{0, 0, 0};
  eng::Quat _CamStartingRotation{1, 0, 0, 0};
  float _Speed = 0.4f;
  float _Yaw = 0;
  float _Pitch = 0;
  eng::Ref<eng::Object> _Joystick;  // the on-screen joystick (its axis is read by name)
  eng::Ref<eng::Camera> _RtsCamera;  // the camera on _CameraTransform when unset
  bool _CameraIsControllable = true;

  void onEnable() override;
  void onFrame() override;

  virtual void PlayerMovement(float horizontal, float vertical);
  virtual void PlayerRotation(float horizontal, float vertical);
  void ResetCamPosition();

  static void describe(eng::Binder<FreeviewCamera>& b);

 private:
  eng::Transform& cameraTransform() const;
};

}  // namespace game
