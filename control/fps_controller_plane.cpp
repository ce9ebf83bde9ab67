/*
 * Turns the player's input into yaw, pitch and model roll, fires the wing guns by ray and lets the
 * plane model follow the view. Stick and look pad meet in PlayerRotation, where _IsAiming picks
 * slower rates. A shot goes from PlayerFiring through castGunRay to applyPlaneHit, which deals the
 * damage and picks the effect. The late step runs in a fixed order: ease the view and model, copy
 * the model's pose to the colliders, then bank by comparing the heading with _PrevForward from the
 * frame before.
 */
#include "control/fps_controller_plane.hpp"

#include <cmath>
#include <optional>

#include "battlefield/explosive.hpp"
#include "battlefield/falling_bomb.hpp"
#include "control/weapon_parts.hpp"
#include "core/game_controller.hpp"
#include "core/saved_values.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "units/bone.hpp"
#include "units/soldier_ww1.hpp"
#include "units/soldier_ww1_military_vehicle.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace game {

namespace {

GameController* hub() { return GameController::_I.get(); }

// A missing game controller counts as a battle still running.
bool gameEnded() {
  const GameController* h = hub();
  return h && h->_GameEnded;
}

}  // namespace

// --- Start ----------------------------------------------------------------------------------------------------

void FpsController_Plane::onStart() {
  // An instance with the flag off leaves the controller's current-instance reference alone.
  if (_SetsActualFpsInstance)
    if (GameController* h = hub()) h->_ActualFpsInstance = this;
  takeShotPitchChangers();
}

// --- Turning --------------------------------------------------------------------------------------------------

void FpsController_Plane::PlayerMovement(float horizontal, float vertical) {
  // A stick value of 1 becomes a turn input of 0.051 and a pitch input of 0.045. That turn is
  // below kLevelOutBelow, so the model keeps levelling out even then, whereas the look pad can go
  // past it.
  PlayerRotation(horizontal * kStickTurnScale, vertical * kStickPitchScale);
}

void FpsController_Plane::PlayerRotation(float horizontal, float vertical) {
  const float dt = eng::Time::deltaTime();
  // The clamps cap the turning speed whatever the source of the input. At 0.16 the yaw is 0.16 *
  // 12 * 80 = 153.6 degrees per second, or 44.8 while aiming.
  const float h = eng::math::clamp(horizontal, -kMaxTurnInput, kMaxTurnInput);
  const float v = eng::math::clamp(vertical, -kMaxPitchInput, kMaxPitchInput);

  eng::Object* visual = _VisualObject.get();
  if (visual) {
    eng::Transform& t = visual->transform();
    eng::Vec3 angles = t.eulerAngles();
    // Roll is added to the model's world angles, not to the body, so it does not alter the course.
    // At full turn input it is 0.16 * 2 * 140 = 44.8 degrees per second, or 11.2 while aiming.
    angles.z += h * (_IsAiming ? 0.5f : 2.0f) * (140 * dt);
    t.setEulerAngles(angles);
  }

  // The battle's end freezes the course; the model alone still answers.
  if (gameEnded()) return;

  if (eng::Object* node = myTransform.get())
    node->transform().rotate(eng::math::kUp, h * (_IsAiming ? 3.5f : 12.0f) * (80 * dt), eng::Space::Self);
  // The pitch builds up in the field first, so applyPitch() already works with this step's value.
  // Full input adds 0.045 * 12 * 80 = 43.2 degrees per second, or 16.2 while aiming.
  rotation += v * (_IsAiming ? 4.5f : 12.0f) * (80 * dt);
  applyPitch();

  // Above the threshold the roll added earlier stays and builds up; below it the model is drawn
  // back level.
  if (visual && h > -kLevelOutBelow && h < kLevelOutBelow) {
    eng::Transform& t = visual->transform();
    const float z = t.localEulerAngles().z;
    // deltaAngle takes the short way round: a roll of 350 is 10 degrees from level, and at 0.02 s
    // the step covers 4 percent of that, giving 350.4. The local x and y are pinned to 0 and 180,
    // which also removes any drift left by setting world angles.
    t.setLocalEulerAngles(eng::Vec3(0, 180, z + eng::math::clamp01(2 * dt) * eng::math::deltaAngle(z, 0)));
  }
}

// One correction of a full turn is made, so the input must lie within [-540, 540]: 270 becomes
// -90, but 600 becomes 240. Both 180 and -180 come back unchanged.
float FpsController_Plane::NormalizeAngle(float angle) {
  if (angle > 180) return angle - 360;
  if (angle < -180) return angle + 360;
  return angle;
}

// --- Late step: view, camera mount, colliders, bank -------------------------------------------------------------

void FpsController_Plane::easeViewToward(float fieldOfView, const eng::Ref<eng::Object>& position, float planeRate,
                                         float posRate, float rotRate) {
  const float dt = eng::Time::deltaTime();
  // Each easing here covers a share of the remaining gap per frame, so it slows as it nears its
  // goal. clamp01 keeps a long frame from shooting past: at 0.02 s the share is 0.04, and from
  // half a second on it is 1.
  const float zoom = eng::math::clamp01(2 * dt);
  easeFieldOfView(MainCamera(), fieldOfView, zoom);
  eng::Camera* weaponCamera = _WeaponCamera.get();
  easeFieldOfView(weaponCamera, fieldOfView, zoom);

  eng::Object* target = position.get();
  if (eng::Object* mover = _GunMover.get(); mover && target) {
    const eng::Vec3 at = mover->transform().position();
    mover->transform().setPosition(at + (target->transform().position() - at) * eng::math::clamp01(1.5f * dt));
  }

  eng::Object* mount = _PlaneCamMover.get();
  // Zoom and gun mover have been eased by now and work without a mount; the plane model and the
  // camera mount need it.
  if (!mount) return;
  eng::Transform& m = mount->transform();
  // The model takes the mount's rotation before the mount itself is turned below, so it trails the
  // view by a step.
  if (eng::Object* plane = _PlaneObject.get())
    plane->transform().setRotation(eng::math::qlerp(plane->transform().rotation(), m.rotation(), planeRate * dt));
  if (!target) return;
  // The target node must be turned to the weapon camera first, because the mount's slerp below
  // reads its rotation through `to`.
  if (weaponCamera) target->transform().setRotation(weaponCamera->transform().rotation());
  const eng::Transform& to = target->transform();
  m.setPosition(m.position() + (to.position() - m.position()) * eng::math::clamp01(posRate * dt));
  m.setRotation(eng::math::slerp(m.rotation(), to.rotation(), rotRate * dt));
}

// The body's own roll is eased back to zero first, since the bank is shown on a separate node and
// should not add to a tilted body.
void FpsController_Plane::onLateStep() {
  const float dt = eng::Time::deltaTime();
  {
    eng::Transform& own = transform();
    const eng::Vec3 angles = own.localEulerAngles();
    own.setLocalEulerAngles(
        eng::Vec3(angles.x, angles.y, angles.z + eng::math::clamp01(2 * dt) * eng::math::deltaAngle(angles.z, 0)));
  }

  if (_IsAiming)
    easeViewToward(_ZoomedFieldOfView, _WeaponAimingPosition, AimedPlaneLerpSpeed, AimedCamPosSpeed,
                   AimedCamRotSpeed);
  else
    easeViewToward(kFieldOfView, _WeaponNormalPosition, NormalPlaneLerpSpeed, NormalCamPosSpeed, NormalCamRotSpeed);

  // Copied after the view easing, which has just turned the plane model; done earlier, the
  // colliders would lag a frame behind what is seen.
  if (eng::Object* colliders = _PlaneCollidersObject.get())
    if (const eng::Object* plane = _PlaneObject.get())
      colliders->transform().setPose(plane->transform().position(), plane->transform().rotation());

  UpdateVisualBankAndTurbulence();
}

void FpsController_Plane::UpdateVisualBankAndTurbulence() {
  eng::Object* root = _TurbulenceRoot.get();
  if (!root) return;
  const float dt = eng::Time::deltaTime();
  const eng::Vec3 forward = transform().forward();
  // The sign of the cross product's y part tells which way the nose swung since the last frame.
  const float sign = glm::cross(_PrevForward, forward).y >= 0 ? 1.0f : -1.0f;
  const float turned = eng::math::angle(_PrevForward, forward);
  const float time = eng::Time::time();

  // Noise from 0 to 1 is stretched to -1 to 1 and scaled by the turbulence angle; the turn's bank
  // is then subtracted. With the default of 3 degrees, a change of 1.25 degrees in a frame asks
  // for half the bank, 1.5 degrees, and 2.5 or more for all of it.
  const float wanted = _TurbulenceAngle * (2 * eng::math::perlin(_BankNoiseSeed, _TurbulenceSpeed * time) - 1) -
                       _MaxBankAngle * eng::math::clamp01(turned / kFullBankHeadingChange) * sign;
  _CurrentBank += (wanted - _CurrentBank) * eng::math::clamp01(_BankResponsiveness * dt);

  // The shifted seeds and different speeds keep pitch, yaw and bank from swaying together. The
  // swings are about 0.45 degrees of pitch and 1.5 of yaw, and do not follow _TurbulenceAngle.
  const float pitch = (2 * eng::math::perlin(_BankNoiseSeed + 50, _TurbulenceSpeed * time * 0.7f) - 1) * 1.5f * 0.3f;
  const float yaw = (2 * eng::math::perlin(_BankNoiseSeed + 100, _TurbulenceSpeed * time * 1.1f) - 1) * 5 * 0.3f;
  root->transform().setLocalRotation(eng::math::euler(pitch, yaw, _CurrentBank));
  // Stored last, because the sign and angle above need the previous frame's value.
  _PrevForward = forward;
}

// --- Guns -----------------------------------------------------------------------------------------------------

void FpsController_Plane::applyPlaneHit(const eng::RaycastHit& hit, bool groundEffects) {
  // An explosive goes off in addition to what follows. After that just one case applies: a
  // soldier's bone, a vehicle, or the surroundings. Without a shooter's record the hit does
  // nothing at all.
  eng::Object* node = hit.node;
  const SoldierWW1* shooter = _Soldier.get();
  if (!node || !shooter) return;
  GameController* h = hub();
  const eng::Quat turn = eng::math::euler(hit.normal.x, hit.normal.y, hit.normal.z);

  if (Explosive* explosive = node->getComponent<Explosive>()) {
    // Ownership is marked before the blast, so it is already set while Explode() runs.
    explosive->_IsOwnedByFpsPlayer = true;
    explosive->Explode();
  }

  const eng::Object* effect = nullptr;
  if (const Bone* bone = node->getComponent<Bone>()) {
    SoldierWW1_Soldier* target = bone->_SoldierParent.get();
    // A bone with no soldier behind it ends the hit here, with no push, damage or effect.
    if (!target) return;
    if (eng::RigidBody* body = node->getComponent<eng::RigidBody>())
      body->addForce(hit.normal * -kBoneImpulse, eng::ForceMode::Impulse);
    // A base damage of 10 becomes 30 on the body and 150 on the head. Vehicles below take the
    // plain 10.
    int damage = shooter->_Damage * kBodyHitFactor;
    if (bone->_IsHead) {
      damage = shooter->_Damage * kHeadHitFactor;
      ++SavedValues::_FpsHeadshots;
    }
    target->TakeDamage(damage, GlobalEnums::TypeOfDamage::FromFps);
    if (const eng::ParticleSystem* blood = h ? h->_BloodParticle.get() : nullptr) effect = &blood->object();
  } else if (SoldierWW1_MilitaryVehicle* vehicle = node->getComponent<SoldierWW1_MilitaryVehicle>()) {
    vehicle->TakeDamage(shooter->_Damage, GlobalEnums::TypeOfDamage::FromFps);
    if (h) effect = h->_VehicleHitEffect.get();
  } else if (groundEffects && h) {
    // The layer is read from the collider's own object where there is one, and from the hit node
    // otherwise.
    const eng::Object* struck = hit.collider ? &hit.collider->object() : node;
    effect = struck->layer() == runtime().layers().layer("Water") ? h->_WaterHitEffect.get()
                                                                  : h->_GroundHitEffectPlane.get();
  }
  if (effect) eng::instantiate(*effect, hit.point, turn);
}

void FpsController_Plane::castGunRay(const eng::Vec3& origin, const eng::Vec3& direction, bool groundEffects) {
  if (const std::optional<eng::RaycastHit> hit = fireRay(origin, direction, _FpsRange, _HittingLayers))
    applyPlaneHit(*hit, groundEffects);
}

void FpsController_Plane::PlayerFiring() {
  if (!_IsLoaded) return;
  ++SavedValues::_FpsShotsFired;
  // Any stored value other than 1 is taken as gun 0, so the index written back below is 0 or 1
  // whatever content had set.
  const int gun = _ActualPlaneShootingParticle == 1 ? 1 : 0;
  const eng::Camera* weaponCamera = _WeaponCamera.get();
  const eng::Transform& view = weaponCamera ? weaponCamera->transform() : transform();
  const eng::Vec3 origin = view.position();
  const eng::Vec3 forward = view.forward();

  // The right wing's gun, then the left's; the right one also looks down the middle of the view.
  const float side = gun == 0 ? kWingGunOffset : -kWingGunOffset;
  castGunRay(origin + view.right() * side, forward, true);
  // The centre ray shows no water or ground effect, so one shot leaves one splash. It deals damage
  // in its own right: a target struck by both rays is hit twice.
  if (gun == 0) castGunRay(origin, forward, false);

  // The index flips before the flash is looked up, so gun 0's shot plays entry 1. With a shorter
  // list the record keeps its former flash and none is played.
  _ActualPlaneShootingParticle = 1 - gun;
  SoldierWW1* shooter = _Soldier.get();
  const size_t next = static_cast<size_t>(_ActualPlaneShootingParticle);
  if (shooter && next < _PlaneShootingParticles.size()) {
    shooter->_ShotParticle = _PlaneShootingParticles[next];
    if (eng::ParticleSystem* flash = shooter->_ShotParticle.get()) flash->play();
  }
  if (shooter) {
    // Pitches are updated before the sources play, so the new pitch holds for this shot's sound.
    for (PitchChanger* pitch : {shooter->_ShotAudioSource1pitch.get(), shooter->_ShotAudioSource2pitch.get()})
      if (pitch) pitch->UpdatePitch();
    for (eng::AudioSource* source : {shooter->_ShotSoundAudioSource1.get(), shooter->_ShotSoundAudioSource2.get()})
      if (source) source->playOneShot(source->clip.get());
  }
  // No reload is scheduled here, unlike for the cannon; the base's frame step brings the gun back.
  _IsLoaded = false;
}

// --- Bombs ----------------------------------------------------------------------------------------------------

void FpsController_Plane::DropBomb() {
  const eng::Object* bay = _BombInstantiateTransform.get();
  const eng::Object* bombTemplate = _BombTemplate.get();
  // Both the bay and the template must be set, otherwise the call has no effect.
  if (!bay || !bombTemplate) return;
  eng::Object* bomb = eng::instantiate(*bombTemplate, bay->transform().position(), bay->transform().rotation());
  FallingBomb* falling = bomb ? bomb->getComponent<FallingBomb>() : nullptr;
  if (!falling) return;
  // The player's ownership is set before the collider is switched on, so that a contact made right
  // away already finds it.
  falling->_CreatedByFpsPlayer = true;
  falling->_OwnedByFpsPlayer = true;
  falling->ActivateCollider();
}

void FpsController_Plane::describe(eng::Binder<FpsController_Plane>& b) {
  using P = FpsController_Plane;
  // The base's members are registered first, then the plane's own under fixed strings that do not
  // follow a C++ rename.
  b.base<FpsController>()
      .field("_VisualObject", &P::_VisualObject)
      .field("_PlaneShootingParticles", &P::_PlaneShootingParticles)
      .field("_ActualPlaneShootingParticle", &P::_ActualPlaneShootingParticle)
      .field("_PlaneCamMover", &P::_PlaneCamMover)
      .field("_PlaneObject", &P::_PlaneObject)
      .field("NormalPlaneLerpSpeed", &P::NormalPlaneLerpSpeed)
      .field("NormalCamPosSpeed", &P::NormalCamPosSpeed)
      .field("NormalCamRotSpeed", &P::NormalCamRotSpeed)
      .field("AimedPlaneLerpSpeed", &P::AimedPlaneLerpSpeed)
      .field("AimedCamPosSpeed", &P::AimedCamPosSpeed)
      .field("AimedCamRotSpeed", &P::AimedCamRotSpeed)
      .field("_AircraftManeuverability", &P::_AircraftManeuverability)
      .field("_PlaneCollidersObject", &P::_PlaneCollidersObject)
      .field("_TurbulenceRoot", &P::_TurbulenceRoot)
      .field("_MaxBankAngle", &P::_MaxBankAngle)
      .field("_BankResponsiveness", &P::_BankResponsiveness)
      .field("_TurbulenceAngle", &P::_TurbulenceAngle)
      .field("_TurbulenceSpeed", &P::_TurbulenceSpeed)
      .field("_BankWhileFallingMultiplier", &P::_BankWhileFallingMultiplier)
      .field("_CurrentBank", &P::_CurrentBank)
      .field("_BankNoiseSeed", &P::_BankNoiseSeed)
      .field("_PrevForward", &P::_PrevForward)
      .field("_IsBombardeur", &P::_IsBombardeur)
      .field("_BombInstantiateTransform", &P::_BombInstantiateTransform)
      .field("_BombTemplate", &P::_BombTemplate)
      .method("DropBomb", &P::DropBomb);
}

}  // namespace game
