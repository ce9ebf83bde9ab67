/*
 * Drives a tank with a turret that keeps its world heading while the hull turns beneath it. Look
 * input moves target angles, the turret and cannon targets chase them at limited speed, and
 * ApplyTurretStabilization writes the result to the nodes after a look or a hull step. A
 * third-person and an aiming mode share those targets, and SetAiming re-reads them from the real
 * turret at a switch so that nothing jumps. _RotationStateInitialized guards the angles: while it
 * is false, the next user takes them from the current pose. UpdateBehavior handles reload and
 * firing, and onLateStep handles look, engine noise and cameras.
 */
#include "control/fps_controller_tank.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "battlefield/breakable_object.hpp"
#include "battlefield/explosion.hpp"
#include "battlefield/explosive.hpp"
#include "control/crosshair.hpp"
#include "control/fps_canvas_update_buttons.hpp"
#include "control/scope_sight.hpp"
#include "control/tps_raycast_camera.hpp"
#include "control/weapon_parts.hpp"
#include "core/game_controller.hpp"
#include "core/level_weather_manager.hpp"
#include "core/saved_values.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_group.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "sandbox/sandbox_weather_manager.hpp"
#include "units/auto_shoot_target.hpp"
#include "units/bone.hpp"
#include "units/soldier_ww1.hpp"
#include "units/soldier_ww1_military_vehicle.hpp"
#include "units/soldier_ww1_soldier.hpp"
#include "units/vehicle_track.hpp"

namespace game {

namespace {

constexpr float kFarClipHighQuality = 2000;
constexpr float kLateStartDelay = 0.2f;
constexpr float kHorizontalEpsilon = 0.0001f;  // squared length of a forward with a usable heading
// Turn input up to this size leaves the hull's heading alone, though the tracks still react to it.
constexpr float kTurnDeadZone = 0.03f;

GameController* hub() { return GameController::_I.get(); }

bool gameEnded() {
  const GameController* h = hub();
  return h && h->_GameEnded;
}

// World yaw of a direction's horizontal part, in [0, 360).
float yawOf(const eng::Vec3& direction) {
  // Heading 0 is along +z and 90 along +x, so a direction of (-1, 0, 0) gives -90 and comes out as
  // 270.
  float yaw = std::atan2(direction.x, direction.z) * eng::math::kRad2Deg;
  if (yaw < 0) yaw += 360;
  // A tiny negative yaw plus 360 can round to exactly 360, which is folded to 0 to keep the range
  // half open.
  return yaw >= 360 ? yaw - 360 : yaw;
}

void hideHubCrosshair() {
  const GameController* h = hub();
  if (const Crosshair* crosshair = h ? h->_Crosshair.get() : nullptr)
    if (eng::UiGroup* group = crosshair->_CanvasGroup.get()) group->alpha = 0;
}

// An unset source spawns nothing, so callers pass optional effects without checking them.
void spawnAt(const eng::Ref<eng::Object>& source, const eng::Transform& at) {
  if (const eng::Object* t = source.get()) eng::instantiate(*t, at.position(), at.rotation());
}

// The slower track of a turn runs at least twice as fast, and not below a crawl, so the hull pivots on both.
float raised(float slow, float fast) {
  // A slow side of 0.1 against 0.8 becomes 0.2, one of 0.02 becomes 0.15, and 0.4 against 0.6
  // stops at 0.6, because the faster side is the ceiling. The sign of the slow side is kept, and a
  // side at exactly zero runs forward.
  const float magnitude = std::min(std::abs(fast), std::max(2 * std::abs(slow), 0.15f));
  return slow < 0 ? -magnitude : magnitude;
}

}  // namespace

// --- Creation, delayed start, enabling -------------------------------------------------------------------

void FpsController_Tank::onCreate() {
  myTransform = &object();
  // Gives the gun a muzzle effect from the start, so that a shot that hits nothing still has one
  // to play.
  _NearestShootingPart = _ShotTransforms.empty() ? eng::Ref<eng::ParticleSystem>() : _ShotTransforms.front();
  schedule("LateStart", &FpsController_Tank::LateStart, kLateStartDelay);

  // The view is the body's own camera marked main. The scene's camera is never taken: the strategy camera
  // is still the main one now, and the hand-back destroys the tank's camera rig.
  eng::Camera* camera = eng::Camera::mainIn(object());
  mainCamera_ = camera;

  if (SavedValues::_QualityLevel > 3) {
    if (camera) camera->farClip = kFarClipHighQuality;
    if (const ScopeSight* scope = _ScopeSight.get())
      if (eng::Camera* scopeCam = scope->_ScopeCam.get()) scopeCam->farClip = kFarClipHighQuality;
  }

  GameController* h = hub();
  // The rain hangs on the visual node; without one, neither weather manager is asked for any.
  eng::Transform* visual = _Visual ? &_Visual->transform() : nullptr;
  if (visual) {
    if (h)
      if (const SandboxController* sandbox = h->SandboxController())
        if (SandboxWeatherManager* weather = sandbox->_SandboxWeatherManager.get())
          weather->AddFpsRainPrefabToTransform(visual);
    if (LevelWeatherManager* weather = eng::findObjectOfType<LevelWeatherManager>())
      weather->AddFpsRainTemplateToTransform(visual);
  }

  if (FpsCanvasUpdateButtons* overlay = h ? h->_FpsCanvasUpdateButtons.get() : nullptr)
    overlay->ActivateCrouchButton(false);

  if (camera) {
    // Aiming moves the camera onto the gun, so its resting pose is kept here. onLateStep restores
    // the angles and SetAiming the position.
    _CamDefaultEulerAngles = camera->transform().localEulerAngles();
    _CamDefaultLocalPosition = camera->transform().localPosition();
  }
  _TPSRaycastCamera = getComponentInChildren<TPSRaycastCamera>(true);
  if (const eng::Object* crosshair = _TankCustomCrosshair.get())
    _TankCustomCrosshairImage = crosshair->getComponentInChildren<eng::UiImage>(true);
  if (eng::RigidBody* body = _RB.get()) body->setCenterOfMass(_CenterOfMass);
  takeShotPitchChangers();

  // These zeros are not a pose to aim at. InitializeRotationStateFromCurrentTransforms overwrites
  // them with the real angles before the turret is first turned.
  _CameraYaw = _CameraPitch = _TurretTargetWorldYaw = _CannonTargetPitch = 0;
}

void FpsController_Tank::LateStart() {
  // The rig follows the hull by itself from now on, so the hull's turns do not swing it.
  if (eng::Object* rig = cameraTransform.get()) rig->transform().detach();
  hideHubCrosshair();
  // Makes the next look or physics step read the angles again from the turret and cannon as they
  // stand after the delay.
  _RotationStateInitialized = false;
}

void FpsController_Tank::onEnable() {
  hideHubCrosshair();
  // The turret may stand differently from when the tank was last active, so old targets are not
  // trusted and the pose is read again.
  _RotationStateInitialized = false;
}

// --- Angle state ---------------------------------------------------------------------------------------------

float FpsController_Tank::NormalizeAngle(float angle) {
  // Folds an angle into the range above -180 up to 180: 350 becomes -10, -190 becomes 170, and 180
  // stays. Pitch limits can lie either side of zero, so a raw 350 could not be clamped against
  // them.
  angle = std::fmod(angle, 360.0f);
  if (angle < 0) angle += 360;
  return angle > 180 ? angle - 360 : angle;
}

float FpsController_Tank::GetScaledSpeed(float angleDelta, float fullSpeed, float slowdownAngle,
                                         float minSpeedMultiplier) {
  // Slows a turn near its target without letting it stall. With a full speed of 40, a slowdown
  // angle of 20 and a multiplier of 0.25, a gap of 10 gives 40 * (0.25 + 0.75 * 0.5) = 25, and a
  // vanishing gap still gives 10. A slowdown angle of zero or less means full speed throughout.
  const float share = slowdownAngle > 0 ? eng::math::clamp01(angleDelta / slowdownAngle) : 1.0f;
  return fullSpeed * (minSpeedMultiplier + (1 - minSpeedMultiplier) * share);
}

float FpsController_Tank::hullYaw() const {
  // The physics body is what driveHull turns, so its heading wins over that of the controller's
  // own node.
  if (const eng::RigidBody* body = _RB.get()) return body->transform().eulerAngles().y;
  return transform().eulerAngles().y;
}

bool FpsController_Tank::turretWorldYaw(float& yaw) const {
  const eng::Object* turret = _TankTurret.get();
  if (!turret) return false;
  const eng::Vec3 forward = turret->transform().forward();
  // A turret pointing almost straight up or down has no usable heading. The caller's yaw is then
  // left untouched and false tells it to choose another.
  if (forward.x * forward.x + forward.z * forward.z <= kHorizontalEpsilon) return false;
  yaw = yawOf(forward);
  return true;
}

float FpsController_Tank::cannonPitch() const {
  const eng::Object* gun = _TankTurretCannon.get();
  return gun ? NormalizeAngle(gun->transform().localEulerAngles().x) : 0.0f;
}

void FpsController_Tank::InitializeRotationStateFromCurrentTransforms() {
  float yaw = 0;
  if (!turretWorldYaw(yaw)) yaw = hullYaw();
  // All three yaws start equal, so no follow-up turn is pending. The hull's heading stands in when
  // the turret has none.
  _TurretTargetWorldYaw = _CameraYaw = _AimDesiredWorldYaw = yaw;
  const float pitch = eng::math::clamp(cannonPitch(), _MinCannonPitch, _MaxCannonPitch);
  _CannonTargetPitch = _AimDesiredPitch = pitch;
  // The camera has pitch limits of its own, so it may start at another pitch than the cannon.
  _CameraPitch = eng::math::clamp(pitch, _TPSMinCameraPitch, _TPSMaxCameraPitch);
  _RotationStateInitialized = true;
}

// --- Per frame ---------------------------------------------------------------------------------------------------

void FpsController_Tank::UpdateBehavior() {
  const float dt = eng::Time::deltaTime();
  const eng::Input& in = eng::Input::get();

  if (eng::Object* crosshair = _TankCustomCrosshair.get())
    if (const eng::Object* gun = _TankTurretCannon.get()) {
      // The marker shows where the cannon points, not where the camera looks, because the turret
      // lags behind the view. With nothing in reach it floats at kCrosshairDistance along the
      // barrel.
      const eng::Vec3 from = gun->transform().position();
      const eng::Vec3 along = eng::math::normalize(gun->transform().forward());
      const std::optional<eng::RaycastHit> hit =
          eng::physics().raycast(from, along, kCrosshairDistance, _TankCrosshairLayermask);
      crosshair->transform().setPosition(hit ? hit->point : from + along * kCrosshairDistance);
    }

  if (_AutoReloadTime > 0 && !_IsLoaded) {
    _AutoReloadTimer += dt;
    // Plays once per reload, kReloadSoundLead before the gun is ready: with a reload of 4 and a
    // lead of 1 it starts just after 3. PlayerFiring clears the flag for the next round.
    if (!_TankReloadSoundPlayed && _TankReloadSound && _AutoReloadTimer > _AutoReloadTime - kReloadSoundLead) {
      const eng::Object* muzzle = _ShootingTransform.get();
      spawnAt(_TankReloadSound, muzzle ? muzzle->transform() : transform());
      _TankReloadSoundPlayed = true;
    }
    if (_AutoReloadTimer >= _AutoReloadTime) {
      _AutoReloadTimer = 0;
      _IsLoaded = true;
    }
  }

  // The crosshair and the reload above go on after the end of the game; only firing stops.
  if (gameEnded()) return;

  if (in.virtualButton("fireBtn") || in.key(eng::Key::Space))
    PlayerFiring();
  else if (SavedValues::_ShootingAssist == 1)
    ShootingAssistStep();
}

void FpsController_Tank::onLateStep() {
  const float dt = eng::Time::deltaTime();
  // Runs before the look input, which would otherwise be added to angles that the initialisation
  // then overwrites.
  if (!_RotationStateInitialized) InitializeRotationStateFromCurrentTransforms();

  eng::Camera* camera = MainCamera();
  const float zoom = camera ? camera->fieldOfView / kFieldOfView : 1.0f;
  const eng::Vec2 look = eng::Input::get().virtualAxis("Touchpad") * (SavedValues::_LookSensitivity * zoom);
  // The turret turns before the cameras are placed below, so an aiming camera sits on this frame's
  // gun pose and does not trail by a frame.
  PlayerRotation(look.x, look.y);

  // The rev sound is armed again only once the throttle has come back close to zero, so holding it
  // down does not repeat the sound.
  if (_LastVertical > -kRevRearm && _LastVertical < kRevRearm) _CanRev = true;

  if (eng::AudioSource* noise = _TankMovingAudioSource.get()) {
    const VehicleTrack* left = _Tread_L.get();
    const bool running = left && (left->scrollSpeed > 0.1f || left->scrollSpeed < -0.1f);
    // The noise swells from silence to full in half a second and fades out in a whole one. The
    // left track alone decides whether the tank counts as moving.
    noise->volume = eng::math::clamp01(noise->volume + (running ? 2 * dt : -dt));
  }

  FpsCanvasUpdateButtons* overlay = hub() ? hub()->_FpsCanvasUpdateButtons.get() : nullptr;
  eng::Object* reticle = overlay ? overlay->_TankReticle.get() : nullptr;
  eng::Camera* weaponCamera = _WeaponCamera.get();
  const float fovStep = eng::math::clamp01(2 * dt);
  if (_IsAiming) {
    // While aiming, the camera's pose is set right here, so the third-person camera component is
    // switched off until aiming ends.
    if (TPSRaycastCamera* pullIn = _TPSRaycastCamera.get()) pullIn->setEnabled(false);
    if (camera) {
      eng::Transform& view = camera->transform();
      if (const eng::Object* socket = _AimCameraSocket.get()) {
        view.setPose(socket->transform().position(), socket->transform().rotation());
      } else if (const eng::Object* gun = _TankTurretCannon.get()) {
        const eng::Transform& g = gun->transform();
        // Without a socket the camera sits 2 units ahead of the cannon node and 0.8 to its left,
        // looking along the barrel.
        view.setPose(g.position() + g.forward() * 2.0f - g.right() * 0.8f, g.rotation());
      }
    }
    easeFieldOfView(camera, _ZoomedFieldOfView, fovStep);
    easeFieldOfView(weaponCamera, _ZoomedFieldOfView, fovStep);
    if (reticle) reticle->setActive(true);
    if (eng::UiImage* image = _TankCustomCrosshairImage.get()) image->setEnabled(false);
  } else {
    if (TPSRaycastCamera* pullIn = _TPSRaycastCamera.get()) pullIn->setEnabled(true);
    if (camera) camera->transform().setLocalEulerAngles(_CamDefaultEulerAngles);
    if (eng::Object* rig = cameraTransform.get(); rig && _Visual) {
      eng::Transform& r = rig->transform();
      const eng::Vec3 target = _Visual->transform().position() + _CameraTransformOffset;
      // The rig closes 3 * dt of its gap each frame, 6 percent at 0.02 s, so it glides after the
      // hull. The offset is added in world axes and does not swing round when the hull turns.
      r.setPosition(r.position() + (target - r.position()) * eng::math::clamp01(3 * dt));
      // Rotation is set outright and not eased, so the view answers look input at once while the
      // turret catches up.
      r.setRotation(eng::math::euler(_CameraPitch, _CameraYaw, 0));
    }
    easeFieldOfView(camera, kFieldOfView, fovStep);
    easeFieldOfView(weaponCamera, kFieldOfView, fovStep);
    if (reticle) reticle->setActive(false);
    if (eng::UiImage* image = _TankCustomCrosshairImage.get()) image->setEnabled(true);
  }
}

// --- Look ----------------------------------------------------------------------------------------------------------

void FpsController_Tank::PlayerRotation(float horizontal, float vertical) {
  if (gameEnded()) return;
  if (!_RotationStateInitialized) InitializeRotationStateFromCurrentTransforms();
  // Keeps the last real turn input; frames without any do not erase it.
  if (horizontal != 0) _LastHorizontal = horizontal;
  if (_IsAiming)
    PlayerRotationWhileAiming(horizontal, vertical);
  else
    PlayerRotationTPS(horizontal, vertical);
}

void FpsController_Tank::PlayerRotationTPS(float horizontal, float vertical) {
  const float dt = eng::Time::deltaTime();
  // The camera takes the input directly, and the turret and cannon then chase it. _CameraYaw may
  // grow past 360, because it is compared through deltaAngle.
  _CameraPitch =
      eng::math::clamp(_CameraPitch - _TPSCameraPitchSpeed * vertical, _TPSMinCameraPitch, _TPSMaxCameraPitch);
  _CameraYaw += _TPSCameraYawSpeed * horizontal;

  // The signed shortest way round: from 350 to a camera at 10 it is +20, so the turret crosses
  // north and does not go back 340 degrees.
  const float e = eng::math::deltaAngle(_TurretTargetWorldYaw, _CameraYaw);
  const float turretStep =
      GetScaledSpeed(std::abs(e), _TankTurretSpeed, _TurretSlowdownAngle, _TurretNearTargetSpeedMultiplier) * dt;
  // A gap smaller than one step is closed exactly, which keeps the turret from swinging to and fro
  // around the target.
  _TurretTargetWorldYaw =
      std::abs(e) < turretStep ? _CameraYaw : _TurretTargetWorldYaw + (e < 0 ? -turretStep : turretStep);

  // The camera may look higher or lower than the cannon can follow; the cannon then waits at its
  // own limit.
  const float wanted = eng::math::clamp(_CameraPitch, _MinCannonPitch, _MaxCannonPitch);
  const float d = std::abs(wanted - _CannonTargetPitch);
  // Pitch starts slowing at half the angle used for yaw.
  const float gunSpeed =
      GetScaledSpeed(d, _TankTurretCannonSpeed, _TurretSlowdownAngle * 0.5f, _CannonNearTargetSpeedMultiplier);
  _CannonTargetPitch = eng::math::moveTowards(_CannonTargetPitch, wanted, gunSpeed * dt);

  ApplyTurretStabilization();
}

void FpsController_Tank::PlayerRotationWhileAiming(float horizontal, float vertical) {
  const float dt = eng::Time::deltaTime();
  const float sensitivity = SavedValues::_LookSensitivity;
  // In this mode the input moves a desired direction and not a camera; the camera follows because
  // onLateStep fixes it to the gun.
  _AimDesiredWorldYaw += _AimYawSpeed * horizontal * dt * sensitivity;
  _AimDesiredPitch = eng::math::clamp(_AimDesiredPitch - _AimPitchSpeed * vertical * dt * sensitivity,
                                      _MinCannonPitch, _MaxCannonPitch);

  const float e = eng::math::deltaAngle(_TurretTargetWorldYaw, _AimDesiredWorldYaw);
  // Far from the target the turret turns at a constant speed. Within _AimSlowdownAngle it closes a
  // share of the gap instead: with a lerp rate of 5 and a 0.02 s frame that is a tenth each frame,
  // a soft stop that cannot overshoot.
  if (std::abs(e) > _AimSlowdownAngle) {
    const float step = _AimTurretFollowSpeed * dt;
    _TurretTargetWorldYaw = std::abs(e) < step ? _AimDesiredWorldYaw : _TurretTargetWorldYaw + (e < 0 ? -step : step);
  } else {
    _TurretTargetWorldYaw += e * eng::math::clamp01(_AimNearTargetLerp * dt);
  }

  const float d = std::abs(_AimDesiredPitch - _CannonTargetPitch);
  if (d > _AimSlowdownAngle * 0.5f)
    _CannonTargetPitch = eng::math::moveTowards(_CannonTargetPitch, _AimDesiredPitch, _AimCannonFollowSpeed * dt);
  else
    _CannonTargetPitch += (_AimDesiredPitch - _CannonTargetPitch) * eng::math::clamp01(_AimNearPitchLerp * dt);

  ApplyTurretStabilization();
}

void FpsController_Tank::ApplyTurretStabilization() {
  // A physics step can come before the first look or late step after creation, enabling or the delayed
  // start: the turret keeps the angles it was handed instead of swinging to a yaw of zero.
  if (!_RotationStateInitialized) InitializeRotationStateFromCurrentTransforms();
  // The node's yaw is relative to the hull, so the hull's heading is taken out. A target of 350
  // over a hull at 30 gives -40; when the hull turns on to 40 it becomes -50 and the gun still
  // points at 350.
  if (eng::Object* turret = _TankTurret.get())
    turret->transform().setLocalEulerAngles({0, eng::math::deltaAngle(hullYaw(), _TurretTargetWorldYaw), 0});
  if (eng::Object* gun = _TankTurretCannon.get()) gun->transform().setLocalEulerAngles({_CannonTargetPitch, 0, 0});
}

// --- Movement ----------------------------------------------------------------------------------------------------

void FpsController_Tank::PlayerMovement(float horizontal, float vertical) {
  // Both modes end in driveHull with the same input, so aiming changes the look but not the
  // driving.
  if (_IsAiming)
    PlayerMovementWhileAiming(horizontal, vertical);
  else
    PlayerMovementTPS(horizontal, vertical);
}

void FpsController_Tank::PlayerMovementWhileAiming(float horizontal, float vertical) {
  driveHull(horizontal, vertical);
}

void FpsController_Tank::PlayerMovementTPS(float horizontal, float vertical) { driveHull(horizontal, vertical); }

void FpsController_Tank::driveHull(float horizontal, float vertical) {
  // Tracks, wheels and engine sound run even when no physics body is set; only the hull's motion
  // needs one.
  HandleEngineAndTracks(horizontal, vertical);
  if (eng::RigidBody* body = _RB.get()) {
    const float step = eng::Time::fixedDeltaTime();
    eng::Transform& hull = body->transform();
    eng::Quat rotation = hull.rotation();
    if (std::abs(horizontal) > kTurnDeadZone) {
      rotation = rotation * eng::math::angleAxis(rotationSpeed * horizontal * step, eng::math::kUp);
      body->moveRotation(rotation);
    }
    // Flattened and brought back to unit length, so a slope neither lifts the step nor shortens
    // it. A hull standing on its nose has no horizontal forward and gets no step, which also
    // avoids dividing by zero.
    eng::Vec3 forward = hull.forward();
    forward.y = 0;
    const float length = eng::math::magnitude(forward);
    forward = length < 0.00001f ? eng::Vec3{0, 0, 0} : forward / length;
    // The vertical input is used as a speed in units per second: 5 at a step of 0.02 moves the
    // hull 0.1. Callers must therefore not expect a range of -1 to 1.
    body->movePosition(hull.position() + forward * (vertical * step));
  }
  ApplyTurretStabilization();
}

void FpsController_Tank::HandleEngineAndTracks(float horizontal, float vertical) {
  // The timer runs only while the rev is armed. Both conditions must hold, so a strong throttle
  // before kRevAllowance has passed stays silent until the time is up.
  if (_CanRev) {
    _RevTimer += eng::Time::deltaTime();
    if (_RevTimer > kRevAllowance && std::abs(vertical) > kRevInput) {
      spawnAt(_RevSound, transform());
      _CanRev = false;
      _RevTimer = 0;
    }
  }
  // onLateStep reads this to decide when the rev may be armed again.
  _LastVertical = vertical;
  // Driving backward raises the pitch as much as driving forward: an input of 5 or -5 gives 1.15.
  if (eng::AudioSource* engine = _EngineAudioSource.get()) engine->pitch = 1 + std::abs(vertical * 0.03f);

  VehicleTrack* leftTrack = _Tread_L.get();
  VehicleTrack* rightTrack = _Tread_R.get();
  if (horizontal == 0 && vertical == 0) {
    if (leftTrack) leftTrack->scrollSpeed = 0;
    if (rightTrack) rightTrack->scrollSpeed = 0;
    _Move = false;
    return;
  }
  _Move = true;
  float h = horizontal;
  float v = vertical;
  const float squared = h * h + v * v;
  // The vertical input carries a speed, so the pair is scaled down to length 1 for the tracks. An
  // input of 3 and 4 becomes 0.6 and 0.8; smaller inputs stay as they are.
  if (squared > 1) {
    const float length = std::sqrt(squared);
    h /= length;
    v /= length;
  }
  // The difference between the tracks shrinks as the throttle grows. With 0.5 and 0.5, t is 0.25,
  // the tracks get 0.75 and 0.25, and raised lifts the slower one to 0.5. With 1 and 0 they run at
  // 1 and -1 and the tank turns on the spot.
  const float t = h * (1 - std::abs(v));
  float left = v + t;
  float right = v - t;
  if (std::abs(left) < std::abs(right))
    left = raised(left, right);
  else if (std::abs(right) < std::abs(left))
    right = raised(right, left);

  if (leftTrack) leftTrack->scrollSpeed = left * _TreadSpeedMultiplier;
  if (rightTrack) rightTrack->scrollSpeed = right * _TreadSpeedMultiplier;
  // Wheels turn with the value of their own track, after the raise, so the two keep the same
  // direction.
  const float step = eng::Time::fixedDeltaTime();
  for (const eng::Ref<eng::Object>& wheel : _Wheels_L)
    if (eng::Object* w = wheel.get()) w->transform().rotate(eng::math::kRight, left * _WheelSpeedMultiplier * step);
  for (const eng::Ref<eng::Object>& wheel : _Wheels_R)
    if (eng::Object* w = wheel.get()) w->transform().rotate(eng::math::kRight, right * _WheelSpeedMultiplier * step);
}

// --- Main gun ---------------------------------------------------------------------------------------------------

void FpsController_Tank::PlayerFiring() {
  // A missing soldier record does not block the shot; it goes off with a damage of zero.
  if (!_IsLoaded) return;
  ++SavedValues::_FpsShotsFired;
  const eng::Object* gun = _TankTurretCannon.get();
  const eng::Transform& g = gun ? gun->transform() : transform();
  const eng::Vec3 forward = g.forward();
  const SoldierWW1* shooter = _Soldier.get();
  const int damage = shooter ? shooter->_Damage : 0;

  const std::optional<eng::RaycastHit> hit = fireRay(g.position(), forward, _FpsRange, _HittingLayers);
  if (hit) {
    if (!_NearestShootingPart && !_ShotTransforms.empty()) _NearestShootingPart = _ShotTransforms.front();
    eng::Object* node = hit->node;
    // An explosive shell leaves the damage to its blast. The direct hit on a soldier or vehicle
    // further down is skipped for it, so the target is not charged twice by this method.
    if (node && _ShootsExplosives) {
      if (const eng::Object* blastTemplate = _ExplosionTemplate.get())
        if (eng::Object* blast = eng::instantiate(*blastTemplate, hit->point, eng::math::lookRotation(hit->normal)))
          if (Explosion* explosion = blast->getComponent<Explosion>()) {
            explosion->_IsOwnedByFpsPlayer = true;
            explosion->_ExplosionDamage = damage;
          }
      // The value -1 means no effect has been measured yet. The loop skips empty entries and keeps
      // the muzzle effect closest to the point of impact, which is then the one played below.
      float nearest = -1;
      for (const eng::Ref<eng::ParticleSystem>& effect : _ShotTransforms) {
        if (!effect) continue;
        const float distance = eng::math::distance(effect->transform().position(), hit->point);
        if (nearest < 0 || distance < nearest) {
          nearest = distance;
          _NearestShootingPart = effect;
        }
      }
    }
    // Both kinds of shell set off an explosive they strike, with ownership marked before it goes
    // off.
    if (node)
      if (Explosive* explosive = node->getComponent<Explosive>()) {
        explosive->_IsOwnedByFpsPlayer = true;
        explosive->Explode();
      }
    if (node && !_ShootsExplosives) {
      const Bone* bone = node->getComponent<Bone>();
      if (SoldierWW1_Soldier* target = bone ? bone->_SoldierParent.get() : nullptr) {
        // A bone without a body of its own takes no push.
        if (eng::RigidBody* body = node->getComponent<eng::RigidBody>())
          body->addForce(hit->normal * -kBoneImpulse, eng::ForceMode::Impulse);
        // A damage of 40 becomes 200 on a head. The push above goes against the surface normal,
        // that is, into the body.
        target->TakeDamage(bone->_IsHead ? damage * 5 : damage, GlobalEnums::TypeOfDamage::FromFps);
        const GameController* h = hub();
        if (h && h->_BloodParticle)
          eng::instantiate(*h->_BloodParticle, hit->point, eng::math::euler(hit->normal.x, hit->normal.y, hit->normal.z));
        target->_EnemySawFPS = true;
      } else if (SoldierWW1_MilitaryVehicle* vehicle = node->getComponent<SoldierWW1_MilitaryVehicle>()) {
        vehicle->TakeDamage(damage, GlobalEnums::TypeOfDamage::FromFps);
      }
    }
  }

  // Recoil pushes the hull whether or not the shell hit anything.
  if (eng::RigidBody* body = _RB.get()) body->addForce(forward * -kRecoilImpulse, eng::ForceMode::Impulse);
  if (shooter) {
    // The pitches change before the clips are played, so the new values already apply to this
    // shot.
    for (PitchChanger* pitch : {shooter->_ShotAudioSource1pitch.get(), shooter->_ShotAudioSource2pitch.get()})
      if (pitch) pitch->UpdatePitch();
    for (eng::AudioSource* source : {shooter->_ShotSoundAudioSource1.get(), shooter->_ShotSoundAudioSource2.get()})
      if (source) source->playOneShot(source->clip.get());
  }
  if (eng::ParticleSystem* flash = _NearestShootingPart.get()) {
    flash->play();
    if (PitchChanger* pitch = flash->object().getComponent<PitchChanger>()) pitch->UpdatePitchAndPlay();
  }

  // Starts the next reload from zero and lets its sound play again. UpdateBehavior loads the gun
  // only if _AutoReloadTime is above zero.
  _AutoReloadTimer = 0;
  _TankReloadSoundPlayed = false;
  _IsLoaded = false;
}

void FpsController_Tank::ShootingAssistStep() {
  const GameController* h = hub();
  const eng::Object* gun = _TankTurretCannon.get();
  if (!h || !gun) return;
  // Probes along the cannon with a share of the gun's range and the hub's own layer mask, so the
  // assist follows the barrel and not the camera.
  const std::optional<eng::RaycastHit> hit =
      fireRay(gun->transform().position(), gun->transform().forward(), _FpsRange * kAssistRangeShare,
               h->_FpsAutoShootLayermask);
  // Only a ray that meets nothing clears the waiting time. A hit on another layer leaves it
  // standing and just ends this step.
  if (!hit || !hit->collider) {
    _RequiredAutoShootingTimer = 0;
    return;
  }
  if (hit->collider->object().layer() != _AutoshootLayer) return;
  // The gun must have rested on target layers for the required time before the unit is looked at,
  // and the frame that fills the timer does not fire yet.
  if (_RequiredAutoShootingTimer < _RequiredAutoShootingTime) {
    _RequiredAutoShootingTimer += eng::Time::deltaTime();
    return;
  }
  const AutoShootTarget* mark = hit->node ? hit->node->getComponent<AutoShootTarget>() : nullptr;
  const SoldierWW1* unit = mark ? mark->_Soldier.get() : nullptr;
  // Passes through the same loaded check as a manual shot, so calling it every frame during a
  // reload does nothing.
  if (unit && unit->_Faction == GlobalEnums::Faction::Enemy) PlayerFiring();
}

// --- Aiming switch -----------------------------------------------------------------------------------------------

void FpsController_Tank::SetAiming(bool IsAiming) {
  // The rig is not moved while aiming, so it may lie far behind. It is put in place at once,
  // because onLateStep would otherwise let the view glide over from the old spot. The camera also
  // gets back the local position it lost to the gun.
  if (_IsAiming && !IsAiming && !_IsArtillery) {
    if (eng::Object* rig = cameraTransform.get(); rig && _Visual)
      rig->transform().setPosition(_Visual->transform().position() + _CameraTransformOffset);
    if (eng::Camera* camera = MainCamera()) camera->transform().setLocalPosition(_CamDefaultLocalPosition);
  }
  // Must be read before the flag is overwritten in the next line.
  const bool changed = _IsAiming != IsAiming;
  _IsAiming = IsAiming;
  if (!_Crosshair) _Crosshair = eng::findObjectOfType<Crosshair>();
  if (const Crosshair* crosshair = _Crosshair.get())
    if (eng::UiGroup* group = crosshair->_CanvasGroup.get()) group->alpha = 0;
  if (ScopeSight* scope = _ScopeSight.get()) scope->SetScopeAiming(IsAiming);
  // A repeated call with the same state stops here. Going on would set the targets to the lagging
  // turret and cancel a turn under way.
  if (!changed) return;

  float yaw = 0;
  const bool hasYaw = turretWorldYaw(yaw);
  if (IsAiming) {
    // Aiming starts from where the turret really points, so a turn left over from the third-person
    // view does not carry on.
    if (hasYaw) _TurretTargetWorldYaw = _AimDesiredWorldYaw = yaw;
  } else {
    // The camera takes the turret's heading on the way out, so the player keeps looking where the
    // gun points. Without a heading the old camera yaw stands and the turret will turn to it.
    if (hasYaw) _CameraYaw = yaw;
    _TurretTargetWorldYaw = _AimDesiredWorldYaw = _CameraYaw;
    _CameraPitch = eng::math::clamp(cannonPitch(), _TPSMinCameraPitch, _TPSMaxCameraPitch);
  }
  // Applies to both directions of the switch: the cannon stays at its present pitch, within its
  // limits.
  _CannonTargetPitch = _AimDesiredPitch = eng::math::clamp(cannonPitch(), _MinCannonPitch, _MaxCannonPitch);
}

// --- Collision ---------------------------------------------------------------------------------------------------

void FpsController_Tank::onContact(eng::Contact& contact) {
  // The collider's object and the contact's node can differ, so the breakable part is sought on
  // the first and then on the second.
  eng::Object* other = contact.collider ? &contact.collider->object() : contact.node;
  BreakableObject* breakable = other ? other->getComponent<BreakableObject>() : nullptr;
  if (!breakable && contact.node) breakable = contact.node->getComponent<BreakableObject>();
  if (breakable) breakable->Break();
}

void FpsController_Tank::describe(eng::Binder<FpsController_Tank>& b) {
  using F = FpsController_Tank;
  // The name LateStart at the end of the list is the one onCreate passes to schedule, so the two
  // should be changed together.
  b.base<FpsController>()
      .field("_RB", &F::_RB)
      .field("_Tread_L", &F::_Tread_L)
      .field("_Tread_R", &F::_Tread_R)
      .field("_Wheels_L", &F::_Wheels_L)
      .field("_Wheels_R", &F::_Wheels_R)
      .field("_Visual", &F::_Visual)
      .field("_Move", &F::_Move)
      .field("_RotateLeft", &F::_RotateLeft)
      .field("_RotateRight", &F::_RotateRight)
      .field("_RotateSpeed", &F::_RotateSpeed)
      .field("_TankRealSpeed", &F::_TankRealSpeed)
      .field("_Force", &F::_Force)
      .field("rotationSpeed", &F::rotationSpeed)
      .field("_TurnSensitivity", &F::_TurnSensitivity)
      .field("_LastVertical", &F::_LastVertical)
      .field("_LastHorizontal", &F::_LastHorizontal)
      .field("_EngineAudioSource", &F::_EngineAudioSource)
      .field("_TankMovingAudioSource", &F::_TankMovingAudioSource)
      .field("_RevSound", &F::_RevSound)
      .field("_CanRev", &F::_CanRev)
      .field("_RevTimer", &F::_RevTimer)
      .field("_TankReloadSound", &F::_TankReloadSound)
      .field("_TankReloadSoundPlayed", &F::_TankReloadSoundPlayed)
      .field("_CameraTransformOffset", &F::_CameraTransformOffset)
      .field("_CameraTransformOrigin", &F::_CameraTransformOrigin)
      .field("_TPSRaycastCamera", &F::_TPSRaycastCamera)
      .field("_CamDefaultEulerAngles", &F::_CamDefaultEulerAngles)
      .field("_AimCameraSocket", &F::_AimCameraSocket)
      .field("_ShootingTransform", &F::_ShootingTransform)
      .field("_ShotTransforms", &F::_ShotTransforms)
      .field("_NearestShootingPart", &F::_NearestShootingPart)
      .field("_TankTurret", &F::_TankTurret)
      .field("_TankTurretCannon", &F::_TankTurretCannon)
      .field("_TankTurningSpeed", &F::_TankTurningSpeed)
      .field("_TankTurretSpeed", &F::_TankTurretSpeed)
      .field("_TankTurretCannonSpeed", &F::_TankTurretCannonSpeed)
      .field("_TankCustomCrosshair", &F::_TankCustomCrosshair)
      .field("_TankCustomCrosshairImage", &F::_TankCustomCrosshairImage)
      .field("_TankCrosshairLayermask", &F::_TankCrosshairLayermask)
      .field("_ShootsExplosives", &F::_ShootsExplosives)
      .field("_ExplosionTemplate", &F::_ExplosionTemplate)
      .field("_TreadSpeedMultiplier", &F::_TreadSpeedMultiplier)
      .field("_WheelSpeedMultiplier", &F::_WheelSpeedMultiplier)
      .field("_AimYawSpeed", &F::_AimYawSpeed)
      .field("_AimPitchSpeed", &F::_AimPitchSpeed)
      .field("_TPSCameraYawSpeed", &F::_TPSCameraYawSpeed)
      .field("_TPSCameraPitchSpeed", &F::_TPSCameraPitchSpeed)
      .field("_MinCannonPitch", &F::_MinCannonPitch)
      .field("_MaxCannonPitch", &F::_MaxCannonPitch)
      .field("_TPSMinCameraPitch", &F::_TPSMinCameraPitch)
      .field("_TPSMaxCameraPitch", &F::_TPSMaxCameraPitch)
      .field("_CameraYaw", &F::_CameraYaw)
      .field("_CameraPitch", &F::_CameraPitch)
      .field("_TurretTargetWorldYaw", &F::_TurretTargetWorldYaw)
      .field("_CannonTargetPitch", &F::_CannonTargetPitch)
      .field("_CamOffset", &F::_CamOffset)
      .field("_CenterOfMass", &F::_CenterOfMass)
      .field("_RotationStateInitialized", &F::_RotationStateInitialized)
      .field("_CamDefaultLocalPosition", &F::_CamDefaultLocalPosition)
      .field("_AimTurretFollowSpeed", &F::_AimTurretFollowSpeed)
      .field("_AimCannonFollowSpeed", &F::_AimCannonFollowSpeed)
      .field("_AimSlowdownAngle", &F::_AimSlowdownAngle)
      .field("_AimNearTargetLerp", &F::_AimNearTargetLerp)
      .field("_AimNearPitchLerp", &F::_AimNearPitchLerp)
      .field("_AimDesiredWorldYaw", &F::_AimDesiredWorldYaw)
      .field("_AimDesiredPitch", &F::_AimDesiredPitch)
      .field("_TurretSlowdownAngle", &F::_TurretSlowdownAngle)
      .field("_TurretNearTargetSpeedMultiplier", &F::_TurretNearTargetSpeedMultiplier)
      .field("_CannonNearTargetSpeedMultiplier", &F::_CannonNearTargetSpeedMultiplier)
      .method("LateStart", &F::LateStart);
}

}  // namespace game
