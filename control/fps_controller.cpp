/*
 * Runs the player's first-person body, be it a walking soldier, a plane or a field gun. Each frame
 * handles reload time, fire, look and plane flight, the physics step handles walking, and the late
 * step eases zoom, gun position and camera height and takes back recoil. Fire button and shooting
 * assist both go through PlayerFiring, which leads to a rocket or a ray shot. A shot clears
 * _IsLoaded, and the reload and magazine methods, reached by schedule, by timer or by bound name,
 * set it again. Look and recoil share one pitch value, rotation, which applyPitch limits and
 * writes to the camera.
 */
#include "control/fps_controller.hpp"

#include <cmath>
#include <optional>

#include "battlefield/explosive.hpp"
#include "battlefield/flying_rocket.hpp"
#include "battlefield/hittable.hpp"
#include "core/ranks.hpp"
#include "engine/base/random.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/particle_system.hpp"
#include "units/auto_shoot_target.hpp"
#include "units/bone.hpp"
#include "units/soldier_ww1_military_vehicle.hpp"
#include "units/soldier_ww1_soldier.hpp"

#include "control/bolt_mechanism.hpp"
#include "control/fps_shot_trail.hpp"
#include "control/i_interactable.hpp"
#include "control/shell_ejector.hpp"
#include "control/weapon_kick_back.hpp"
#include "control/weapon_parts.hpp"
#include "control/crosshair.hpp"
#include "control/fps_canvas_update_buttons.hpp"
#include "core/game_controller.hpp"
#include "core/level_weather_manager.hpp"
#include "core/saved_values.hpp"
#include "control/scope_sight.hpp"
#include "core/voiceover_manager.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/content/binder.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/ui_group.hpp"
#include "frontend/audio_manager.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "sandbox/sandbox_weather_manager.hpp"
#include "units/soldier_ww1.hpp"

namespace game {

namespace {

// Given to the body's camera and the scope's camera only above quality level 3; below that they
// keep the distance they were set up with.
constexpr float kFarClipHighQuality = 2000;

GameController* hub() { return GameController::_I.get(); }

// Without a hub the game counts as still running, so a body can be used in a scene that has none.
bool gameEnded() {
  const GameController* h = hub();
  return h && h->_GameEnded;
}

void setAlpha(Crosshair* crosshair, float alpha) {
  if (!crosshair) return;
  if (eng::UiGroup* group = crosshair->_CanvasGroup.get()) group->alpha = alpha;
}

}  // namespace

// --- Creation, enabling, start ------------------------------------------------------------------------

void FpsController::onCreate() {
  myTransform = &object();
  // The body's own camera is made after this step, and the strategy camera is still the scene's main one
  // then: take the body's camera marked main when it has one.
  eng::Camera* camera = eng::Camera::mainIn(object());
  if (!camera) camera = eng::Camera::primary();
  mainCamera_ = camera;
  // Pitch and camera height are written to this object, so with no camera found both steps are
  // skipped.
  cameraTransform = camera ? &camera->object() : nullptr;

  if (SavedValues::_QualityLevel > 3) {
    if (camera) camera->farClip = kFarClipHighQuality;
    if (const ScopeSight* scope = _ScopeSight.get())
      if (eng::Camera* scopeCam = scope->_ScopeCam.get()) scopeCam->farClip = kFarClipHighQuality;
  }

  controller = getComponent<eng::CharacterController>();
  // The answer is kept because fireHitScan chooses its reload path by it. A plane, or a body
  // without an animator, keeps the configured value.
  if (!_IsPlane)
    if (const eng::Animator* animator = _Animator.get()) _HasShootAnimation = animator->hasParameter("shoot");

  GameController* h = hub();
  if (h)
    if (const SandboxController* sandbox = h->SandboxController())
      if (SandboxWeatherManager* weather = sandbox->_SandboxWeatherManager.get())
        weather->AddFpsRainPrefabToTransform(&transform());
  if (LevelWeatherManager* weather = eng::findObjectOfType<LevelWeatherManager>())
    weather->AddFpsRainTemplateToTransform(&transform());

  // The flag is shared between bodies, and the previous one may have been crouching when it went;
  // PressCrouch sets it again for this one.
  SavedValues::_IsFpsCrouching = false;

  if (FpsCanvasUpdateButtons* overlay = h ? h->_FpsCanvasUpdateButtons.get() : nullptr) {
    overlay->ActivateCrouchButton(!_IsPlane);
    if (VoiceoverManager* voices = h->_VoiceoverManager.get()) voices->_IsSovietUnit = _IsSovietUnit;
    // Set before UpdateGrenadeIcons, which reads it to choose between the Soviet and the British
    // icon.
    overlay->_IsSovietAtTheMoment = _IsSovietUnit;
    overlay->UpdateGrenadeIcons();
  }
}

void FpsController::onEnable() {
  // Brings the crosshair back after a drive, during which its alpha is 0, unless the soldier is
  // still aiming.
  if (const GameController* h = hub()) setAlpha(h->_Crosshair.get(), _IsAiming ? 0.0f : 1.0f);
}

void FpsController::onStart() {
  // A body without this flag runs as usual but does not become the hub's current one, which the
  // interact button and the car's exit work with.
  if (!_SetsActualFpsInstance) return;
  if (GameController* h = hub()) h->_ActualFpsInstance = this;
}

// --- Per frame --------------------------------------------------------------------------------------------

void FpsController::onFrame() { UpdateBehavior(); }

void FpsController::UpdateBehavior() {
  const float dt = eng::Time::deltaTime();
  const eng::Input& in = eng::Input::get();

  // A reload by time alone, for bodies with a time above 0. It waits while _LoadingBlocked is set,
  // since the delayed IsLoaded call is then due to load the weapon.
  if (_AutoReloadTime > 0 && !_IsLoaded && !_LoadingBlocked) {
    _AutoReloadTimer += dt;
    if (_AutoReloadTimer >= _AutoReloadTime) {
      _AutoReloadTimer = 0;
      _IsLoaded = true;
      if (!_IsPlane) {
        // The animation flags are cleared with the load, because here no EndShoot or EndReloading
        // call is needed to finish the cycle.
        setAnimatorBool("shoot", false);
        setAnimatorBool("reloading", false);
      }
    }
  }
  // Counts only while a round is ready, so the assist's delay starts after the reload and not with
  // the shot.
  if (_IsLoaded) _DelayAutoShootTimer += dt;

  if (in.keyDown(eng::Key::G)) PressThrowGrenade();
  if (in.keyDown(eng::Key::C)) PressCrouch();

  // Reload time and the two keys above are still handled after the game has ended; fire, look and
  // flight are not.
  if (gameEnded()) return;

  // Holding the button asks for a shot every frame, and _IsLoaded sets the pace. The assist gets
  // its turn only when fire is not held, so the two cannot both fire in one frame.
  if (in.virtualButton("fireBtn") || in.key(eng::Key::Space)) {
    PlayerFiring();
  } else if (SavedValues::_ShootingAssist == 1 && _UnitSupportsShootingAssist &&
             _DelayInAutoShoot <= _DelayAutoShootTimer) {
    ShootingAssistStep();
  }

  // The look slows in proportion to the zoom.
  const eng::Camera* camera = MainCamera();
  // At half the normal field of view the factor is 0.5, so the same swipe turns half as far and
  // keeps about the same feel on screen.
  const float zoom = camera ? camera->fieldOfView / kFieldOfView : 1.0f;
  const eng::Vec2 look = in.virtualAxis("Touchpad") * (SavedValues::_LookSensitivity * zoom);
  PlayerRotation(look.x, look.y);

  if (_IsPlane) {
    const eng::Vec2 move = MovementInput();
    PlayerMovement(move.x, move.y);
    eng::CharacterController* body = controller.get();
    const eng::Camera* weaponCamera = _WeaponCamera.get();
    // A plane keeps flying along its weapon camera without any input; steering is done by looking.
    if (body && weaponCamera) body->move(weaponCamera->transform().forward() * (_PlaneMovementSpeed * dt));
  }
}

eng::Vec2 FpsController::MovementInput() const {
  const eng::Input& in = eng::Input::get();
  eng::Vec2 move(in.axisRaw("Horizontal"), in.axisRaw("Vertical"));
  // The touch joystick is read only when both axes are exactly 0, so keys win over it and the two
  // do not add up.
  if (move.x == 0 && move.y == 0) move = in.virtualAxis("Joystick");
  return move * _Speed;
}

// --- Physics step: walking ----------------------------------------------------------------------------

void FpsController::onPhysicsStep() {
  // A plane is moved from UpdateBehavior instead, and a field gun does not walk.
  if (gameEnded() || _IsPlane || _IsArtillery) return;
  const eng::Vec2 move = MovementInput();
  PlayerMovement(move.x, move.y);
}

// Takes speeds per second, already multiplied by _Speed, and turns them into one step of the
// character controller. Footsteps and the walking animation follow the same input, so they also
// run when a wall stops the body.
void FpsController::PlayerMovement(float horizontal, float vertical) {
  // Crouching and aiming together still halve the speed once: 6 becomes 3, not 1.5. Changing the
  // magazine while aiming lifts the aiming penalty, because the gun is lowered then.
  if (!_IsPlane && (_IsCrouching || (_IsAiming && !animatorBool("changeMagazine")))) {
    horizontal *= 0.5f;
    vertical *= 0.5f;
  }

  const bool moving = std::abs(horizontal) > kMovingThreshold || std::abs(vertical) > kMovingThreshold;
  if (!_IsPlane) setAnimatorBool("walking", moving);
  if (moving) {
    // One footstep sound is kept for the whole walk, and a new one is made only when none is held.
    if (!_ActualAudioSource) {
      const GameController* h = hub();
      if (const AudioManager* audio = h ? h->_AudioManager.get() : nullptr) {
        if (eng::Object* steps = AudioManager::CreateSoundAt(audio->_Walking, transform())) {
          // Attached to the body so that the sound travels with it.
          steps->transform().setParent(&transform());
          _ActualAudioSource = steps->getComponent<eng::AudioSource>();
          // A walking template without a sound would be made again every step.
          if (!_ActualAudioSource) eng::destroy(steps);
        }
      }
    }
  } else if (eng::AudioSource* steps = _ActualAudioSource.get()) {
    // The whole object is destroyed, since it was made just to carry this sound.
    eng::destroy(&steps->object());
    _ActualAudioSource = nullptr;
  }

  // There is no build-up of falling speed: each step uses the fixed fall speed, except the one
  // step that uses up a jump request.
  float verticalSpeed = kFallSpeed;
  if (jump) {
    verticalSpeed = kJumpSpeed;
    jump = false;
  }

  eng::CharacterController* body = controller.get();
  const eng::Object* node = myTransform.get();
  if (!body || !node) return;
  // Only the x and z parts are used, so the height of the move comes from verticalSpeed alone.
  // Facing along z with a forward speed of 6 and a step of 0.02 s, the body is asked to go 0.12
  // along z before any boost.
  const eng::Vec3 forward = node->transform().forward();
  const eng::Vec3 right = node->transform().right();
  eng::Vec3 displacement(vertical * forward.x + horizontal * right.x, verticalSpeed,
                         vertical * forward.z + horizontal * right.z);
  displacement *= eng::Time::fixedDeltaTime();
  // Ground contact is read before the move here and again after it for prevGrounded. The boost
  // covers the vertical part too, so it also strengthens a jump made from the ground.
  if (body->isGrounded()) displacement *= kGroundedBoost;
  body->move(displacement);
  prevGrounded = body->isGrounded();
}

// Merely leaves a request for the next PlayerMovement; in the air it is ignored, so there is no
// second jump.
void FpsController::Jumping() {
  if (const eng::CharacterController* body = controller.get(); body && body->isGrounded()) jump = true;
}

// --- Look and recoil ------------------------------------------------------------------------------------

void FpsController::applyPitch() {
  // The stored value itself is limited, not just the camera angle. With a limit of 80, a pull to
  // 95 is kept as 80, and the next move back shows at once instead of first using up 15 hidden
  // degrees.
  rotation = eng::math::clamp(rotation, -pitchLimit(), pitchLimit());
  if (eng::Object* camera = cameraTransform.get()) {
    eng::Transform& t = camera->transform();
    // The camera's x angle is the negative of rotation: 20 is written as -20. Its own y angle is
    // kept and roll is forced to 0.
    t.setLocalEulerAngles(eng::Vec3(-rotation, t.localEulerAngles().y, 0));
  }
}

// Sideways look turns the whole body, so walking follows it; up and down look goes into rotation
// and turns only the camera.
void FpsController::PlayerRotation(float horizontal, float vertical) {
  if (_IsAiming) {
    horizontal *= _AimingSensitivityMultiplier;
    vertical *= _AimingSensitivityMultiplier;
  }
  if (gameEnded()) return;
  if (eng::Object* node = myTransform.get())
    node->transform().rotate(eng::Vec3(0, 1, 0), horizontal * kLookDegreesPerUnit, eng::Space::Self);
  rotation += vertical * kLookDegreesPerUnit;
  applyPitch();
}

// Recoil adds the kick to the pitch at once and notes separately how much of it is to be taken
// back later. Shots in quick succession add up in both.
void FpsController::PlayerShotRotation(float vertical) {
  _ActualReturningAmount += _ReturningAmount;
  rotation += vertical;
  applyPitch();
}

// Each call takes back a share of what is still owed. With 2 owed and a speed of 0.1 the steps are
// 0.2, 0.18, 0.162 and so on, fast at first and then fading. If the returning amount is smaller
// than the kick, the view stays raised by the difference.
void FpsController::RecoilReturningUpdate() {
  if (_ActualReturningAmount <= 0) return;
  const float step = _ActualReturningAmount * _RecoilReturningSpeed;
  _ActualReturningAmount -= step;
  rotation -= step;
  applyPitch();
}

// --- Fire -------------------------------------------------------------------------------------------------

void FpsController::PlayerFiring() {
  // The magazine count is already full again while this animation runs, so the count alone would
  // not stop a shot.
  if (animatorBool("changeMagazine")) return;
  if (animatorBool("grenade")) {
    const SoldierWW1* soldier = _Soldier.get();
    const Ranks* rank = soldier ? soldier->_Rank.get() : nullptr;
    // A running grenade throw holds back fire only for the infantryman rank; a soldier of another
    // rank, or one without a rank, may go on firing.
    if (rank && rank->_Rank == GlobalEnums::Rank::Infantryman) return;
  }
  // Rockets need only the loaded flag. The soldier and his magazine are not asked, so a launcher
  // works without either.
  if (_ShootsRockets) {
    if (_IsLoaded) fireRocket();
    return;
  }
  const SoldierWW1* soldier = _Soldier.get();
  // fireHitScan and applyHit use _Soldier without testing it, so they rely on this check; a new
  // caller has to make it too.
  if (soldier && soldier->_MagazineCapacity >= 1 && _IsLoaded) fireHitScan();
}

// The effect is left out when its template or the muzzle is not set, and the shot goes on without
// it.
void FpsController::makeMuzzleEffect() {
  const eng::Object* muzzle = _FpsShotTransform.get();
  if (!_FpsShotParticle || !muzzle) return;
  eng::instantiate(*_FpsShotParticle, muzzle->transform().position(), muzzle->transform().rotation(),
                   _FpsShotTransform.get());
}

void FpsController::fireRocket() {
  // Cleared first, so the next frame with the button held does not launch again.
  _IsLoaded = false;
  if (WeaponKickBack* kick = _WeaponKickBack.get()) kick->Kickback(_IsAiming);
  PlayerShotRotation(_RecoilKick);
  ++SavedValues::_FpsShotsFired;
  makeMuzzleEffect();
  const eng::Object* spread = _ShootingSpreadTransform.get();
  // Without a spread node no rocket is made, yet the shot still counts, kicks and starts the
  // reload.
  if (_RocketTemplate && spread) {
    const eng::Quat aim = spread->transform().rotation();
    eng::Object* rocket = eng::instantiate(*_RocketTemplate, spread->transform().position(), aim);
    if (FlyingRocket* flying = rocket ? rocket->getComponent<FlyingRocket>() : nullptr) {
      const SoldierWW1* soldier = _Soldier.get();
      flying->InitRocket(soldier ? soldier->_Damage : 0, aim);
      Explosive* explosive = flying->_Explosive.get();
      // The rocket's own reference comes first; the search through its children covers templates
      // that leave it unset.
      if (!explosive) explosive = rocket->getComponentInChildren<Explosive>(true);
      // Marked before the rocket is under way, so its explosion counts as the player's.
      if (explosive) explosive->_IsOwnedByFpsPlayer = true;
    }
  }
  // The reload always goes through the magazine change, since a launcher holds one rocket at a
  // time.
  schedule("StartChangeMagazine", &FpsController::StartChangeMagazine, StartReloadingDelay);
}

void FpsController::fireHitScan() {
  SoldierWW1& soldier = *_Soldier;
  eng::Object* spread = _ShootingSpreadTransform.get();
  const eng::Camera* weaponCamera = _WeaponCamera.get();
  // The ray starts at the weapon camera, not the muzzle, so the shot lands where the player looks
  // even though the barrel sits to one side.
  const eng::Vec3 origin = weaponCamera ? weaponCamera->transform().position() : transform().position();
  const eng::Vec3 aim = weaponCamera ? weaponCamera->transform().forward() : transform().forward();

  // The limit in degrees to either side of the aim. A spread of 2 allows up to 2 from the hip and
  // up to 1 when aiming.
  const float s = _IsAiming ? _RecoilSpread * 0.5f : _RecoilSpread;
  eng::Vec3 direction = aim;
  eng::Vec3 spreadAt = origin;
  if (spread) {
    // The node is lined up with the aim before each shot; otherwise it would keep the last shot's
    // turn and the errors would add up.
    spread->transform().setForward(aim);
    const float a = eng::Random::shared().rangeClosed(-s, s);
    const float b = eng::Random::shared().rangeClosed(-s, s);
    spread->transform().rotate(eng::Vec3(a, b, 0), eng::Space::Self);
    direction = spread->transform().forward();
    spreadAt = spread->transform().position();
  }
  // Counted whether or not the ray meets something.
  ++SavedValues::_FpsShotsFired;

  const std::optional<eng::RaycastHit> hit = fireRay(origin, direction, _FpsRange, _HittingLayers);
  if (hit) applyHit(*hit);

  if (WeaponKickBack* kick = _WeaponKickBack.get()) kick->Kickback(_IsAiming);
  if (BoltMechanism* bolt = _BoltMechanism.get()) bolt->TriggerSpring();
  if (BoltMechanism* bolt = _BoltMechanism2.get()) bolt->TriggerSpring();
  if (ShellEjector* ejector = _ShellEjector.get()) ejector->EjectShell();
  // The kick comes after the ray has been cast, so it shifts the next shot and not this one.
  PlayerShotRotation(_RecoilKick);
  makeMuzzleEffect();
  if (const FpsShotTrail* trailTemplate = _FpsShotTrailTemplate.get())
    if (eng::Object* muzzle = _FpsShotTransform.get()) {
      // A miss draws the trail to the end of the range along the scattered direction, so the line
      // agrees with the ray.
      const eng::Vec3 end = hit ? hit->point : spreadAt + direction * _FpsRange;
      if (FpsShotTrail* trail =
              eng::instantiate(*trailTemplate, muzzle->transform().position(), muzzle->transform().rotation()))
        trail->SetTrail(muzzle, end);
    }

  // Tested before the count goes down, so 1 means this was the last round. From a magazine of 5,
  // the shots at 5, 4, 3 and 2 lead to a normal reload and the shot at 1 to a magazine change.
  if (soldier._MagazineCapacity <= 1) {
    if (_HasShootAnimation) setAnimatorBool("shoot", true);
    schedule("StartChangeMagazine", &FpsController::StartChangeMagazine, StartReloadingDelay);
  } else if (_HasShootAnimation) {
    // Nothing is scheduled on this path: the weapon stays unloaded until EndReloading or IsLoaded
    // is called or the auto reload time runs out.
    setAnimatorBool("shoot", true);
  } else {
    schedule("StartReloading", &FpsController::StartReloading, StartReloadingDelay);
  }
  --soldier._MagazineCapacity;
  // Restarts the delay that the shooting assist has to wait before its next shot.
  _DelayAutoShootTimer = 0;
  _IsLoaded = false;
}

// Decides by what the hit object carries, in the order body part, vehicle, water, anything else.
// An explosive is set off first and does not end the search, so an object that is also one of the
// others gets that treatment as well.
void FpsController::applyHit(const eng::RaycastHit& hit) {
  GameController* h = hub();
  eng::Object* node = hit.node;
  if (!node) return;
  const SoldierWW1& shooter = *_Soldier;
  // Every effect sits at the hit point, turned by the normal's components read as Euler degrees.
  const eng::Quat turn = eng::math::euler(hit.normal.x, hit.normal.y, hit.normal.z);
  auto effectAt = [&](const eng::Ref<eng::Object>& effect) {
    if (effect) eng::instantiate(*effect, hit.point, turn);
  };

  if (Explosive* explosive = node->getComponent<Explosive>()) {
    // The owner is set before the explosion, which could not know it otherwise.
    explosive->_IsOwnedByFpsPlayer = true;
    explosive->Explode();
  }

  FpsCanvasUpdateButtons* overlay = h ? h->_FpsCanvasUpdateButtons.get() : nullptr;
  if (Bone* bone = node->getComponent<Bone>()) {
    if (overlay) overlay->FpsEnemyHit();
    SoldierWW1_Soldier* target = bone->_SoldierParent.get();
    if (!target) return;
    // A shooter's damage of 10 becomes 30, or 20 on difficulty 2; a head hit makes that 150 or
    // 100.
    int damage = shooter._Damage * (SavedValues::_Difficulty == 2 ? 2 : 3);
    if (bone->_IsHead) {
      ++SavedValues::_FpsHeadshots;
      damage *= 5;
    }
    target->TakeDamage(damage, GlobalEnums::TypeOfDamage::FromFps);
    // A hit on the shooter's own side still does full damage; it only adds the spoken complaint.
    if (target->_Faction == shooter._Faction && target->_Head)
      if (VoiceoverManager* voices = h ? h->_VoiceoverManager.get() : nullptr)
        voices->RequestFriendlyFireVoiceover(target->_Head.get(), target);
    if (h && h->_BloodParticle) eng::instantiate(*h->_BloodParticle, hit.point, turn);
    target->_EnemySawFPS = true;
    // A bone without a body of its own takes no push.
    eng::RigidBody* body = node->getComponent<eng::RigidBody>();
    // The body's heading is used rather than the camera's, so looking up or down does not tilt the
    // push.
    const eng::Vec3 forward = myTransform ? myTransform->transform().forward() : transform().forward();
    if (body) body->addForce(forward * kBonePush);
    if (bone->_IsHead) {
      if (overlay) overlay->FpsHeadshotHit();
      // Comes on top of the push above, so a head gets both, just as a headshot flashes both
      // markers.
      if (body) body->addForce(forward * kHeadPush);
    }
  } else if (SoldierWW1_MilitaryVehicle* vehicle = node->getComponent<SoldierWW1_MilitaryVehicle>()) {
    // Vehicles take the plain damage, without the factors used for soldiers.
    vehicle->TakeDamage(shooter._Damage, GlobalEnums::TypeOfDamage::FromFps);
    if (h) effectAt(h->_VehicleHitEffect);
  } else if (node->layer() == runtime().layers().layer("Water")) {
    if (h) effectAt(h->_WaterHitEffect);
  } else {
    if (hit.collider)
      if (IHittable* prop = hit.collider->object().getComponent<IHittable>()) prop->OnHit(shooter._Damage);
    if (h) effectAt(h->_GroundHitEffect);
  }
}

// Fires for the player once the aim has rested on a target long enough. The ray is shorter than
// the weapon's own range and uses the hub's layer mask, not _HittingLayers.
void FpsController::ShootingAssistStep() {
  const eng::Camera* weaponCamera = _WeaponCamera.get();
  const GameController* h = hub();
  if (!weaponCamera || !h) return;
  const std::optional<eng::RaycastHit> hit =
      fireRay(weaponCamera->transform().position(), weaponCamera->transform().forward(),
              kAssistRangeShare * _FpsRange, h->_FpsAutoShootLayermask);
  if (!hit || !hit->collider) {
    // Aiming at nothing loses the time gathered so far, while a hit on another layer merely pauses
    // it.
    _RequiredAutoShootingTimer = 0;
    return;
  }
  const eng::Object& target = hit->collider->object();
  const bool onAssistLayer = target.layer() == _AutoshootLayer;
  if (_RequiredAutoShootingTimer < _RequiredAutoShootingTime) {
    if (onAssistLayer) _RequiredAutoShootingTimer += eng::Time::deltaTime();
    // The frame that fills the timer does not fire yet. With 0.25 s required and frames of 0.1 s,
    // three frames fill it and the fourth can shoot.
    return;
  }
  if (!onAssistLayer || !hit->node) return;
  const AutoShootTarget* mark = hit->node->getComponent<AutoShootTarget>();
  const SoldierWW1* soldier = mark ? mark->_Soldier.get() : nullptr;
  // The timer is not reset by a shot, so while the aim stays on something, later shots wait only
  // for the reload and _DelayInAutoShoot.
  if (soldier && soldier->_Faction == GlobalEnums::Faction::Enemy) PlayerFiring();
}

// --- Reload and magazine cycle ------------------------------------------------------------------------

void FpsController::StartReloading() {
  // Asks for the parameter first because not every weapon's animator has a reload; nothing else
  // starts the load here, so such a weapon depends on its auto reload time.
  if (eng::Animator* animator = _Animator.get(); animator && animator->hasParameter("reloading"))
    animator->setBool("reloading", true);
}

void FpsController::EndReloading() {
  // For weapons that fill the whole magazine in one reload instead of loading a single round.
  if (_ResetAmmoOnEndReloading)
    if (SoldierWW1* soldier = _Soldier.get()) soldier->_MagazineCapacity = soldier->_MaxMagazineCapacity;
  setAnimatorBool("reloading", false);
  _IsLoaded = true;
}

void FpsController::EndShoot() { setAnimatorBool("shoot", false); }

// With an animation the weapon loads when EndChangeMagazine is called; without one a fixed delay
// does it, so the weapon cannot stay empty for want of an animation.
void FpsController::StartChangeMagazine() {
  if (eng::Animator* animator = _Animator.get(); animator && animator->hasParameter("changeMagazine"))
    animator->setBool("changeMagazine", true);
  else
    schedule("IsLoaded", &FpsController::IsLoaded, kLoadWithoutAnimation);
  if (ShellEjector* ejector = _ShellEjector.get(); ejector && ejector->_NoAmmoClip) ejector->EjectNoAmmoClip();
  // The count is full from the start of the change, but firing waits for _IsLoaded.
  if (SoldierWW1* soldier = _Soldier.get()) soldier->_MagazineCapacity = soldier->_MaxMagazineCapacity;
}

void FpsController::EndChangeMagazine() {
  setAnimatorBool("changeMagazine", false);
  // With a delay the weapon stays unloaded for that long after the animation. _LoadingBlocked
  // keeps the auto reload from cutting it short and a repeated call from scheduling a second load.
  if (MagazineReloadedDelay == 0) {
    _IsLoaded = true;
  } else if (!_LoadingBlocked) {
    _IsLoaded = false;
    _LoadingBlocked = true;
    schedule("IsLoaded", &FpsController::IsLoaded, MagazineReloadedDelay);
  }
}

// Sets the state and does not ask for it, in spite of its name. It is the scheduled end of a
// magazine change and also lifts the block on the auto reload.
void FpsController::IsLoaded() {
  _IsLoaded = true;
  _LoadingBlocked = false;
}

// --- Late step: zoom, gun mover, crouch height, recoil return ------------------------------------------

void FpsController::returnGunMover(float t) {
  // Moves the gun a share t of the way to its resting place, which depends on the stance: 4 units
  // away with t at 0.25, it moves 1.
  eng::Object* mover = _GunMover.get();
  const eng::Object* target = (_IsCrouching ? _WeaponCrouchingPosition : _WeaponNormalPosition).get();
  if (!mover || !target) return;
  const eng::Vec3 at = mover->transform().position();
  mover->transform().setPosition(at + (target->transform().position() - at) * t);
}

void FpsController::onLateStep() {
  const float dt = eng::Time::deltaTime();
  eng::Camera* mainCamera = MainCamera();
  eng::Camera* weaponCamera = _WeaponCamera.get();
  if (!_IsAiming) {
    // Each frame covers a share of what is left, about 4 percent at 0.02 s. The clamp stops a very
    // long frame from overshooting the target.
    const float t = eng::math::clamp01(2 * dt);
    easeFieldOfView(mainCamera, kFieldOfView, t);
    easeFieldOfView(weaponCamera, kFieldOfView, t);
    returnGunMover(eng::math::clamp01(_ExitAimingSpeed * dt));
  } else if (eng::Object* mover = _GunMover.get()) {
    // During a magazine change the gun goes down and the zoom opens at half the usual rate.
    // _IsAiming stays set, so the aim comes back by itself when the change ends.
    if (animatorBool("changeMagazine")) {
      returnGunMover(eng::math::clamp01(_ExitAimingSpeed * dt));
      const float t = eng::math::clamp01(dt);
      easeFieldOfView(mainCamera, kFieldOfView, t);
      easeFieldOfView(weaponCamera, kFieldOfView, t);
    } else {
      if (const eng::Object* target = _WeaponAimingPosition.get()) {
        const eng::Vec3 at = mover->transform().position();
        mover->transform().setPosition(at + (target->transform().position() - at) *
                                                eng::math::clamp01(_AimingSpeed * dt));
      }
      const float t = eng::math::clamp01(2 * dt);
      easeFieldOfView(mainCamera, _ZoomedFieldOfView, t);
      easeFieldOfView(weaponCamera, _ZoomedFieldOfView, t);
    }
  }

  if (!_IsPlane)
    if (eng::Object* camera = cameraTransform.get()) {
      eng::Transform& t = camera->transform();
      const eng::Vec3 target = _IsCrouching ? _CrouchingCameraPosition : _StandingUpCameraLocalPosition;
      // Going down is quicker than getting up: at 0.02 s per frame, 12 percent of the remaining
      // way against 9.
      const float rate = _IsCrouching ? 6.0f : 4.5f;
      t.setLocalPosition(t.localPosition() + (target - t.localPosition()) * eng::math::clamp01(rate * dt));
    }

  RecoilReturningUpdate();
}

// --- Aiming, grenade, crouch -----------------------------------------------------------------------------

void FpsController::AimingButtonPressed() { SetAiming(!_IsAiming); }

// The crosshair is looked up on first use and kept. It fades only for weapons that ask for it, and
// leaving the aim always brings it back.
void FpsController::SetAiming(bool IsAiming) {
  _IsAiming = IsAiming;
  if (!_Crosshair) _Crosshair = eng::findObjectOfType<Crosshair>();
  setAlpha(_Crosshair.get(), _HideCrosshairOnAiming && _IsAiming ? 0.0f : 1.0f);
  if (ScopeSight* scope = _ScopeSight.get()) scope->SetScopeAiming(IsAiming);
}

void FpsController::PressThrowGrenade() {
  // The running animation is the lock against a second throw, so a body without an animator cannot
  // throw at all.
  if (_IsPlane || !_Animator || animatorBool("grenade")) return;
  if (_GrenadeCount <= 0) return;
  // The grenade is paid for when the throw begins, not when it leaves the hand.
  --_GrenadeCount;
  setAnimatorBool("grenade", true);
}

void FpsController::PressCrouch() {
  if (_IsPlane) return;
  _IsCrouching = !_IsCrouching;
  // Mirrored for code that has no access to this body.
  SavedValues::_IsFpsCrouching = _IsCrouching;
}

// --- Interaction ----------------------------------------------------------------------------------------

IInteractable* FpsController::InteractingObject() const {
  // The object is remembered as a component, so one destroyed in the meantime reads as none; the
  // interface is recovered by a cast each time it is needed.
  return dynamic_cast<IInteractable*>(_InteractingObject.get());
}

void FpsController::onTriggerEnter(eng::Collider& other) {
  // Bodies that cannot interact leave the button alone, on leaving a trigger as well as on
  // entering.
  if (!_UnitCanInteract) return;
  IInteractable* thing = other.object().getComponent<IInteractable>();
  FpsCanvasUpdateButtons* overlay = FpsCanvasUpdateButtons::_I.get();
  if (!thing || !overlay) return;
  overlay->ActivateInteractButton(true);
  _InteractingObject = dynamic_cast<eng::Component*>(thing);
  thing->SetInteractImageAndText();
}

void FpsController::onTriggerExit(eng::Collider& other) {
  if (!_UnitCanInteract) return;
  FpsCanvasUpdateButtons* overlay = FpsCanvasUpdateButtons::_I.get();
  if (!other.object().getComponent<IInteractable>() || !overlay) return;
  // Leaving any interactable's trigger forgets the remembered one, even while inside another.
  overlay->ActivateInteractButton(false);
  _InteractingObject = nullptr;
}

void FpsController::PressInteract() {
  if (_IsPlane) return;
  // An interaction may take the soldier away from his weapon, so it waits until none of these
  // animations is running.
  if (animatorBool("changeMagazine") || animatorBool("grenade") || animatorBool("reloading")) return;
  if (IInteractable* thing = InteractingObject()) thing->Interact();
}

// --- Animator -------------------------------------------------------------------------------------------

bool FpsController::animatorBool(const char* name) const {
  // Without an animator the answer is false, so the checks built on it do not hold such a body
  // back.
  const eng::Animator* animator = _Animator.get();
  return animator && animator->getBool(name);
}

void FpsController::setAnimatorBool(const char* name, bool value) {
  if (eng::Animator* animator = _Animator.get()) animator->setBool(name, value);
}

void FpsController::ResetAnimation() {
  eng::Animator* animator = _Animator.get();
  if (!animator) return;
  // Goes through the animator's own list, so flags this class does not know are cleared too.
  for (const eng::AnimParamDef& parameter : animator->parameters()) animator->setBool(parameter.name, false);
}

eng::Camera* FpsController::MainCamera() const { return mainCamera_.get(); }

std::optional<eng::RaycastHit> FpsController::fireRay(const eng::Vec3& origin, const eng::Vec3& direction,
                                                     float range, eng::LayerMask mask) {
  // A soldier's walking capsule encloses his bones and would stop the shot before it reached them,
  // so it is passed over and the bone behind it decides between head and body. The first hit left
  // counts, which makes the result depend on the order raycastAll gives.
  for (const eng::RaycastHit& hit : eng::physics().raycastAll(origin, direction, range, mask)) {
    const bool soldierCapsule = dynamic_cast<const eng::CharacterController*>(hit.collider) &&
                                hit.collider->object().getComponent<SoldierWW1_Soldier>();
    if (!soldierCapsule) return hit;
  }
  return std::nullopt;
}

void FpsController::easeFieldOfView(eng::Camera* camera, float target, float t) {
  // A step of t towards the target: from 60 to 20 with t at 0.25 gives 50, then 42.5.
  if (camera) camera->fieldOfView += (target - camera->fieldOfView) * t;
}

// Each PitchChanger is taken from the object of its shot sound source. A source that is not set
// leaves its field as it was.
void FpsController::takeShotPitchChangers() {
  SoldierWW1* soldier = _Soldier.get();
  if (!soldier) return;
  if (const eng::AudioSource* s = soldier->_ShotSoundAudioSource1.get())
    soldier->_ShotAudioSource1pitch = s->object().getComponent<PitchChanger>();
  if (const eng::AudioSource* s = soldier->_ShotSoundAudioSource2.get())
    soldier->_ShotAudioSource2pitch = s->object().getComponent<PitchChanger>();
}

void FpsController::describe(eng::Binder<FpsController>& b) {
  using F = FpsController;
  // The bound names include the reload steps such as EndReloading and EndChangeMagazine, so
  // renaming one of these strings cuts off whoever calls it by name.
  b.base<eng::Component>()
      .field("_IsPlane", &F::_IsPlane)
      .field("_IsArtillery", &F::_IsArtillery)
      .field("myTransform", &F::myTransform)
      .field("cameraTransform", &F::cameraTransform)
      .field("controller", &F::controller)
      .field("_Animator", &F::_Animator)
      .field("_WeaponCamera", &F::_WeaponCamera)
      .field("_Soldier", &F::_Soldier)
      .field("_WeaponKickBack", &F::_WeaponKickBack)
      .field("_GunMover", &F::_GunMover)
      .field("_WeaponAimingPosition", &F::_WeaponAimingPosition)
      .field("_WeaponNormalPosition", &F::_WeaponNormalPosition)
      .field("_WeaponCrouchingPosition", &F::_WeaponCrouchingPosition)
      .field("_FpsRange", &F::_FpsRange)
      .field("_ZoomedFieldOfView", &F::_ZoomedFieldOfView)
      .field("_HasShootAnimation", &F::_HasShootAnimation)
      .field("_HittingLayers", &F::_HittingLayers)
      .field("_IsLoaded", &F::_IsLoaded)
      .field("_IsAiming", &F::_IsAiming)
      .field("_Speed", &F::_Speed)
      .field("rotation", &F::rotation)
      .field("jump", &F::jump)
      .field("prevGrounded", &F::prevGrounded)
      .field("_ActualAudioSource", &F::_ActualAudioSource)
      .field("_GrenadeCount", &F::_GrenadeCount)
      .field("_ShootingSpreadTransform", &F::_ShootingSpreadTransform)
      .field("_RecoilSpread", &F::_RecoilSpread)
      .field("_AutoReloadTime", &F::_AutoReloadTime)
      .field("_AutoReloadTimer", &F::_AutoReloadTimer)
      .field("_FpsShotParticle", &F::_FpsShotParticle)
      .field("_FpsShotTransform", &F::_FpsShotTransform)
      .field("_FpsShotTrailTemplate", &F::_FpsShotTrailTemplate)
      .field("_RecoilKick", &F::_RecoilKick)
      .field("_ReturningAmount", &F::_ReturningAmount)
      .field("_RecoilReturningSpeed", &F::_RecoilReturningSpeed)
      .field("_ActualReturningAmount", &F::_ActualReturningAmount)
      .field("_AutoshootLayer", &F::_AutoshootLayer)
      .field("_DelayInAutoShoot", &F::_DelayInAutoShoot)
      .field("_DelayAutoShootTimer", &F::_DelayAutoShootTimer)
      .field("_RequiredAutoShootingTime", &F::_RequiredAutoShootingTime)
      .field("_RequiredAutoShootingTimer", &F::_RequiredAutoShootingTimer)
      .field("MagazineReloadedDelay", &F::MagazineReloadedDelay)
      .field("StartReloadingDelay", &F::StartReloadingDelay)
      .field("_LoadingBlocked", &F::_LoadingBlocked)
      .field("_AimingSpeed", &F::_AimingSpeed)
      .field("_ExitAimingSpeed", &F::_ExitAimingSpeed)
      .field("_PlaneMovementSpeed", &F::_PlaneMovementSpeed)
      .field("_BoltMechanism", &F::_BoltMechanism)
      .field("_BoltMechanism2", &F::_BoltMechanism2)
      .field("_ShellEjector", &F::_ShellEjector)
      .field("_Crosshair", &F::_Crosshair)
      .field("_ScopeSight", &F::_ScopeSight)
      .field("_HideCrosshairOnAiming", &F::_HideCrosshairOnAiming)
      .field("_AimingSensitivityMultiplier", &F::_AimingSensitivityMultiplier)
      .field("_StandingUpCameraLocalPosition", &F::_StandingUpCameraLocalPosition)
      .field("_CrouchingCameraPosition", &F::_CrouchingCameraPosition)
      .field("_IsCrouching", &F::_IsCrouching)
      .field("_SetsActualFpsInstance", &F::_SetsActualFpsInstance)
      .field("_IsSovietUnit", &F::_IsSovietUnit)
      .field("_ResetAmmoOnEndReloading", &F::_ResetAmmoOnEndReloading)
      .field("_ShootsRockets", &F::_ShootsRockets)
      .field("_RocketTemplate", &F::_RocketTemplate)
      .field("_UnitSupportsShootingAssist", &F::_UnitSupportsShootingAssist)
      .field("_CarDriverTemplate", &F::_CarDriverTemplate)
      .field("_UnitCanInteract", &F::_UnitCanInteract)
      .method("AimingButtonPressed", &F::AimingButtonPressed)
      .method("PressThrowGrenade", &F::PressThrowGrenade)
      .method("PressCrouch", &F::PressCrouch)
      .method("PressInteract", &F::PressInteract)
      .method("Jumping", &F::Jumping)
      .method("ResetAnimation", &F::ResetAnimation)
      .method("StartReloading", &F::StartReloading)
      .method("EndReloading", &F::EndReloading)
      .method("EndShoot", &F::EndShoot)
      .method("StartChangeMagazine", &F::StartChangeMagazine)
      .method("EndChangeMagazine", &F::EndChangeMagazine)
      .method("IsLoaded", &F::IsLoaded);
}

}  // namespace game
