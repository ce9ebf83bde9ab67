/*
 * Turns each frame's keyboard and mouse input into one controller move and two rotations. onStart
 * has to run first, as it finds the controller and the camera; if either is missing, its part is
 * skipped and the rest goes on. inputVector carries over between frames to give the fade-out, and
 * rotationX gathers the pitch.
 */
#include "units/player_manager.hpp"

#include "engine/content/binder.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/time.hpp"

namespace game {

namespace {
constexpr float kPitchLimit = 80;
}  // namespace

void PlayerManager::onStart() {
  myCC = getComponent<eng::CharacterController>();
  _camera = getComponentInChildren<eng::Camera>();
  if (eng::Input* in = eng::Input::current()) {
    in->setCursorLock(eng::CursorLockMode::Locked);
    in->setCursorVisible(false);
  }
}

void PlayerManager::onFrame() {
  const eng::Input& in = eng::Input::get();
  const float dt = eng::Time::deltaTime();
  using eng::Key;
  if (in.key(Key::W) || in.key(Key::A) || in.key(Key::S) || in.key(Key::D)) {
    // Normalised so that a diagonal is no faster than a straight walk: (1, 0, 1) becomes about
    // (0.71, 0, 0.71).
    const eng::Vec3 wish = eng::math::normalize(eng::Vec3(in.axisRaw("Horizontal"), 0, in.axisRaw("Vertical")));
    inputVector = transform().rotation() * wish;
  } else {
    // Takes off a share of what is left: damping 5 and a 0.02 s frame remove 10% of it. The clamp
    // keeps a frame longer than 0.2 s from pushing the vector past zero into reverse.
    inputVector += (eng::Vec3(0, 0, 0) - inputVector) * eng::math::clamp01(momentumDamping * dt);
  }
  // Gravity acts as a steady downward speed, not an acceleration, since nothing adds it up over
  // the frames.
  movementVector = inputVector * playerSpeed + eng::Vec3(0, 1, 0) * myGravity;

  if (eng::CharacterController* body = myCC.get()) body->move(movementVector * dt);

  // The pitch is kept in a field and held within 80 degrees either way, so the view cannot tip
  // over.
  rotationX = eng::math::clamp(rotationX - in.axis("Mouse Y") * lookSpeed, -kPitchLimit, kPitchLimit);
  if (eng::Camera* cam = _camera.get()) cam->transform().setLocalRotation(eng::math::euler(rotationX, 0, 0));
  // The turn goes to the object and the pitch to the camera alone, so looking up or down does not
  // tilt the walking direction.
  transform().rotate(eng::Vec3(0, 1, 0), in.axis("Mouse X") * lookSpeed, eng::Space::World);
}

void PlayerManager::describe(eng::Binder<PlayerManager>& b) {
  using P = PlayerManager;
  b.base<eng::Component>()
      .field("playerSpeed", &P::playerSpeed)
      .field("momentumDamping", &P::momentumDamping)
      .field("lookSpeed", &P::lookSpeed)
      .field("rotationX", &P::rotationX)
      .field("_camera", &P::_camera)
      .field("myCC", &P::myCC)
      .field("inputVector", &P::inputVector)
      .field("movementVector", &P::movementVector)
      .field("myGravity", &P::myGravity);
}

}  // namespace game
