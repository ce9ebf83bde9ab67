/*
 * Runs a mounted gun that the player aims, fires and kicks about. Each frame onFrame re-arms the
 * gun by timer, then fires, then applies the look input, so a shot leaves along the pose of the
 * frame before. PlayerFiring sends one ray, hands a hit to applyGunHit and pushes the mount and
 * weapon camera out of place; onLateStep eases them back and blends field of view and gun position
 * for aiming. The _IsLoaded flag ties these together: a shot clears it and the timer sets it. The
 * rest position of the mount is read in onCreate, before a shot can move it.
 */
#include "control/fps_controller_soldier_static_machinegun.hpp"

#include <cmath>
#include <optional>

#include "battlefield/explosive.hpp"
#include "control/bolt_mechanism.hpp"
#include "control/crosshair.hpp"
#include "control/fps_canvas_update_buttons.hpp"
#include "control/fps_shot_trail.hpp"
#include "control/scope_sight.hpp"
#include "control/shell_ejector.hpp"
#include "control/weapon_kick_back.hpp"
#include "core/game_controller.hpp"
#include "core/level_weather_manager.hpp"
#include "core/mode_manager.hpp"
#include "core/saved_values.hpp"
#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/ui_group.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "sandbox/sandbox_weather_manager.hpp"
#include "units/bone.hpp"
#include "units/soldier_ww1.hpp"
#include "units/soldier_ww1_military_vehicle.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace game {

namespace {

GameController* hub() { return GameController::_I.get(); }

// Without a hub the game counts as still running, so the gun works in a scene that has none.
bool gameEnded() {
  const GameController* h = hub();
  return h && h->_GameEnded;
}

void showCrosshair() {
  if (const GameController* h = hub())
    if (Crosshair* crosshair = h->_Crosshair.get())
      if (eng::UiGroup* group = crosshair->_CanvasGroup.get()) group->alpha = 1;
}

// Closes the share t of the gap to the target in the parent's space. Callers clamp t to 0..1, so t
// = 1 lands on the target and nothing overshoots.
void moveLocalToward(eng::Object* node, const eng::Vec3& target, float t) {
  if (!node) return;
  eng::Transform& tr = node->transform();
  tr.setLocalPosition(tr.localPosition() + (target - tr.localPosition()) * t);
}

// Works in world space, because the two nodes need not share a parent. The target's position is
// read anew on each call, so a target that moves is followed.
void moveToward(eng::Object* node, const eng::Object* target, float t) {
  if (!node || !target) return;
  const eng::Vec3 at = node->transform().position();
  node->transform().setPosition(at + (target->transform().position() - at) * t);
}

}  // namespace

// The template names the gun's own view in cameraTransform: the main camera is the one on that node.
void FpsController_Soldier_StaticMachinegun::onCreate() {
  controller = getComponent<eng::CharacterController>();
  _HasShootAnimation = false;
  eng::Object* view = cameraTransform.get();
  mainCamera_ = view ? view->getComponent<eng::Camera>() : nullptr;
  if (SavedValues::_QualityLevel > 3) {
    if (eng::Camera* camera = mainCamera_.get()) camera->farClip = 2000;
    if (const ScopeSight* scope = _ScopeSight.get())
      if (eng::Camera* scopeCam = scope->_ScopeCam.get()) scopeCam->farClip = 2000;
  }

  // The sandbox and the level each have their own weather manager, and whichever is present hangs
  // its rain on the gun.
  GameController* h = hub();
  if (h)
    if (const SandboxController* sandbox = h->SandboxController())
      if (SandboxWeatherManager* weather = sandbox->_SandboxWeatherManager.get())
        weather->AddFpsRainPrefabToTransform(&transform());
  if (LevelWeatherManager* weather = eng::findObjectOfType<LevelWeatherManager>())
    weather->AddFpsRainTemplateToTransform(&transform());

  showCrosshair();
  if (h)
    if (FpsController* seated = h->_ActualFpsInstance.get()) {
      // The gun shoots with the seated soldier's record unless its template brings one.
      if (!_Soldier) _Soldier = seated->_Soldier;
      // This comes after the record is taken over. Only the object is switched off; the hub's
      // reference to the seated soldier stays as it was.
      seated->object().setActive(false);
    }
  if (FpsCanvasUpdateButtons* overlay = FpsCanvasUpdateButtons::_I.get()) overlay->ActivateMg42Layout();
  // This is the position the late step pulls the mount back to after each kick. Without a mount
  // the bound value stays.
  if (const eng::Object* mount = rotationTransform.get())
    _RotationTransformStartPosition = mount->transform().localPosition();
}

void FpsController_Soldier_StaticMachinegun::onEnable() { showCrosshair(); }

void FpsController_Soldier_StaticMachinegun::onFrame() {
  const float dt = eng::Time::deltaTime();
  const eng::Input& in = eng::Input::get();

  // The timer is the gun's only re-arm: no animation cycle loads it.
  if (_AutoReloadTime > 0 && !_IsLoaded) {
    // The surplus over the reload time is dropped, so the rate of fire is rounded to whole frames.
    // With a reload of 0.1 s and frames of 0.03 s the timer passes 0.03, 0.06, 0.09 and 0.12,
    // which gives a shot every fourth frame.
    _AutoReloadTimer += dt;
    if (_AutoReloadTimer >= _AutoReloadTime) {
      _AutoReloadTimer = 0;
      _IsLoaded = true;
    }
  }
  // Counts loaded time only. The shooting assist below waits until it has reached
  // _DelayInAutoShoot.
  if (_IsLoaded) _DelayAutoShootTimer += dt;

  if (in.keyDown(eng::Key::G)) PressThrowGrenade();
  if (in.keyDown(eng::Key::C)) PressCrouch();
  if (gameEnded()) return;

  if (in.virtualButton("fireBtn") || in.key(eng::Key::Space))
    PlayerFiring();
  else if (SavedValues::_ShootingAssist == 1 && _DelayInAutoShoot <= _DelayAutoShootTimer)
    ShootingAssistStep();

  const eng::Camera* camera = MainCamera();
  // A narrower view slows the look by the same ratio: at half of kFieldOfView a drag turns the gun
  // half as far, so aiming stays steady when zoomed.
  const float zoom = camera ? camera->fieldOfView / kFieldOfView : 1.0f;
  const eng::Vec2 look = in.virtualAxis("Touchpad") * (SavedValues::_LookSensitivity * zoom);
  PlayerRotation(look.x, look.y);
}

void FpsController_Soldier_StaticMachinegun::PlayerRotation(float horizontal, float vertical) {
  if (_IsAiming) {
    horizontal *= _AimingSensitivityMultiplier;
    vertical *= _AimingSensitivityMultiplier;
  }
  if (gameEnded()) return;
  if (eng::Object* mount = rotationTransform.get()) {
    float yaw = mount->transform().localEulerAngles().y;
    // Brings the angle into -180..180 before the clamp. A mount at -10 degrees may read as 350,
    // which the clamp would otherwise throw to +45. With a look input of 2 it goes from -10 to -2.
    if (yaw > 180) yaw -= 360;
    yaw = eng::math::clamp(yaw + horizontal * kTraversePerUnit, -kTraverseLimit, kTraverseLimit);
    mount->transform().setLocalEulerAngles(eng::Vec3(0, yaw, 0));
  }
  // The pitch is accumulated in rotation and never read back from the node, so it needs no
  // unwrapping. The view takes it with the sign turned, keeps its own yaw and gets no roll.
  rotation = eng::math::clamp(rotation + vertical * kLookDegreesPerUnit, -kGunPitchLimit, kGunPitchLimit);
  if (eng::Object* view = cameraTransform.get()) {
    eng::Transform& t = view->transform();
    t.setLocalEulerAngles(eng::Vec3(-rotation, t.localEulerAngles().y, 0));
  }
}

void FpsController_Soldier_StaticMachinegun::PlayerFiring() {
  // applyGunHit dereferences _Soldier without a check of its own and relies on this test. A
  // refused shot is not counted in the statistics either.
  if (!_IsLoaded || !_Soldier) return;
  ++SavedValues::_FpsShotsFired;

  eng::Camera* weaponCamera = _WeaponCamera.get();
  const eng::Vec3 origin = weaponCamera ? weaponCamera->transform().position() : transform().position();
  const eng::Vec3 aim = weaponCamera ? weaponCamera->transform().forward() : transform().forward();
  const float s = _IsAiming ? _RecoilSpread * 0.5f : _RecoilSpread;
  eng::Vec3 direction = aim;
  eng::Vec3 spreadAt = origin;
  if (eng::Object* spread = _ShootingSpreadTransform.get()) {
    // The node is first turned back onto the aim, otherwise the random turns of successive shots
    // would add up. Each axis then gets its own angle between -s and s; a _RecoilSpread of 2 gives
    // up to 2 either way, and up to 1 while aiming. Without the node the shot goes straight.
    spread->transform().setForward(aim);
    const float a = eng::Random::shared().rangeClosed(-s, s);
    const float b = eng::Random::shared().rangeClosed(-s, s);
    spread->transform().rotate(eng::Vec3(a, b, 0), eng::Space::Self);
    direction = spread->transform().forward();
    spreadAt = spread->transform().position();
  }

  // The origin and direction were read above, so this kick does not shift the current shot. With
  // the default of -0.07 the mount slides 0.07 back along its own axis and the weapon camera 0.07
  // forward.
  if (eng::Object* mount = rotationTransform.get())
    mount->transform().translate(eng::Vec3(0, 0, _MachinegunKickback), eng::Space::Self);
  if (weaponCamera) weaponCamera->transform().translate(eng::Vec3(0, 0, -_MachinegunKickback), eng::Space::Self);

  const std::optional<eng::RaycastHit> hit = fireRay(origin, direction, _FpsRange, _HittingLayers);
  if (hit) applyGunHit(*hit);

  if (WeaponKickBack* kick = _WeaponKickBack.get()) kick->Kickback(_IsAiming);
  if (BoltMechanism* bolt = _BoltMechanism.get()) bolt->TriggerSpring();
  if (BoltMechanism* bolt = _BoltMechanism2.get()) bolt->TriggerSpring();
  if (ShellEjector* ejector = _ShellEjector.get()) ejector->EjectShell();
  PlayerShotRotation(_RecoilKick);
  makeMuzzleEffect();
  if (const FpsShotTrail* trailTemplate = _FpsShotTrailTemplate.get())
    if (eng::Object* muzzle = _FpsShotTransform.get()) {
      // A miss draws the trail out to full range from the spread node, while the ray itself
      // started at the weapon camera.
      const eng::Vec3 end = hit ? hit->point : spreadAt + direction * _FpsRange;
      if (FpsShotTrail* trail =
              eng::instantiate(*trailTemplate, muzzle->transform().position(), muzzle->transform().rotation()))
        trail->SetTrail(muzzle, end);
    }
  _IsLoaded = false;
}

void FpsController_Soldier_StaticMachinegun::applyGunHit(const eng::RaycastHit& hit) {
  GameController* h = hub();
  eng::Object* node = hit.node;
  if (!node) return;
  const SoldierWW1& gunner = *_Soldier;
  const eng::Quat turn = eng::math::euler(hit.normal.x, hit.normal.y, hit.normal.z);
  auto effectAt = [&](const eng::Ref<eng::Object>& effect) {
    if (effect) eng::instantiate(*effect, hit.point, turn);
  };

  // Not part of the chain below: an explosive also goes on to the bone, vehicle, water or ground
  // case. Ownership is set first, so it is in place when the explosion runs.
  if (Explosive* explosive = node->getComponent<Explosive>()) {
    explosive->_IsOwnedByFpsPlayer = true;
    explosive->Explode();
  }

  FpsCanvasUpdateButtons* overlay = h ? h->_FpsCanvasUpdateButtons.get() : nullptr;
  if (Bone* bone = node->getComponent<Bone>()) {
    if (overlay) overlay->FpsEnemyHit();
    SoldierWW1_Soldier* target = bone->_SoldierParent.get();
    if (!target) return;
    // The gun's damage does not depend on the difficulty.
    const int bonus = gunner._Rank ? ModeManager::DamageBonusOfUnitLevel(*gunner._Rank) : 0;
    // With a rank bonus of 2 and a _Damage of 10 a body hit deals 2 + 30 = 32 and a head hit 160,
    // since the factor of five covers the bonus too.
    int damage = bonus + 3 * gunner._Damage;
    if (bone->_IsHead) {
      ++SavedValues::_FpsHeadshots;
      damage *= 5;
    }
    target->TakeDamage(damage, GlobalEnums::TypeOfDamage::FromFps);
    if (h && h->_BloodParticle) eng::instantiate(*h->_BloodParticle, hit.point, turn);
    target->_EnemySawFPS = true;
    eng::RigidBody* body = node->getComponent<eng::RigidBody>();
    const eng::Vec3 forward = myTransform ? myTransform->transform().forward() : transform().forward();
    if (body) body->addForce(forward * kBonePush);
    // A head takes this push on top of the one above.
    if (bone->_IsHead) {
      if (overlay) overlay->FpsHeadshotHit();
      if (body) body->addForce(forward * kHeadPush);
    }
  } else if (SoldierWW1_MilitaryVehicle* vehicle = node->getComponent<SoldierWW1_MilitaryVehicle>()) {
    // Vehicles take the plain _Damage, without the factor of three or the rank bonus.
    vehicle->TakeDamage(gunner._Damage, GlobalEnums::TypeOfDamage::FromFps);
    if (h) effectAt(h->_VehicleHitEffect);
  } else if (node->layer() == runtime().layers().layer("Water")) {
    if (h) effectAt(h->_WaterHitEffect);
  } else if (h) {
    effectAt(h->_GroundHitEffect);
  }
}

void FpsController_Soldier_StaticMachinegun::onLateStep() {
  const float dt = eng::Time::deltaTime();
  if (eng::Object* pod = _PodTurningPoint.get())
    if (const eng::Object* mount = rotationTransform.get()) {
      // Only the pitch of the look-at is kept. Yaw is pinned to 180 and roll to 0, so the pod
      // tilts with the mount without turning after it.
      pod->transform().lookAt(mount->transform());
      pod->transform().setLocalEulerAngles(eng::Vec3(pod->transform().localEulerAngles().x, 180, 0));
    }

  // At 0.02 s a frame a fifth of the offset returns, so 0.07 becomes 0.056 and then 0.0448. From
  // 0.1 s upward the clamp returns it all at once instead of overshooting.
  const float back = eng::math::clamp01(kKickReturnRate * dt);
  moveLocalToward(rotationTransform.get(), _RotationTransformStartPosition, back);
  eng::Camera* weaponCamera = _WeaponCamera.get();
  if (weaponCamera) moveLocalToward(&weaponCamera->object(), eng::Vec3(0, 0, 0), back);

  eng::Camera* mainCamera = MainCamera();
  const float zoom = eng::math::clamp01(2 * dt);
  if (!_IsAiming) {
    easeFieldOfView(mainCamera, kFieldOfView, zoom);
    easeFieldOfView(weaponCamera, kFieldOfView, zoom);
    moveToward(_GunMover.get(), _WeaponNormalPosition.get(), eng::math::clamp01(_ExitAimingSpeed * dt));
  } else if (eng::Object* mover = _GunMover.get()) {
    moveToward(mover, _WeaponAimingPosition.get(), eng::math::clamp01(_AimingSpeed * dt));
    easeFieldOfView(mainCamera, _ZoomedFieldOfView, zoom);
    easeFieldOfView(weaponCamera, kAimingWeaponFieldOfView, zoom);
  }
  RecoilReturningUpdate();
}

void FpsController_Soldier_StaticMachinegun::describe(eng::Binder<FpsController_Soldier_StaticMachinegun>& b) {
  using M = FpsController_Soldier_StaticMachinegun;
  b.base<FpsController>()
      .field("rotationTransform", &M::rotationTransform)
      .field("_RotationTransformStartPosition", &M::_RotationTransformStartPosition)
      .field("_PodTurningPoint", &M::_PodTurningPoint)
      .field("_MachinegunKickback", &M::_MachinegunKickback);
}

}  // namespace game
