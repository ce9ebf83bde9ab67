#include "units/soldier_ww1_soldier.hpp"

#include <cmath>
#include <limits>

#include "battlefield/cover_position.hpp"
#include "battlefield/flying_rocket.hpp"
#include "battlefield/way.hpp"
#include "battlefield/way_point.hpp"
#include "battlefield/way_points_manager.hpp"
#include "control/weapon_parts.hpp"
#include "core/battle_commands.hpp"
#include "core/faction_controller.hpp"
#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "core/ranks.hpp"
#include "core/saved_values.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "units/bone.hpp"
#include "units/spatial_index.hpp"

namespace game {

namespace {

using Command = GlobalEnums::Command;
using Faction = GlobalEnums::Faction;
using GameMode = GlobalEnums::GameMode;

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kWalkingSqrSpeed = 0.1f;      // below it an agent counts as standing
constexpr float kMoonWalkTime = 0.6f;         // walk animation without motion before the command is re-given
constexpr float kAngularSpeed = 300;          // degrees per second while walking
constexpr float kTargetSearchRate = 0.5f;
constexpr float kCoverScanRate = 0.5f;
constexpr float kArrivalCheckPeriod = 0.5f;
constexpr float kArrivalDistance = 1;
constexpr float kLostTargetPeriod = 1;
constexpr float kCommandBlockTime = 1;
constexpr float kGasWoundPeriod = 1.5f;
constexpr int kGasWound = 20;
constexpr int kWireWound = 10;
constexpr float kProneCheckPeriod = 0.25f;
constexpr int kProneLevel = 4;
constexpr int kMaxMoraleBoost = 4;
constexpr int kMaxOccupancyStep = 3;          // the scan accepts covers with up to this many occupants first
constexpr float kTowardEnemyAngle = 65;       // degrees
constexpr float kAwareMargin = 20;            // metres beyond the range an aware unit reacts to
constexpr int kRandomCoverTries = 5;          // occupied picks before the random cover choice gives up
constexpr const char* kNoExecution = "Příkaz nemá execuci";

GameController* hub() { return GameController::_I.get(); }

ModeManager* modes() {
  GameController* h = hub();
  return h ? h->_ModeManager.get() : nullptr;
}

bool inMode(GameMode mode) {
  ModeManager* m = modes();
  return m && m->_GameMode == mode;
}

// A sandbox scene (the editor and its battles), whatever the present mode.
bool sandboxScene() {
  ModeManager* m = modes();
  return m && m->_Sandbox;
}

float frameTime() { return eng::Time::deltaTime(); }

eng::Vec3 horizontal(eng::Vec3 v) {
  v.y = 0;
  return v;
}

// The rotation that looks along `direction`, or `fallback` when the direction has no length.
eng::Quat facing(const eng::Vec3& direction, const eng::Quat& fallback) {
  if (eng::math::sqrMagnitude(direction) < 1e-10f) return fallback;
  return eng::math::lookRotation(eng::math::normalize(direction));
}

}  // namespace

// --- Creation ----------------------------------------------------------------------------------------------

void SoldierWW1_Soldier::onCreate() {
  if (!_NavmeshAgent) _NavmeshAgent = getComponent<eng::NavAgent>();
  if (eng::NavAgent* agent = _NavmeshAgent.get()) agent->setEnabled(false);
  if (!_Animator) _Animator = getComponent<eng::Animator>();
  SetBonesParent();
}

void SoldierWW1_Soldier::onStart() {
  SetBonesParent();  // again for a unit put together in code, whose bones came after its creation
  if (!_IsDeadFromBeginning) makeBonesHitZones();
  if (_GasMaskEquipped) EquipGasMask();
  _TerrainLayer = eng::layerMask({"Terrain"});
  _StartPosition = transform().position();
  _StartRotation = transform().forward();
  gets(Command::HoldPosition);
  if (_Faction == Faction::Enemy) _StartComand = Command::Defense;
  _MagazineCapacity = _MaxMagazineCapacity;
  if (const eng::AudioSource* shot = _ShotSoundAudioSource1.get())
    _ShotAudioSource1pitch = shot->object().getComponent<PitchChanger>();
  if (const eng::AudioSource* shot = _ShotSoundAudioSource2.get())
    _ShotAudioSource2pitch = shot->object().getComponent<PitchChanger>();
  LateStart();
  SetRifleTransform(0);
  _ReactionDelay = eng::Random::shared().rangeClosed(0.75f, 1.7f);
  // A unit placed dead has gone through its death already: its agent and component are on their way out.
  if (_DeathCounted) return;
  if (inMode(GameMode::Sandbox)) {
    SandboxAddHeightCorrector();
  } else if (eng::NavAgent* agent = _NavmeshAgent.get()) {
    agent->setEnabled(true);
  }
}

void SoldierWW1_Soldier::LateStart() {
  GameController* h = hub();
  const Ranks* rank = _Rank.get();
  if (_Faction == Faction::Enemy) {
    if (rank) {
      _MaxHealth = _Health = rank->_Health + 30 * SavedValues::_Difficulty - 30;
      _Damage = rank->_Damage;
    }
    if (!sandboxScene() && h && h->_YperitIsInLevel) EquipGasMask();
    if (eng::Random::shared().rangeIncl(0, 4) >= 2) _AwareEnemy = true;
  } else if (_Faction == Faction::Ally) {
    if (rank) {
      _MaxHealth = rank->_Health + ModeManager::HealthBonusOfUnitLevel(*rank);
      // A unit rebuilt after first-person play keeps the health the body handed back.
      if (!(h && h->_BattleStarted)) _Health = _MaxHealth;
      _Damage = rank->_Damage + ModeManager::DamageBonusOfUnitLevel(*rank);
    }
  }
  // The side controller, the own side's aim-assist target and the registration, with the side guard.
  SoldierWW1::LateStart();
  if (_IsDeadFromBeginning) Die(GlobalEnums::TypeOfDamage::Normal);
  _ShootTimer = _DefaultShootingTimer;
  _EnemyCoverTresholdTime = eng::Random::shared().rangeClosed(8, 30);
  if (!_DeathCounted) FindNearestCoverPosition();
}

void SoldierWW1_Soldier::SetStartCommand() {
  if (_IsStartComand) return;
  _IsStartComand = true;
  gets(_StartComand);
}

// --- Commands ----------------------------------------------------------------------------------------------

bool SoldierWW1_Soldier::sideShortCommandActive() const {
  FactionController* side = _FactionController.get();
  BattleCommands* commands = side ? side->_BattleCommands.get() : nullptr;
  return commands && commands->_IsShortCommandActive;
}

bool SoldierWW1_Soldier::sideHasBattleCommands() const {
  FactionController* side = _FactionController.get();
  return side && side->_BattleCommands;
}

Command SoldierWW1_Soldier::sideBattleCommand() const {
  FactionController* side = _FactionController.get();
  BattleCommands* commands = side ? side->_BattleCommands.get() : nullptr;
  return commands ? commands->_ActualCommand : Command::None;
}

void SoldierWW1_Soldier::SetCommand(Command command) {
  if (!selfIssued_) {
    if (receivedCommands_.size() >= kReceivedCommandsKept) receivedCommands_.erase(receivedCommands_.begin());
    receivedCommands_.push_back(command);
  }

  if (command == Command::HoldPosition && _ActualCommand == Command::SeeFPS) return;
  if (command == Command::ThrowGrenade && _ActualCommand == Command::ThrowGrenade) return;
  if (command == Command::Shoot && (_ActualCommand == Command::Load || _ActualCommand == Command::Shoot)) return;
  if (_IsCommandBlocked && command != Command::Died) return;
  // Pushing on out of a firing line under a short command brings the unit closer.
  if (command == Command::Offense && _ActualCommand == Command::Shoot && sideShortCommandActive() && _Range >= 10)
    _Range -= 5;

  _ActualCommand = command;
  ResetAllProcess();
  eng::Animator* animator = _Animator.get();

  switch (command) {
    case Command::Defense:
      dangerMoraleStep();
      _OccupancyIndex = 0;
      if (sandboxScene())
        FindNearestCoverPosition();
      else
        gets(Command::FindNearestCoverPosition);
      break;
    case Command::Offense:
      StartFindNearestEnemy();
      dangerMoraleStep();
      _OccupancyIndex = 0;
      break;
    case Command::HoldPosition:
      StartFindNearestEnemy();
      break;
    case Command::InFight:
    case Command::SeeFPS:
      StartFindNearestEnemy();
      _OccupancyIndex = 0;
      break;
    case Command::Load:
      if (animator) animator->setBool("Reload", true);
      _MagazineCapacity = _MaxMagazineCapacity;
      break;
    case Command::Died:
      break;
    case Command::Push:
    case Command::None:
      eng::log::info(kNoExecution);
      break;
    case Command::Victory:
      if (animator) animator->setBool("Victory", true);
      break;
    case Command::ShootFPS:
      if (playerBodyInLineOfFire()) startShooting();
      break;
    case Command::Explosion: {
      eng::Object* blast = _PlaceOfExplosion.get();
      if (blast && blast != &object()) {
        const eng::Vec3 direction = blast->transform().position() - transform().position();
        transform().setRotation(facing(direction, transform().rotation()));
      }
      break;
    }
    case Command::TakeCover:
      _OccupancyIndex = 0;
      gets(Command::FindNearestCoverPosition);
      break;
    case Command::FindNearestCoverPosition:
      StartFindNearestcoverPosition();
      break;
    case Command::FollowNearestCoverPosition:
      if (_IsCoverTowardsEnemy)
        StartFindNearestEnemy();
      else
        CommandBlocked();
      WalkingAnim();
      Moving();
      break;
    case Command::FollowEnemyPosition:
      StartFindNearestEnemy();
      WalkingAnim();
      Moving();
      break;
    case Command::Shoot:
      startShooting();
      break;
    case Command::ThrowGrenade:
      if (animator) animator->setBool("Granade", true);
      break;
    case Command::BackToStartPosition:
      CommandBlocked();
      StartFindNearestEnemy();
      WalkingAnim();
      Moving();
      break;
    case Command::FindCoverTowardsEnemy:
      _OccupancyIndex = 0;
      StartFindNearestcoverPosition();
      break;
  }
}

void SoldierWW1_Soldier::gets(Command command) {
  const bool outer = selfIssued_;
  selfIssued_ = true;
  SetCommand(command);
  selfIssued_ = outer;
}

void SoldierWW1_Soldier::dangerMoraleStep() {
  if (_LevelOfDanger >= 1 && _MoraleBoost >= 1) {
    --_LevelOfDanger;
    --_MoraleBoost;
  }
}

void SoldierWW1_Soldier::startShooting() {
  if (eng::Animator* animator = _Animator.get()) animator->setBool("Shooting", true);
  _IsShooting = true;
}

bool SoldierWW1_Soldier::playerBodyInLineOfFire() const {
  eng::Object* muzzle = _ShootingTransform.get();
  SoldierWW1* target = _TargetEnemy.get();
  if (!muzzle || !target) return false;
  const float raise = SavedValues::_IsFpsCrouching ? 0.4f : 0.7f;
  const eng::Vec3 from = muzzle->transform().position();
  const eng::Vec3 aim = target->transform().position() + eng::Vec3(0, raise, 0);
  auto hit = eng::physics().raycast(from, eng::math::normalize(aim - from), 500, _ShootingLayerMask);
  return hit && hit->node && hit->node->getComponentInParent<SoldierWW1>();
}

void SoldierWW1_Soldier::CommandBlocked() {
  if (_Faction != Faction::Ally || !sideShortCommandActive()) return;
  _IsCommandBlocked = true;
  _CommandBlockedTimer = 0;
}

void SoldierWW1_Soldier::CommandUnblocked() { _IsCommandBlocked = false; }

// --- Movement ----------------------------------------------------------------------------------------------

bool SoldierWW1_Soldier::agentEnabled() const {
  eng::NavAgent* agent = _NavmeshAgent.get();
  return agent && agent->isActiveAndEnabled();
}

void SoldierWW1_Soldier::setDestination(const eng::Vec3& p) {
  if (eng::NavAgent* agent = _NavmeshAgent.get()) agent->setDestination(p);
}

float SoldierWW1_Soldier::agentSqrSpeed() const {
  eng::NavAgent* agent = _NavmeshAgent.get();
  return agent ? eng::math::sqrMagnitude(agent->velocity()) : 0;
}

void SoldierWW1_Soldier::Moving() {
  eng::NavAgent* agent = _NavmeshAgent.get();
  if (!agent) return;
  ResetAgent();
  switch (_LevelOfDanger) {
    case 0:
    case 1: agent->speed = 5.5f; break;
    case 2: agent->speed = 3.5f; break;
    case 3: agent->speed = 5; break;
    case 4: agent->speed = 1.5f; break;
    default: break;
  }
  if (eng::Animator* animator = _Animator.get()) animator->setFloat("Speed", agent->speed);
}

void SoldierWW1_Soldier::WalkingAnim() {
  if (agentSqrSpeed() > kWalkingSqrSpeed) {
    if (eng::Animator* animator = _Animator.get()) animator->setBool("Walking", true);
    return;
  }
  // One pending try per unit: commands never cancel it, so repeated moves would otherwise pile up tries.
  cancelScheduled("WalkingAnim");
  schedule<SoldierWW1_Soldier>("WalkingAnim", &SoldierWW1_Soldier::WalkingAnim, 0.1f);
}

void SoldierWW1_Soldier::StopAgent() {
  if (eng::NavAgent* agent = _NavmeshAgent.get()) {
    agent->speed = 0;
    agent->setVelocity(eng::Vec3(0));
  }
  if (eng::Animator* animator = _Animator.get()) animator->setBool("Walking", false);
}

void SoldierWW1_Soldier::ResetAgent() {
  if (eng::NavAgent* agent = _NavmeshAgent.get()) agent->angularSpeed = kAngularSpeed;
}

void SoldierWW1_Soldier::ResetAnimations() {
  if (eng::Animator* animator = _Animator.get()) animator->setAllBools(false);
}

void SoldierWW1_Soldier::ResetAllProcess() {
  _IsShooting = false;
  if (eng::Animator* animator = _Animator.get()) {
    animator->applyRootMotion = false;
    animator->setInt("LevelOfDanger", _LevelOfDanger);
  }
  if (eng::Object* rifle = _Gun.get()) rifle->setActive(true);
  if (eng::Object* grenade = _GrenadeInRightHand.get(); grenade && grenade->activeSelf()) grenade->setActive(false);
  ResetAnimations();
  // The target search goes on: only a new start replaces it.
  _FindEnemyProcess = false;
  StopFindingNearestCoverPosition();
  StopAgent();
}

void SoldierWW1_Soldier::MoonWalkinkEliminate(Command pCommand) {
  if (!_NavmeshAgent) return;
  eng::Animator* animator = _Animator.get();
  if (agentSqrSpeed() < kWalkingSqrSpeed && animator && animator->getBool("Walking")) {
    _MoonWalkingTimer += frameTime();
    if (_MoonWalkingTimer > kMoonWalkTime) gets(pCommand);
  } else {
    _MoonWalkingTimer = 0;
  }
}

void SoldierWW1_Soldier::SetSpeed(float pSpeed) {
  if (eng::NavAgent* agent = _NavmeshAgent.get()) agent->speed = pSpeed;
}

void SoldierWW1_Soldier::SetRifleTransform(int pIndexOfTransform) {
  if (pIndexOfTransform < 0 || pIndexOfTransform >= static_cast<int>(_RifleTransformPositions.size())) return;
  if (!_RifleTransformPositions[pIndexOfTransform]) return;
  _RifleTransform = pIndexOfTransform;
}

void SoldierWW1_Soldier::walkHome() {
  gets(Command::BackToStartPosition);
  if (agentEnabled()) setDestination(_StartPosition);
}

void SoldierWW1_Soldier::leaveActualCover() {
  // A cover taken by a random pick was never counted in, so it is not counted out below zero: at -1 no scan
  // could ever choose it again.
  if (CoverPosition* cover = _ActualCoverPosition.get(); cover && cover->_Occupancy > 0) --cover->_Occupancy;
  _ActualCoverPosition = nullptr;
}

// --- Behaviour step ----------------------------------------------------------------------------------------

void SoldierWW1_Soldier::UpdateBehavior() {
  if (inMode(GameMode::Sandbox) || !_IsAlive) return;
  const float dt = frameTime();
  eng::Animator* animator = _Animator.get();

  if (eng::NavAgent* agent = _NavmeshAgent.get(); agent && animator)
    animator->setFloat("Speed", eng::math::magnitude(agent->velocity()));

  if (_EnemyCoverTimer > 0) {
    _EnemyCoverTimer += dt;
    if (_EnemyCoverTimer > _EnemyCoverTresholdTime) _EnemyCoverTimer = 0;
  }

  EnemyDistance();
  moveRifleToPose(dt);
  followSlope(dt);

  if (_IsInGas && !_GasMaskEquipped) {
    _GasMaskWoundTimer += dt;
    if (_GasMaskWoundTimer >= kGasWoundPeriod) {
      _GasMaskWoundTimer = 0;
      TakeDamage(kGasWound, GlobalEnums::TypeOfDamage::Normal);
    }
  }

  if (_IsCommandBlocked) {
    _CommandBlockedTimer += dt;
    if (_CommandBlockedTimer >= kCommandBlockTime) {
      _CommandBlockedTimer = 0;
      _IsCommandBlocked = false;
    }
  }

  if (_ContinuousDamageDuration) {
    _ContinuousDamageDurationTimer += dt;
    if (_ContinuousDamageDurationTimer >= _IntervalOfDamage) {
      _ContinuousDamageDurationTimer = 0;
      TakeDamage(kWireWound, GlobalEnums::TypeOfDamage::Normal);
    }
  }

  if (_LevelOfDanger > 0) {
    _DangerTimer += dt;
    if (_DangerTimer >= _TimeToRestoration) {
      _DangerTimer = 0;
      if (_Faction != Faction::Ally)
        --_LevelOfDanger;
      else if (_MoraleBoost < kMaxMoraleBoost)
        ++_MoraleBoost;
    }
  }

  turn(dt);

  switch (_ActualCommand) {
    case Command::FollowNearestCoverPosition:
      MoonWalkinkEliminate(Command::FindNearestCoverPosition);
      _CoverTimer += dt;
      if (_CoverTimer >= kArrivalCheckPeriod) {
        _CoverTimer = 0;
        CoverPosition* cover = _TargetCoverPosition.get();
        if (cover && eng::math::distance(cover->transform().position(), transform().position()) <= kArrivalDistance)
          occupy(*cover);
      }
      break;
    case Command::FollowEnemyPosition:
    case Command::Shoot: {
      const bool following = _ActualCommand == Command::FollowEnemyPosition;
      _TargetTimer += dt;
      if (_TargetTimer >= kLostTargetPeriod) {
        _TargetTimer = 0;
        if (!_TargetEnemy && sideHasBattleCommands()) gets(sideBattleCommand());
      }
      MoonWalkinkEliminate(Command::Offense);
      if (following) EnemyDistance();
      break;
    }
    case Command::InFight:
      EnemyDistance();
      break;
    case Command::BackToStartPosition:
      MoonWalkinkEliminate(Command::BackToStartPosition);
      _CoverTimer += dt;
      if (_CoverTimer >= kArrivalCheckPeriod) {
        _CoverTimer = 0;
        if (eng::math::distance(transform().position(), _StartPosition) <= kArrivalDistance) {
          _LevelOfDanger = 0;
          _IsStartPositon = true;
          gets(Command::InFight);
        }
      }
      break;
    default:
      break;
  }
}

void SoldierWW1_Soldier::occupy(CoverPosition& cover) {
  _ActualCoverPosition = &cover;
  switch (cover._CoverPose) {
    case GlobalEnums::CoverPose::Unchanged: break;
    case GlobalEnums::CoverPose::Prone: _LevelOfDanger = kProneLevel; break;
    default: _LevelOfDanger = static_cast<int>(cover._CoverPose); break;
  }
  gets(Command::InFight);
}

void SoldierWW1_Soldier::moveRifleToPose(float dt) {
  eng::Object* rifle = _Gun.get();
  if (!rifle || !_WeaponMovingToWeaponTransform) return;
  if (_RifleTransform < 0 || _RifleTransform >= static_cast<int>(_RifleTransformPositions.size())) return;
  eng::Object* pose = _RifleTransformPositions[_RifleTransform].get();
  if (!pose) return;
  eng::Transform& t = rifle->transform();
  const eng::Vec3 p =
      eng::math::lerp(t.localPosition(), pose->transform().localPosition(), eng::math::clamp(12 * dt, 0.0f, 1.0f));
  const eng::Quat q = eng::math::qlerp(t.localRotation(), pose->transform().localRotation(), 18 * dt);
  // Once the rifle has settled, writing the same pose would still tell its subtree it moved.
  if (p != t.localPosition() || q != t.localRotation()) t.setLocalPose(p, q);
}

void SoldierWW1_Soldier::followSlope(float dt) {
  eng::Object* visual = _Visual.get();
  if (!visual) return;
  eng::Transform& v = visual->transform();
  if (_LevelOfDanger != kProneLevel) {
    // Only when tilted: writing the same pose would still tell the whole visual subtree it moved.
    if (v.localRotation() != eng::Quat(1, 0, 0, 0)) v.setLocalEulerAngles(eng::Vec3(0));
    return;
  }
  _ProneCheckTimer += dt;
  if (_ProneCheckTimer >= kProneCheckPeriod) {
    _ProneCheckTimer = 0;
    const eng::Vec3 from = transform().position() + eng::Vec3(0, 4, 0);
    if (auto hit = eng::physics().raycast(from, eng::Vec3(0, -1, 0), 18, _TerrainLayer)) {
      eng::Quat tilt = eng::math::fromToRotation(v.up(), hit->normal);
      tilt.x = eng::math::clamp(tilt.x, -0.5f, 0.5f);
      tilt.z = eng::math::clamp(tilt.z, -0.35f, 0.35f);
      proneTargetRotation = tilt * v.rotation();
    }
  }
  v.setRotation(eng::math::slerp(v.rotation(), proneTargetRotation, 2 * dt));
  eng::Vec3 euler = v.localEulerAngles();
  euler.y = 0;
  v.setLocalEulerAngles(euler);
}

void SoldierWW1_Soldier::turn(float dt) {
  eng::Transform& t = transform();
  if (_ActualCommand == Command::HoldPosition || _ActualCommand == Command::InFight) {
    if (CoverPosition* cover = _TargetCoverPosition.get()) {
      const float factor = (_LevelOfDanger == kProneLevel ? 0.3f : 3.0f) * dt;
      t.setRotation(eng::math::slerp(t.rotation(), facing(cover->transform().forward(), t.rotation()), factor));
    }
    if (_IsStartPositon) {
      t.setRotation(eng::math::slerp(t.rotation(), facing(_StartRotation, t.rotation()), 3 * dt));
      if (eng::math::angle(_StartRotation, t.forward()) < 5) _IsStartPositon = false;
    }
  }
  const bool shootingTurn =
      (_ActualCommand == Command::Shoot || _ActualCommand == Command::ShootFPS) && _IsShooting;
  const bool watchingTurn = _ActualCommand == Command::ThrowGrenade || _ActualCommand == Command::SeeFPS;
  if (shootingTurn || watchingTurn) {
    if (SoldierWW1* target = _TargetEnemy.get()) {
      const eng::Vec3 direction = horizontal(target->transform().position() - t.position());
      t.setRotation(eng::math::slerp(t.rotation(), facing(direction, t.rotation()), 3 * dt));
    }
  }
}

// --- Target search -----------------------------------------------------------------------------------------

FactionController* SoldierWW1_Soldier::enemySide() const {
  FactionController* side = _FactionController.get();
  return side ? side->_Enemy.get() : nullptr;
}

void SoldierWW1_Soldier::FindNearestEnemy() {
  if (!_IsAlive || inMode(GameMode::Building) || inMode(GameMode::Sandbox)) return;
  FactionController* enemies = enemySide();
  if (!enemies) return;
  const auto& list = enemies->_FactionSoldiersWW1;
  const int found = spatial::first(list, transform().position(), _Range, /*inclusive=*/true,
                                   [](const SoldierWW1& enemy) { return !enemy._IsFPS && !enemy._IsMilitaryEquipment; });
  if (found < 0) return;
  _TargetEnemy = list[static_cast<size_t>(found)];
  gets(Command::Shoot);
}

SoldierWW1* SoldierWW1_Soldier::nearestEnemyInRange(float& bestDistance) const {
  bestDistance = kInfinity;
  FactionController* enemies = enemySide();
  if (!enemies) return nullptr;
  const auto& list = enemies->_FactionSoldiersWW1;
  const int found =
      spatial::nearest(list, transform().position(), _Range, [](const SoldierWW1&) { return true; }, &bestDistance);
  return found < 0 ? nullptr : list[static_cast<size_t>(found)].get();
}

bool SoldierWW1_Soldier::anyEnemyWithin(float distance) const {
  FactionController* enemies = enemySide();
  if (!enemies) return false;
  return spatial::any(enemies->_FactionSoldiersWW1, transform().position(), distance, /*inclusive=*/false,
                      [](const SoldierWW1&) { return true; });
}

void SoldierWW1_Soldier::FindNearestEnemyReal() {
  if (inMode(GameMode::Building) || inMode(GameMode::Sandbox)) return;
  FactionController* enemies = enemySide();
  if (!enemies || enemies->_FactionSoldiersWW1.empty()) return;

  float best = kInfinity;
  if (SoldierWW1* nearest = nearestEnemyInRange(best)) {
    _TargetEnemy = nearest;
  } else {
    if (!_TargetEnemy) {
      const auto& list = enemies->_FactionSoldiersWW1;
      _TargetEnemy = list[eng::Random::shared().rangeBelow(0, static_cast<int>(list.size()))];
    }
    if (_AwareEnemy && _EnemyCoverTimer == 0 && anyEnemyWithin(_Range + kAwareMargin)) {
      _EnemyCoverTimer = 0.01f;
      FindRandomEnemyCover();
      gets(Command::FollowNearestCoverPosition);
    }
  }
  _NearestEnemyDistance = best;

  SoldierWW1* target = _TargetEnemy.get();
  if (!target || !agentEnabled()) return;
  switch (_ActualCommand) {
    case Command::Defense:
      gets(Command::Defense);
      setDestination(_StartPosition);
      break;
    case Command::FollowNearestCoverPosition:
      if (CoverPosition* cover = _TargetCoverPosition.get()) setDestination(cover->transform().position());
      break;
    case Command::Offense: {
      gets(Command::FollowEnemyPosition);
      WayPoint* waypoint = nullptr;
      if (WayPointsManager::_I && _MyWay) waypoint = _MyWay->GetCurrentWaypoint();
      // The target may have gone with the command change above; its last place is still the goal.
      setDestination(waypoint ? waypoint->transform().position() : target->transform().position());
      break;
    }
    default:
      break;
  }
}

void SoldierWW1_Soldier::StartFindNearestEnemy() {
  if (_FindEnemyProcess) return;
  _FindEnemyProcess = true;
  cancelScheduled("FindNearestEnemyReal");
  scheduleRepeating<SoldierWW1_Soldier>("FindNearestEnemyReal", &SoldierWW1_Soldier::FindNearestEnemyReal, 0.01f,
                                        kTargetSearchRate);
}

void SoldierWW1_Soldier::StopFindingNearestEnemy() { _FindEnemyProcess = false; }

void SoldierWW1_Soldier::StartFindingNearestEnemyAfterSecond() {
  schedule<SoldierWW1_Soldier>("StartFindNearestEnemy", &SoldierWW1_Soldier::StartFindNearestEnemy, 1);
}

// --- Cover search ------------------------------------------------------------------------------------------

void SoldierWW1_Soldier::StartFindNearestcoverPosition() {
  scheduleRepeating<SoldierWW1_Soldier>("FindNearestCoverPosition", &SoldierWW1_Soldier::FindNearestCoverPosition,
                                        0.1f, kCoverScanRate);
}

void SoldierWW1_Soldier::StopFindingNearestCoverPosition() { cancelScheduled("FindNearestCoverPosition"); }

bool SoldierWW1_Soldier::IsCoverTowardsEnemy(const CoverPosition* pCoverPosition) const {
  if (!pCoverPosition) return true;
  return coverTowards(*pCoverPosition, enemiesMean());
}

std::optional<eng::Vec3> SoldierWW1_Soldier::enemiesMean() const {
  FactionController* side = _FactionController.get();
  return side ? side->_AverageEnemyPosition() : std::nullopt;
}

bool SoldierWW1_Soldier::coverTowards(const CoverPosition& cover, const std::optional<eng::Vec3>& enemies) const {
  if (!enemies) return true;
  const eng::Vec3 own = transform().position();
  const eng::Vec3 toEnemy = horizontal(*enemies - own);
  const eng::Vec3 toCover = horizontal(cover.transform().position() - own);
  if (eng::math::sqrMagnitude(toEnemy) == 0 || eng::math::sqrMagnitude(toCover) == 0) return true;
  return eng::math::angle(toEnemy, toCover) < kTowardEnemyAngle;
}

void SoldierWW1_Soldier::FindRandomEnemyCover() {
  if (CoverPosition* previous = _TargetCoverPosition.get()) previous->_Occupied = false;
  _TargetCoverPosition = nullptr;
  GameController* h = hub();
  if (!h) return;
  std::vector<eng::Ref<CoverPosition>>& covers = h->_CoverPositionsEnemy;
  int occupiedPicks = 0;
  while (!covers.empty()) {
    const int i = eng::Random::shared().rangeBelow(0, static_cast<int>(covers.size()));
    CoverPosition* cover = covers[i].get();
    if (!cover) {
      covers.erase(covers.begin() + i);
      continue;
    }
    if (!cover->_Occupied) {
      _TargetCoverPosition = cover;
      cover->_Occupied = true;
      return;
    }
    if (++occupiedPicks >= kRandomCoverTries) return;
  }
}

void SoldierWW1_Soldier::FindNearestCoverPosition() {
  _NearestFindNerestCoverPositionDistance = kInfinity;
  _NearestCoverPosition = nullptr;
  if (inMode(GameMode::Building)) return;
  GameController* h = hub();
  if (!h) return;
  std::vector<eng::Ref<CoverPosition>>& covers =
      _Faction == Faction::Enemy ? h->_CoverPositionsEnemy : h->_CoverPositions;
  const Command battleCommand = sideBattleCommand();
  if (sandboxScene() && covers.empty()) {
    if (battleCommand == Command::Defense) walkHome();
    return;
  }
  FactionController* side = _FactionController.get();
  const bool trench = side && side->_IsTrenchCoverPosition;
  const eng::Vec3 own = transform().position();
  auto onStep = [this](const CoverPosition& cover) {
    return cover._Faction == _Faction && cover._Occupancy == _OccupancyIndex;
  };

  if (battleCommand == Command::Defense && !trench) {
    // Without trenches a defending unit holds its own ground, as soon as the scan meets a cover of its side
    // and step (whatever its distance). Destroyed covers met on the way leave the list.
    const int found = spatial::first(covers, own, kInfinity, /*inclusive=*/false, onStep);
    if (spatial::dropEmptyBefore(covers, found) >= 0) {
      leaveActualCover();
      walkHome();
      return;
    }
  } else {
    spatial::dropEmptyBefore(covers, -1);
    // Nothing moves during the scan, so the enemies' mean is taken once for every cover it weighs.
    std::optional<eng::Vec3> mean;
    bool meanTaken = false;
    auto towards = [&](const CoverPosition& cover) {
      if (!meanTaken) {
        mean = enemiesMean();
        meanTaken = true;
      }
      return coverTowards(cover, mean);
    };
    auto suits = [&](const CoverPosition& cover) {
      if (!onStep(cover)) return false;
      const auto type = cover._Type;
      switch (battleCommand) {
        case Command::Defense:
          return type == GlobalEnums::TypeOfCoverPosition::Trench && !towards(cover);
        case Command::Offense:
        case Command::TakeCover:
          return type == GlobalEnums::TypeOfCoverPosition::Battlefield;
        case Command::FindCoverTowardsEnemy:
          return type == (trench ? GlobalEnums::TypeOfCoverPosition::Trench
                                 : GlobalEnums::TypeOfCoverPosition::Battlefield) &&
                 towards(cover);
        default:
          return false;
      }
    };
    const int found = spatial::nearest(covers, own, kInfinity, suits, &_NearestFindNerestCoverPositionDistance);
    if (found >= 0) _NearestCoverPosition = covers[static_cast<size_t>(found)];
  }

  if (CoverPosition* best = _NearestCoverPosition.get()) {
    if (_ActualCommand != Command::FindCoverTowardsEnemy && _ActualCommand != Command::FindNearestCoverPosition)
      return;
    _TargetCoverPosition = best;
    _IsCoverTowardsEnemy = IsCoverTowardsEnemy(best);
    ++best->_Occupancy;
    leaveActualCover();
    gets(Command::FollowNearestCoverPosition);
    if (_NavmeshAgent) setDestination(best->transform().position());
    return;
  }

  if (_OccupancyIndex < kMaxOccupancyStep) {
    ++_OccupancyIndex;
  } else if (battleCommand == Command::FindCoverTowardsEnemy && trench) {
    leaveActualCover();
    gets(Command::TakeCover);
  } else if (battleCommand == Command::Defense && trench) {
    leaveActualCover();
    walkHome();
  } else {
    ++_OccupancyIndex;
  }
}

// --- Sandbox set-up ----------------------------------------------------------------------------------------

void SoldierWW1_Soldier::SandboxAddHeightCorrector() {
  if (!inMode(GameMode::Sandbox) || _SandboxHeightCorrector) return;
  _SandboxHeightCorrector = object().addComponent<ProEditingHeightCorrector>();
  _SandboxHeightCorrector->_IsSoldierUnit = true;
  if (eng::NavAgent* agent = _NavmeshAgent.get()) agent->setEnabled(false);
}

void SoldierWW1_Soldier::SandboxBattleStartedUnitSetup() {
  if (ProEditingHeightCorrector* corrector = _SandboxHeightCorrector.get()) eng::destroy(corrector);
  _SandboxHeightCorrector = nullptr;
  if (eng::NavAgent* agent = _NavmeshAgent.get()) agent->setEnabled(true);
}

// --- Gas mask ----------------------------------------------------------------------------------------------

void SoldierWW1_Soldier::EquipGasMask() {
  _GasMaskEquipped = true;
  for (const eng::Ref<eng::Object>& ref : _ObjectsToActivateOnGasMaskEquip)
    if (eng::Object* o = ref.get()) o->setActive(true);
  for (const eng::Ref<eng::Object>& ref : _ObjectsToDestroyOnGasMaskEquip)
    if (eng::Object* o = ref.get()) eng::destroy(o);
}

// --- Description -------------------------------------------------------------------------------------------

void SoldierWW1_Soldier::describe(eng::Binder<SoldierWW1_Soldier>& b) {
  using S = SoldierWW1_Soldier;
  b.base<SoldierWW1_AI>()
      .field("_NavmeshAgent", &S::_NavmeshAgent)
      .field("_Animator", &S::_Animator)
      .field("_Visual", &S::_Visual)
      .field("_OccupancyIndex", &S::_OccupancyIndex)
      .field("_Bones", &S::_Bones)
      .field("_LevelOfDanger", &S::_LevelOfDanger)
      .field("_MoraleBoost", &S::_MoraleBoost)
      .field("_TimeToRestoration", &S::_TimeToRestoration)
      .field("_TimeToDestroyBones", &S::_TimeToDestroyBones)
      .field("_Head", &S::_Head)
      .field("_RightHand", &S::_RightHand)
      .field("_LeftHand", &S::_LeftHand)
      .field("_Gun", &S::_Gun)
      .field("_RifleTransformPositions", &S::_RifleTransformPositions)
      .field("_IsDeadFromBeginning", &S::_IsDeadFromBeginning)
      .field("_GrenadeInRightHand", &S::_GrenadeInRightHand)
      .field("_IntervalOfDamage", &S::_IntervalOfDamage)
      .field("_GasMaskEquipped", &S::_GasMaskEquipped)
      .field("_ObjectsToActivateOnGasMaskEquip", &S::_ObjectsToActivateOnGasMaskEquip)
      .field("_ObjectsToDestroyOnGasMaskEquip", &S::_ObjectsToDestroyOnGasMaskEquip)
      .field("_DefaultShootingTimer", &S::_DefaultShootingTimer)
      .field("_AwareEnemy", &S::_AwareEnemy)
      .field("_EnemyCoverTresholdTime", &S::_EnemyCoverTresholdTime)
      .field("_WeaponMovingToWeaponTransform", &S::_WeaponMovingToWeaponTransform)
      .field("_ReactionDelay", &S::_ReactionDelay)
      .field("_FlyingRocketTemplate", &S::_FlyingRocketTemplate)
      .method("SetStartCommand", &S::SetStartCommand)
      .method("WalkingAnim", &S::WalkingAnim)
      .method("FindNearestEnemyReal", &S::FindNearestEnemyReal)
      .method("StartFindNearestEnemy", &S::StartFindNearestEnemy)
      .method("StopFindingNearestEnemy", &S::StopFindingNearestEnemy)
      .method("StartFindingNearestEnemyAfterSecond", &S::StartFindingNearestEnemyAfterSecond)
      .method("FindNearestCoverPosition", &S::FindNearestCoverPosition)
      .method("StartFindNearestcoverPosition", &S::StartFindNearestcoverPosition)
      .method("StopFindingNearestCoverPosition", &S::StopFindingNearestCoverPosition)
      .method("FindRandomEnemyCover", &S::FindRandomEnemyCover)
      .method("CommandBlocked", &S::CommandBlocked)
      .method("CommandUnblocked", &S::CommandUnblocked)
      .method("SetSpeed", &S::SetSpeed)
      .method("SetRifleTransform", &S::SetRifleTransform)
      .method("EquipGasMask", &S::EquipGasMask)
      .method("FinishReloading", &S::FinishReloading)
      .method("SetReloadFalse", &S::SetReloadFalse)
      .method("ActiveGrenadeInHand", &S::ActiveGrenadeInHand)
      .method("DeactiveGrenadeInHand", &S::DeactiveGrenadeInHand)
      .method("ActiveRifle", &S::ActiveRifle)
      .method("DectiveRifle", &S::DectiveRifle)
      .method("RifleToLeftHand", &S::RifleToLeftHand)
      .method("RifleToRighthand", &S::RifleToRighthand)
      .method("TurnToTheEnemy", &S::TurnToTheEnemy)
      .method("ImmediateSetRifleTransform", &S::ImmediateSetRifleTransform)
      .method("DestroyColliderWithAgent", &S::DestroyColliderWithAgent)
      .method("DestroyBones", &S::DestroyBones);
}

}  // namespace game
