// The infantry's fighting: shooting, damage, death, reload and grenade events, gas and the rifle's hands.
#include <string>
#include <vector>

#include "battlefield/flying_rocket.hpp"
#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "core/ranks.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "core/saved_values.hpp"
#include "core/tutorial_controller.hpp"
#include "core/voiceover_manager.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/base/random.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/content/type_info.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "units/auto_shoot_target.hpp"
#include "units/bone.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/soldier_ww1_soldier.hpp"

#include "control/weapon_parts.hpp"

namespace game {

namespace {

using Command = GlobalEnums::Command;
using TypeOfDamage = GlobalEnums::TypeOfDamage;

constexpr int kSightCheckFrames = 20;         // the player's body is looked for on every 20th frame
constexpr float kBodySightRayLength = 500;
// The ray is 10 percent longer than the range: a range of 50 casts 55, so a target at the very
// edge is still met although the muzzle and the aim point are not the unit's own position.
constexpr float kShotRayRangeFactor = 1.1f;
// Taken off only while the range is larger than this, so the range stays above zero: 20 becomes
// 15.5, while 4.5 stays 4.5.
constexpr float kRangeLossOnBlockedLine = 4.5f;
constexpr float kTankAimHeight = 3;
constexpr float kRocketMaxYawError = 15;
constexpr float kRocketDirectAimDistance = 22;
// Compared before the level is raised, so a unit at 3 may still go to 4 and a unit at 4 stays
// there.
constexpr int kFallenAllyDangerCap = 3;  // a fallen comrade raises the danger up to prone
// Must not be zero: FallenAlly reads a timer of exactly 0 as ready for a new cover run, and this
// small value marks the cooldown as started.
constexpr float kEnemyCoverCooldownStart = 0.01f;

GameController* hub() { return GameController::_I.get(); }

// Null when there is no hub or no voice manager, so callers test the result before asking for a
// line.
VoiceoverManager* voice() {
  GameController* h = hub();
  return h ? h->_VoiceoverManager.get() : nullptr;
}

ModeManager* modes() {
  GameController* h = hub();
  return h ? h->_ModeManager.get() : nullptr;
}

// The frame counter belongs to the hub, so all soldiers share the same check frame. Without a hub
// the answer is false and the player is not newly sighted.
bool onSightCheckFrame() {
  const GameController* h = hub();
  return h && h->_Frame % kSightCheckFrames == 0;
}

// The collider's own object: a hit zone's bone, not the body it may belong to.
const eng::Object* hitObject(const eng::RaycastHit& hit) { return hit.collider ? &hit.collider->object() : hit.node; }

eng::Vec3 raised(const eng::Vec3& p, float metres) { return p + eng::Vec3{0, metres, 0}; }

eng::Vec3 horizontal(const eng::Vec3& v) { return eng::Vec3{v.x, 0, v.z}; }

// The aim point of the shooting step: a machine's body (a tank's turret height) or an infantry head.
eng::Vec3 shotAimPoint(const SoldierWW1& target) {
  const eng::Vec3 at = target.transform().position();
  // Only a tank is aimed at above its position; other machines are aimed at their origin.
  if (target._IsMilitaryEquipment) return target._IsTank ? raised(at, kTankAimHeight) : at;
  if (const auto* infantry = dynamic_cast<const SoldierWW1_Soldier*>(&target))
    if (const eng::Object* head = infantry->_Head.get()) return head->transform().position();
  return at;
}

// Seconds a dead body's bone must lie still before it sleeps (a living body's default is 2 s): a battle
// with artillery and bombs leaves hundreds of fallen bones at once.
constexpr float kBoneSleepDelay = 0.4f;

// Stops the physics of a dead body's bones, keeping what is seen: nothing of a ragdoll is left to simulate.
void stripBonePhysics(eng::Object& bone) {
  // Only bodies and colliders go. The object and its transform stay, so the corpse keeps the pose
  // it fell into.
  for (eng::RigidBody* body : bone.getComponents<eng::RigidBody>()) eng::destroy(body);
  for (eng::Collider* collider : bone.getComponents<eng::Collider>()) eng::destroy(collider);
}

// Left on a dead soldier's object: the ragdoll falls, and each bone loses its body and collider once it
// has come to rest (or at the latest after the delay). Without it every corpse of a long battle would stay
// a live ragdoll; a bone left to lie still is woken again by every soldier who walks past it.
class DeadBodyCleanup : public eng::Component {
 public:
  // Must be filled before begin is called. An entry is emptied in place rather than erased,
  // because its index also selects its entry in places_.
  std::vector<eng::Ref<eng::Object>> bones;

  // Call once. It records a starting place for each bone and sets two timers: the repeating look
  // strips bones as they settle, and the single DestroyBones ends the job after the delay whatever
  // still moves.
  void begin(float delay) {
    for (const eng::Ref<eng::Object>& bone : bones) {
      const eng::Object* o = bone.get();
      // A missing bone still gets an entry, or the places behind it would belong to the wrong
      // bones.
      places_.push_back(o ? o->transform().position() : eng::Vec3(0));
    }
    schedule("DestroyBones", &DeadBodyCleanup::DestroyBones, delay);
    scheduleRepeating("StripSettledBones", &DeadBodyCleanup::StripSettledBones, kSettleCheck, kSettleCheck);
  }

  // Reached from the delay or early from StripSettledBones. It strips whatever bones remain, then
  // removes this component but leaves the corpse object.
  void DestroyBones() {
    for (const eng::Ref<eng::Object>& bone : bones)
      if (eng::Object* o = bone.get()) stripBonePhysics(*o);
    bones.clear();
    eng::destroy(this);
  }

  // A bone that has not moved since the last look lies where it fell.
  void StripSettledBones() {
    bool moving = false;
    for (size_t i = 0; i < bones.size(); ++i) {
      eng::Object* o = bones[i].get();
      if (!o) continue;
      const eng::Vec3 at = o->transform().position();
      // With a look each 0.25 s and a limit of 0.01 m, a bone slower than about 4 cm per second
      // counts as settled. A bone that moved 0.05 m is measured again from its new place.
      if (eng::math::distance(at, places_[i]) <= kSettled) {
        stripBonePhysics(*o);
        bones[i] = {};
      } else {
        places_[i] = at;
        moving = true;
      }
    }
    // True also when the remaining entries are all empty, so the component ends as soon as one
    // look finds no moving bone.
    if (!moving) DestroyBones();
  }

 private:
  static constexpr float kSettleCheck = 0.25f;  // seconds between looks
  static constexpr float kSettled = 0.01f;      // metres a bone at rest may have moved since the last look
  // Runs parallel to bones: the place of each bone at the last look that found it moving, at first
  // its place in begin.
  std::vector<eng::Vec3> places_;
};

}  // namespace

// --- Aiming helpers -----------------------------------------------------------------------------------------

eng::Vec3 SoldierWW1_Soldier::aimPointOf(const SoldierWW1& target) {
  // The player's view comes first. A body without the player flag or without a camera falls
  // through to the infantry head and then to the raised position.
  if (const auto* body = dynamic_cast<const SoldierWW1_FPS*>(&target); body && body->_IsFPS)
    if (const eng::Object* camera = body->_CameraTransform.get()) return camera->transform().position();
  if (const auto* infantry = dynamic_cast<const SoldierWW1_Soldier*>(&target))
    if (const eng::Object* head = infantry->_Head.get()) return head->transform().position();
  return raised(target.transform().position(), 1);
}

// Accepts null and returns null for it, so a hit on scenery and a hit on nothing look the same to
// the caller.
SoldierWW1* SoldierWW1_Soldier::unitOf(const eng::Object* pHit) {
  return pHit ? pHit->getComponentInParent<SoldierWW1>(true) : nullptr;
}

// --- Shooting -----------------------------------------------------------------------------------------------

void SoldierWW1_Soldier::UpdateShooting() {
  // The shot timer does not advance here during a reload, so reloading time does not count toward
  // the next shot's delay.
  if (_IsReloading) return;
  if (!_IsShooting) {
    // The sighting is dropped only on a check frame. A pause in shooting that ends before the next
    // one keeps it, and the reaction delay is not served again.
    if (onSightCheckFrame()) _FpsPlayerInSight = false;
    return;
  }
  SoldierWW1* target = _TargetEnemy.get();
  if (!target) return;
  const float dt = eng::Time::deltaTime();
  _ShootTimer += dt;
  // The timer is not reset until a shot is fired or the line proves blocked, so once the delay has
  // passed the checks below run on every call.
  if (_ShootTimer < _ShotDelay) return;
  if (!target->_IsAlive || !_IsAlive) return;

  // Against the player the ray runs backwards, from the player's targeting point to this soldier's
  // head, and the line is clear when the first thing hit belongs to this soldier.
  if (target->_IsFPS) {
    SoldierWW1_FPS* body = target->object().getComponentInParent<SoldierWW1_FPS>(true);
    const eng::Object* head = _Head.get();
    if (!body || !head) return;
    const eng::Object* eyes = body->_AiTargetingTransform.get();
    const eng::Vec3 from = eyes ? eyes->transform().position() : body->transform().position();
    const eng::Vec3 to = head->transform().position();
    // First stage: a sighting is looked for on check frames only, which limits the ray casts.
    // Success restarts the reaction delay but does not fire yet.
    if (!_FpsPlayerInSight) {
      if (!onSightCheckFrame()) return;
      const auto hit = eng::physics().raycast(from, to - from, kBodySightRayLength, _ShootingLayerMask);
      if (hit && unitOf(hitObject(*hit)) == this) {
        _ReactionDelayTimer = 0;
        _FpsPlayerInSight = true;
      }
      return;
    }
    // Second stage: with the default delay of 1 s and frames of 0.02 s, the soldier waits about 50
    // frames after the sighting before it may fire.
    _ReactionDelayTimer += dt;
    if (_ReactionDelayTimer < _ReactionDelay) return;
    // The line is tested again at the moment of firing. A player who has slipped behind cover
    // clears the sighting, so a new one and a full reaction delay must follow.
    const auto hit = eng::physics().raycast(from, to - from, kBodySightRayLength, _ShootingLayerMask);
    if (!hit || unitOf(hitObject(*hit)) != this) {
      _FpsPlayerInSight = false;
      return;
    }
    _ShootTimer = 0;
    // A rifle shot wounds at once, without a projectile. An anti-tank soldier skips this because
    // its damage travels with the rocket that Shoot launches.
    if (!_FlyingRocketTemplate) body->TakeDamage(_Damage, TypeOfDamage::Normal);
    Shoot();
    // A shot restores the range that blocked lines may have shortened.
    if (_Range < _MaxRange) _Range = _MaxRange;
    return;
  }

  const eng::Object* muzzle = _ShootingTransform.get();
  if (!muzzle) return;
  const eng::Vec3 from = muzzle->transform().position();
  const auto hit =
      eng::physics().raycast(from, shotAimPoint(*target) - from, kShotRayRangeFactor * _Range, _ShootingLayerMask);
  // Nothing hit within the ray's length leaves the timer alone, so the soldier tries again on the
  // next call.
  if (!hit) return;
  // The unit hit may be another one than the target. If it belongs to the other side, it takes the
  // damage in the target's place.
  SoldierWW1* hitUnit = unitOf(hitObject(*hit));
  if (!hitUnit || hitUnit->_Faction == _Faction) {
    // The line is blocked, by cover or by an own unit: never fire through it, move on to find a clear one.
    _ShootTimer = 0;
    _IsShooting = false;
    if (eng::Animator* animator = _Animator.get()) animator->setBool("Shooting", false);
    // A shorter range makes the unit come closer before it fires again: a range of 30 falls to
    // 25.5, then 21 on a second blocked line, until a shot restores _MaxRange.
    if (_Range > kRangeLossOnBlockedLine) _Range -= kRangeLossOnBlockedLine;
    SetCommand(Command::Offense);
    return;
  }
  _ShootTimer = 0;
  if (!_FlyingRocketTemplate) hitUnit->TakeDamage(_Damage, TypeOfDamage::Normal);
  Shoot();
  if (_Range < _MaxRange) _Range = _MaxRange;
}

bool SoldierWW1_Soldier::launchRocket() {
  const FlyingRocket* rocketTemplate = _FlyingRocketTemplate.get();
  const eng::Object* muzzle = _ShootingTransform.get();
  // False is kept for a target off the muzzle's line, so without a template or a muzzle the answer
  // is true and no rocket is made.
  if (!rocketTemplate || !muzzle) return true;
  const eng::Transform& m = muzzle->transform();
  const eng::Vec3 from = m.position();
  eng::Quat flight = m.rotation();
  // Without a target the rocket simply flies along the muzzle's rotation.
  if (const SoldierWW1* target = _TargetEnemy.get()) {
    const eng::Vec3 at = target->transform().position();
    // Both directions are flattened, so a target high on a slope is not refused for its height;
    // only the sideways error counts against the 15 degrees.
    const eng::Vec3 toTarget = horizontal(raised(at, 1) - from);
    const eng::Vec3 facing = horizontal(m.forward());
    if (eng::math::angle(facing, toTarget) > kRocketMaxYawError) return false;
    const float distance = eng::math::distance(at, transform().position());
    eng::Vec3 aim = raised(at, 1);
    // At a distance of 45 the lift is 45 / 10 = 4 in whole numbers, and the spread of -3 to 1 puts
    // the aim 1 to 5 m above the target's position. Nearer than 22 the aim is a fixed 1 m up.
    if (distance >= kRocketDirectAimDistance) {
      // Far rockets are lobbed: higher with distance, with some spread.
      const int lift = static_cast<int>(distance) / 10;
      aim = raised(at, static_cast<float>(lift) + eng::Random::shared().rangeClosed(-3, 1));
    }
    flight = eng::math::lookRotation(aim - from);
  }
  // The rocket appears in the muzzle's pose, while the direction it is to fly in is handed over
  // separately with the damage.
  if (FlyingRocket* rocket = eng::instantiate(*rocketTemplate, from, m.rotation())) rocket->InitRocket(_Damage, flight);
  return true;
}

void SoldierWW1_Soldier::Shoot() {
  if (_IsReloading) return;
  // A refused rocket ends the shot here: no flash, no sound, no round used. UpdateShooting has
  // already reset its timer, so the next try waits for the full shot delay.
  if (_FlyingRocketTemplate && !launchRocket()) return;
  if (eng::ParticleSystem* muzzleFlash = _ShotParticle.get()) muzzleFlash->play();
  for (PitchChanger* pitch : {_ShotAudioSource1pitch.get(), _ShotAudioSource2pitch.get()})
    if (pitch) pitch->UpdatePitch();
  for (eng::AudioSource* source : {_ShotSoundAudioSource1.get(), _ShotSoundAudioSource2.get()})
    if (source) source->playOneShot(source->clip.get());
  // The count is read before this shot is taken off. Starting from 3, the shots see 3, 2 and 1,
  // and the third one starts the reload.
  if (_MagazineCapacity <= 1) {
    if (VoiceoverManager* v = voice()) v->RequestReloadingVoiceover(_Head.get(), this);
    // Set before the command, so the unit already counts as reloading while SetCommand runs.
    // FinishReloading clears it.
    _IsReloading = true;
    SetCommand(Command::Load);
  } else {
    SetCommand(Command::InFight);
  }
  --_MagazineCapacity;
}

// --- Damage and death ---------------------------------------------------------------------------------------

void SoldierWW1_Soldier::TakeDamage(int pDamage, GlobalEnums::TypeOfDamage typeOfDamage) {
  // A dead unit takes no further hits. In an occupied cover the loss is rounded down: a hit of 30
  // costs 21, one of 25 costs 17.
  if (!_IsAlive) return;
  // Integer arithmetic: a float 0.7 factor loses a point whenever the product should be whole.
  _Health -= _ActualCoverPosition ? pDamage * 7 / 10 : pDamage;
  // The player's hits on an own soldier still cost health, but they raise no cry and do not use up
  // the one that _AlreadyBeenHit allows.
  const bool playersFriendlyFire = typeOfDamage == TypeOfDamage::FromFps && _Faction == GlobalEnums::Faction::Ally;
  if (!playersFriendlyFire && !_AlreadyBeenHit) {
    if (VoiceoverManager* v = voice()) v->RequestImHitVoiceover(_Head.get(), this);
    _AlreadyBeenHit = true;
  }
  if (GameController* h = hub(); h && h->_BloodParticle) {
    eng::Random& r = eng::Random::shared();
    const float x = r.rangeClosed(-1.5f, 1.5f);
    const float y = r.rangeClosed(2, 3.8f);
    const float z = r.rangeClosed(-1.5f, 1.5f);
    eng::instantiate(*h->_BloodParticle, transform().position() + eng::Vec3{x, y, z}, transform().rotation());
  }
  if (_Health <= 0) {
    // Cleared before Die, which therefore guards itself with _DeathCounted and not with this flag.
    _IsAlive = false;
    if (typeOfDamage == TypeOfDamage::FromFps && _Faction == GlobalEnums::Faction::Enemy) ++SavedValues::_FpsKills;
    Die(typeOfDamage);
  } else if (!(_Faction == GlobalEnums::Faction::Ally && _ActualCommand == Command::BackToStartPosition)) {
    // A survivor turns to the attack, except an Ally on its way back to its start position, which
    // keeps walking.
    SetCommand(Command::Offense);
  }
  if (typeOfDamage == TypeOfDamage::FromMelee) _MeleeCombat = true;
}

void SoldierWW1_Soldier::Die(GlobalEnums::TypeOfDamage typeOfDamage) {
  // Death is handled once, however many callers report it; otherwise the death count and the
  // cleanup component would be doubled.
  if (_DeathCounted) return;
  _DeathCounted = true;
  deathDamage_ = typeOfDamage;

  // The animation level-of-detail component is optional: it is looked up by its content name.
  for (std::size_t i = 0; i < object().componentCount(); ++i) {
    eng::Component* c = object().componentAt(i);
    const eng::TypeInfo* type = c ? eng::typeOfComponent(*c) : nullptr;
    if (type && type->name() == "AnimatorLOD") eng::destroy(c);
  }
  if (_Faction == GlobalEnums::Faction::Ally) ++SavedValues::_ActualLevelDeaths;
  // The line being spoken is cut off before the death sound is requested, so the two do not
  // overlap.
  if (eng::Object* line = _TalkingReplica.get()) eng::destroy(line);
  if (VoiceoverManager* v = voice()) v->RequestDeathSoundVoiceover(_Head.get(), this);

  if (AutoShootTarget* aim = _MyAutoShootTarget.get()) aim->object().setActive(false);
  AlertOtherAboutDead();

  // The agent and the character controller go before the bones are released, so nothing steers or
  // holds up the body while it falls.
  DestroyColliderWithAgent();
  // A negative number means the layer is not defined; the bones then keep the layer they have.
  const int deadLayer = eng::Layers::layer("DeadSkeletonBone");
  std::vector<eng::Ref<eng::Object>> boneObjects;
  for (const eng::Ref<Bone>& ref : _Bones) {
    Bone* bone = ref.get();
    if (!bone) continue;
    eng::Object& o = bone->object();
    boneObjects.emplace_back(&o);
    if (deadLayer >= 0) o.setLayer(deadLayer);
    eng::Collider* collider = o.getComponent<eng::Collider>();
    // Living bones are kinematic trigger zones. Here they become solid and dynamic, with their
    // speed zeroed so that the fall starts from rest.
    if (collider) collider->setTrigger(false);
    if (eng::RigidBody* body = o.getComponent<eng::RigidBody>()) {
      body->setKinematic(false);
      body->setVelocity(eng::Vec3{0, 0, 0});
      // A fallen bone that has come to rest stays there: asleep it costs nothing until it is hit again.
      body->setSleepDelay(kBoneSleepDelay);
      // The head is a lone ball with no neck to hold it: free to turn, it would roll down every slope for
      // the rest of the battle. It slides and stops instead.
      if (dynamic_cast<eng::SphereCollider*>(collider)) body->setFreezeRotation(true);
    }
  }

  // A running animator would keep writing its pose over the bones that physics now moves.
  if (eng::Animator* animator = _Animator.get()) animator->setEnabled(false);
  // Repeated for callers that reach Die without passing through TakeDamage.
  _IsAlive = false;
  UnregisterSoldier();

  // The cleanup lives in its own component because this one is destroyed just below, while the
  // bones need seconds to settle. Its bones are handed over before begin reads them.
  auto* cleanup = object().addComponent<DeadBodyCleanup>();
  cleanup->bones = std::move(boneObjects);
  cleanup->begin(_TimeToDestroyBones);
  // The command below still runs on this component, so the order relies on destroy not freeing it
  // at once.
  eng::destroy(this);
  SetCommand(Command::Died);
}

void SoldierWW1_Soldier::FallenAlly() {
  _DangerTimer = 0;
  eng::Random& r = eng::Random::shared();
  // Of the six equally likely draws 0 to 5 only 4 and 5 pass, so the danger rises about one time
  // in three.
  if (_LevelOfDanger <= kFallenAllyDangerCap && r.rangeIncl(0, 5) >= 4) {
    ++_LevelOfDanger;
    if (eng::Animator* animator = _Animator.get()) animator->setInt("LevelOfDanger", _LevelOfDanger);
  }
  // An Ally's reaction ends with the danger level; only the Enemy side also changes its command.
  if (_Faction != GlobalEnums::Faction::Enemy) return;
  GameController* h = hub();
  if (!h) return;
  if (!h->_SandboxController && !h->_CoverPositionsEnemy.empty()) {
    // A unit already walking to a cover, or one whose cooldown runs, ignores the death, so a
    // series of losses does not send it from cover to cover.
    if (_ActualCommand != Command::FollowNearestCoverPosition && _EnemyCoverTimer == 0) {
      _EnemyCoverTimer = kEnemyCoverCooldownStart;
      // The cover is claimed before the command, so the walk begins with its goal already chosen.
      FindRandomEnemyCover();
      SetCommand(Command::FollowNearestCoverPosition);
    }
  } else {
    // In the sandbox, or without enemy covers, each death orders an attack; the timer is restarted
    // but not consulted.
    _EnemyCoverTimer = kEnemyCoverCooldownStart;
    SetCommand(Command::Offense);
  }
}

void SoldierWW1_Soldier::DestroyColliderWithAgent() {
  if (eng::NavAgent* agent = _NavmeshAgent.get()) eng::destroy(agent);
  if (auto* controller = getComponent<eng::CharacterController>()) eng::destroy(controller);
}

// Strips all bones at once, without waiting for them to settle. After Die, the gradual work
// belongs to DeadBodyCleanup.
void SoldierWW1_Soldier::DestroyBones() {
  for (const eng::Ref<Bone>& ref : _Bones)
    if (Bone* bone = ref.get()) stripBonePhysics(bone->object());
  eng::destroy(this);
}

// --- Take-over ----------------------------------------------------------------------------------------------

void SoldierWW1_Soldier::ChangeIntoSoldier() {
  ModeManager* m = modes();
  if (!m || m->_GameMode != GlobalEnums::GameMode::Strategy) return;
  if (_Faction != GlobalEnums::Faction::Ally) return;
  // The hub needs no test here: modes() returned a manager, which it can only get from an existing
  // hub.
  if (TutorialController* tutorial = hub()->_TutorialController.get()) tutorial->CheckTutorialIndex(7);
  const Ranks* rank = _Rank.get();
  if (const SoldierWW1_FPS* bodyTemplate = rank ? rank->_TemplateForFPS.get() : nullptr)
    m->CreateFpsCharacter(*bodyTemplate, _Health, _Damage, transform(), _MyWay);
  m->ChangeToFps();
  // Comes last because the new character is built from this unit's health, damage, transform and
  // way.
  eng::destroy(&object());
}

// --- Animation events ---------------------------------------------------------------------------------------

void SoldierWW1_Soldier::FinishReloading() {
  if (eng::Animator* animator = _Animator.get()) animator->setBool("Reload", false);
  _IsReloading = false;
  // Written directly and not through SetCommand, so the change skips the refusals and resets of a
  // command transition.
  _ActualCommand = Command::InFight;
}

// Ends only the animation flag. _IsReloading stays set, so the unit cannot fire until
// FinishReloading.
void SoldierWW1_Soldier::SetReloadFalse() {
  if (eng::Animator* animator = _Animator.get()) animator->setBool("Reload", false);
}

void SoldierWW1_Soldier::ActiveGrenadeInHand() {
  if (eng::Object* grenade = _GrenadeInRightHand.get()) grenade->setActive(true);
  if (VoiceoverManager* v = voice()) v->RequestGrenadeThrowVoiceover(_Head.get(), this);
}

void SoldierWW1_Soldier::DeactiveGrenadeInHand() {
  if (eng::Object* grenade = _GrenadeInRightHand.get()) grenade->setActive(false);
}

void SoldierWW1_Soldier::ActiveRifle() {
  if (eng::Object* rifle = _Gun.get()) rifle->setActive(true);
}

void SoldierWW1_Soldier::DectiveRifle() {
  if (eng::Object* rifle = _Gun.get()) rifle->setActive(false);
}

void SoldierWW1_Soldier::RifleToLeftHand() {
  eng::Object* hand = _LeftHand.get();
  eng::Object* rifle = _Gun.get();
  if (!hand || !rifle) return;
  // The glide is switched off first, then the rifle changes hands and snaps to its current pose,
  // so that it sits in the left hand at once.
  _WeaponMovingToWeaponTransform = false;
  ChangeHand(rifle, hand);
  ImmediateSetRifleTransform(_RifleTransform);
}

void SoldierWW1_Soldier::RifleToRighthand() {
  eng::Object* hand = _RightHand.get();
  eng::Object* rifle = _Gun.get();
  if (!hand || !rifle) return;
  // No snap on the way back: with the glide on again, the rifle moves to its pose over the
  // following frames.
  _WeaponMovingToWeaponTransform = true;
  ChangeHand(rifle, hand);
}

void SoldierWW1_Soldier::TurnToTheEnemy() {
  const SoldierWW1* target = _TargetEnemy.get();
  if (!target) return;
  const eng::Vec3 toTarget = eng::math::normalize(horizontal(target->transform().position() - transform().position()));
  // A target exactly above or below leaves no horizontal direction to turn to.
  if (eng::math::sqrMagnitude(toTarget) == 0) return;
  // The frame time is used as the blend share: at 0.02 s each call covers 2 percent of the
  // remaining way, so the turn slows as it nears the target.
  const float t = eng::math::clamp01(eng::Time::deltaTime());
  const eng::Vec3 facing = eng::math::lerp(transform().forward(), toTarget, t);
  // Blending two opposite directions half and half gives zero, which has no rotation; the unit
  // then keeps its facing for this call.
  if (eng::math::sqrMagnitude(facing) > 0) transform().setRotation(eng::math::lookRotation(facing));
}

void SoldierWW1_Soldier::ChangeHand(eng::Object* pObject, eng::Object* pHand) {
  if (pObject && pHand) pObject->setParent(pHand);
}

void SoldierWW1_Soldier::ImmediateSetRifleTransform(int pIndexOfTransform) {
  // An index outside the list, or an empty pose, changes nothing, so _RifleTransform keeps naming
  // the last valid pose.
  if (pIndexOfTransform < 0 || pIndexOfTransform >= static_cast<int>(_RifleTransformPositions.size())) return;
  const eng::Object* pose = _RifleTransformPositions[pIndexOfTransform].get();
  if (!pose) return;
  _RifleTransform = pIndexOfTransform;
  if (eng::Object* rifle = _Gun.get())
    rifle->transform().setLocalPose(pose->transform().localPosition(), pose->transform().localRotation());
}

}  // namespace game
