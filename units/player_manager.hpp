#pragma once
// PlayerManager: a free walker for keyboard and mouse. W, A, S and D walk along the object's heading (the
// last input fades out when they are let go), gravity pulls all the while, the mouse pitches the camera
// among its children and turns the object about the vertical. The cursor is locked and hidden while it
// runs.
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Camera;
class CharacterController;
}  // namespace eng

namespace game {

class PlayerManager : public eng::Component {
 public:
  float playerSpeed = 7;
  float momentumDamping = 5;
  float lookSpeed = 2;
  float rotationX = 0;  // the camera's pitch, degrees
  eng::Ref<eng::Camera> _camera;
  eng::Ref<eng::CharacterController> myCC;
  eng::Vec3 inputVector{0, 0, 0};
  eng::Vec3 movementVector{0, 0, 0};
  float myGravity = -10;

  void onStart() override;
  void onFrame() override;

  static void describe(eng::Binder<PlayerManager>& b);
};

}  // namespace game
