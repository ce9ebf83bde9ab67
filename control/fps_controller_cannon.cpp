/*
 * Steers, rolls and fires a cannon taken over by the player. The frame step turns the fire and
 * look input into a shot and a turn, while pushing is done in steps of the fixed time step. A shot
 * is settled at once by a ray: damage is dealt there and then, the struck node is kept in
 * _TargetTransform and _FpsCannonBallStrike is raised. The ball's flight is separate from the
 * damage; it steers by _TargetTransform, and putting the ball back clears both the target and the
 * flag. _IsLoaded spaces the shots.
 */
#include "control/fps_controller_cannon.hpp"

#include <cmath>

#include "core/game_controller.hpp"
#include "core/saved_values.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "frontend/audio_manager.hpp"
#include "units/soldier_ww1.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace game {

namespace {

GameController* hub() { return GameController::_I.get(); }

// Without a game controller the battle counts as still running.
bool gameEnded() {
  const GameController* h = hub();
  return h && h->_GameEnded;
}

void spin(const eng::Ref<eng::Object>& wheel, float degrees) {
  if (eng::Object* w = wheel.get()) w->transform().rotate(eng::Vec3(1, 0, 0), degrees, eng::Space::Self);
}

// Climbs from the node through its parents, comparing object identity. The root itself counts as
// part of the root.
bool isPartOf(const eng::Object& node, const eng::Object& root) {
  for (const eng::Transform* t = &node.transform(); t; t = t->parent())
    if (&t->object() == &root) return true;
  return false;
}

}  // namespace

// The grenade key is read before the check for the battle's end, so it still gets through
// afterwards; firing and looking do not.
void FpsController_Cannon::onFrame() {
  const eng::Input& in = eng::Input::get();
  if (in.keyDown(eng::Key::G)) PressThrowGrenade();
  if (gameEnded()) return;
  if (in.virtualButton("fireBtn") || in.keyDown(eng::Key::Space)) PlayerFiring();
  const eng::Camera* camera = MainCamera();
  // Looking slows down in step with the zoom: a view narrowed to half of kFieldOfView gives 0.5,
  // so the same swipe turns half as far. Without a camera the factor is 1.
  const float zoom = camera ? camera->fieldOfView / kFieldOfView : 1.0f;
  const eng::Vec2 look = in.virtualAxis("Touchpad") * (SavedValues::_LookSensitivity * zoom);
  PlayerRotation(look.x, look.y);
}

// Yaw turns the whole body, while pitch goes to the camera and the barrel alone, so the carriage
// stays level when aiming up or down.
void FpsController_Cannon::PlayerRotation(float horizontal, float vertical) {
  if (gameEnded()) return;
  const float dt = eng::Time::deltaTime();
  if (eng::Object* node = myTransform.get())
    node->transform().rotate(eng::Vec3(0, 1, 0), horizontal * kTurnDegreesPerSecond * dt, eng::Space::Self);
  // The pitch is accumulated in a field and clamped there to 25 degrees either way. Input beyond
  // the limit is not stored up, so reversing the look answers at once.
  rotation = eng::math::clamp(rotation + vertical * kLookDegreesPerUnit, -kCannonPitchLimit, kCannonPitchLimit);
  if (eng::Object* view = cameraTransform.get()) {
    eng::Transform& t = view->transform();
    t.setLocalEulerAngles(eng::Vec3(-rotation, t.localEulerAngles().y, 0));
  }
  if (eng::Object* barrel = _CannonLaunch.get()) {
    eng::Transform& t = barrel->transform();
    const eng::Vec3 at = t.localEulerAngles();
    t.setLocalEulerAngles(eng::Vec3(-rotation, at.y, at.z));
  }
  // Opposite signs make the wheels run against each other, as in a turn on the spot. An input of
  // 0.1 over 0.02 s gives 0.1 * 680 * 0.02 = 1.36 degrees per wheel.
  spin(_LeftWheel, horizontal * kWheelTurnDegrees * dt);
  spin(_RightWheel, -horizontal * kWheelTurnDegrees * dt);
}

void FpsController_Cannon::PlayerMovement(float horizontal, float vertical) {
  const float dt = eng::Time::fixedDeltaTime();
  spin(_LeftWheel, vertical * kWheelRollDegrees * dt);
  spin(_RightWheel, vertical * kWheelRollDegrees * dt);

  // Either axis past the threshold starts the wheel sound, although only the vertical one moves
  // the body.
  const bool moving = std::abs(horizontal) > kMovingThreshold || std::abs(vertical) > kMovingThreshold;
  if (moving) {
    // The reference doubles as the mark that the sound exists, so one object is made per stretch
    // of movement rather than one per step.
    if (!_ActualAudioSource) {
      const GameController* h = hub();
      if (const AudioManager* audio = h ? h->_AudioManager.get() : nullptr)
        if (eng::Object* wheels = AudioManager::CreateSoundAt(audio->_CannonWheels, transform())) {
          wheels->transform().setParent(&transform());
          _ActualAudioSource = wheels->getComponent<eng::AudioSource>();
          // A template without a sound would be made again every step.
          if (!_ActualAudioSource) eng::destroy(wheels);
        }
    }
  } else if (eng::AudioSource* wheels = _ActualAudioSource.get()) {
    // The whole object made for the sound goes, not just its audio source. Clearing the reference
    // lets the next push create a new one.
    eng::destroy(&wheels->object());
    _ActualAudioSource = nullptr;
  }

  float verticalSpeed = kFallSpeed;
  // The jump request is used up by a single step, even when the body is missing and the method
  // returns below.
  if (jump) {
    verticalSpeed = kJumpSpeed;
    jump = false;
  }
  eng::CharacterController* body = controller.get();
  const eng::Object* node = myTransform.get();
  if (!body || !node) return;
  // A cannon rolls only where its wheels point: the turn input does not shift it.
  const eng::Vec3 forward = node->transform().forward();
  // The forward's y part is left out, so a tilted body gains no height from being pushed; height
  // comes from verticalSpeed alone.
  eng::Vec3 displacement(forward.x * vertical, verticalSpeed, forward.z * vertical);
  displacement *= dt;
  // Read before move(), so it tells of the contact left by the previous move. The boost scales all
  // three parts of the displacement, the vertical one included.
  const bool grounded = body->isGrounded();
  if (grounded) displacement *= kGroundedBoost;
  body->move(displacement);
  prevGrounded = grounded;
}

void FpsController_Cannon::PlayerFiring() {
  if (!_IsLoaded) return;
  SoldierWW1* record = _Soldier.get();
  if (record) {
    if (eng::ParticleSystem* smoke = record->_ShotParticle.get()) smoke->play();
    if (eng::AudioSource* bang = record->_ShotSoundAudioSource1.get()) bang->play();
  }
  _FpsCannonBallStrike = true;
  // Reloading is asked for 4 s ahead. Until _IsLoaded is true again, the guard at the top drops
  // every further shot.
  schedule("IsLoaded", &FpsController::IsLoaded, kReloadSeconds);
  _IsLoaded = false;

  const eng::Camera* weaponCamera = _WeaponCamera.get();
  const eng::Vec3 origin = weaponCamera ? weaponCamera->transform().position() : transform().position();
  const eng::Vec3 aim = weaponCamera ? weaponCamera->transform().forward() : transform().forward();
  // The ray leaves from inside the cannon's own body, which it passes through.
  for (const eng::RaycastHit& hit :
       eng::physics().raycastAll(origin, aim, _FpsRange, runtime().layers().defaultMask())) {
    if (hit.collider && isPartOf(hit.collider->object(), object())) continue;
    eng::Object* node = hit.node;
    SoldierWW1_Soldier* target = node ? node->getComponent<SoldierWW1_Soldier>() : nullptr;
    // The first hit outside the cannon decides the shot. If it is no soldier, the loop ends
    // without damage, so nobody later in the list is struck.
    if (!target) return;
    // Without a soldier record the hit still counts and sets the target, but with a damage of 0.
    target->TakeDamage(record ? record->_Damage : 0, GlobalEnums::TypeOfDamage::FromFPSCannon);
    _TargetTransform = node;
    if (const GameController* h = hub(); h && h->_BloodParticle)
      eng::instantiate(*h->_BloodParticle, hit.point, eng::math::euler(hit.normal.x, hit.normal.y, hit.normal.z));
    target->_EnemySawFPS = true;
    return;
  }
}

void FpsController_Cannon::BallStrike() {
  eng::Object* ball = _CannonBall.get();
  if (!ball) return;
  const float dt = eng::Time::deltaTime();
  const eng::Object* target = _TargetTransform.get();
  if (!target) {
    if (const eng::Object* barrel = _CannonLaunch.get())
      ball->transform().translate(barrel->transform().forward() * (100 * dt), eng::Space::World);
    schedule("SetBallToStartPosition", &FpsController_Cannon::SetBallToStartPosition, 1.2f);
    return;
  }
  // The goal lies 4 units above the struck node's position and slightly to the side, along the
  // world's axes.
  const eng::Vec3 goal = target->transform().position() + eng::Vec3(0.25f, 4, 0);
  const eng::Vec3 at = ball->transform().position();
  const eng::Vec3 to = goal - at;
  const float distance = eng::math::distance(goal, at);
  const float step = 180 * dt;
  // Landing exactly on the goal when it is within one step avoids overshooting, and also avoids
  // dividing by a zero distance. At 0.02 s a step is 3.6 units: from 10 units away the ball covers
  // 0.36 of the gap, from 3 units it arrives.
  ball->transform().setPosition(distance <= step ? goal : at + to * (step / distance));
  if (eng::math::distance(goal, ball->transform().position()) < 0.2f) SetBallToStartPosition();
}

// The flag and target are cleared even if the ball or barrel is unset, so the next flight does not
// chase an old target.
void FpsController_Cannon::SetBallToStartPosition() {
  _FpsCannonBallStrike = false;
  if (eng::Object* ball = _CannonBall.get())
    if (const eng::Object* barrel = _CannonLaunch.get())
      ball->transform().setPosition(barrel->transform().position() + eng::Vec3(0, 0.0031f, 0.0374f));
  _TargetTransform = nullptr;
}

void FpsController_Cannon::describe(eng::Binder<FpsController_Cannon>& b) {
  using C = FpsController_Cannon;
  // The strings are independent of the C++ identifiers: renaming a member leaves its registered
  // name as it was until the string is changed too.
  b.base<FpsController>()
      .field("_CannonLaunch", &C::_CannonLaunch)
      .field("_LeftWheel", &C::_LeftWheel)
      .field("_RightWheel", &C::_RightWheel)
      .field("_CannonBall", &C::_CannonBall)
      .field("_TargetTransform", &C::_TargetTransform)
      .field("_FpsCannonBallStrike", &C::_FpsCannonBallStrike)
      .method("BallStrike", &C::BallStrike)
      .method("SetBallToStartPosition", &C::SetBallToStartPosition);
}

}  // namespace game
