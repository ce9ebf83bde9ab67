/*
 * Flies a plane by turning its nose: each behaviour step moves it forward at a steady speed, and
 * every state differs in where the nose is turned and how fast. FindNearestEnemy refreshes the
 * target on a timer, UpdateStateMachine picks the state from the distance, and UpdateSteering
 * turns the plane and raises _IsShooting, which UpdateShooting spends one burst at a time. Death
 * either blows the plane up at once or puts it in Falling, where checkFallEnd waits for the ground
 * and calls crash. SwitchState keeps the older flags in line with _State, so states should change
 * through it.
 */
#include "units/soldier_ww1_plane.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/faction_controller.hpp"
#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "core/ranks.hpp"
#include "core/saved_values.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "engine/terrain/terrain.hpp"
#include "frontend/audio_manager.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/spatial_index.hpp"

namespace game {

namespace {

using TypeOfDamage = GlobalEnums::TypeOfDamage;
using PlaneState = SoldierWW1_Plane::PlaneState;

constexpr float kSearchDelay = 0.1f;
constexpr float kSearchRate = 0.5f;
// Multiplied by the difficulty less one, so difficulty 1 adds nothing and difficulty 3 adds 800.
constexpr int kEnemyHealthPerDifficulty = 400;
constexpr float kFlyHeightLow = -10;  // the cruising height is drawn around the level's
constexpr float kFlyHeightHigh = 20;
constexpr float kBankSeedRange = 1000;
constexpr float kCruiseBreakTime = 35;  // cruising this long sends the plane away from its target
constexpr float kAvoidLockTime = 4;
// Degrees a second for each unit of speed: a plane flying at 20 turns its propeller by -2500
// degrees a second.
constexpr float kPropellerDegreesPerSpeed = -125;
// The normal turning speed wanders: every 6 seconds a new goal is drawn between the low and high
// values, and the speed closes in on it at the drift rate.
constexpr float kLerpDriftPeriod = 6;
constexpr float kLerpDriftLow = 0.14f;
constexpr float kLerpDriftHigh = 0.45f;
constexpr float kLerpDriftRate = 0.5f;
constexpr float kClimbOutLerp = 1.9f;
constexpr float kReturnMinSqr = 0.001f;
constexpr float kClimbedOutBelow = 1;  // a climb-out ends this far below the cruising height
constexpr float kAttackReach = 110;
constexpr float kGroundAttackNearest = 55;  // a ground target nearer than this is overflown
constexpr float kAttackCone = 0.75f;        // dot with the nose: about 41 degrees either side
constexpr float kObstacleProbeInterval = 0.55f;
constexpr float kObstacleProbeRadius = 8;
constexpr float kTooLowAboveGroundTarget = 17.5f;
constexpr float kAttackAimAbove = 1.5f;
constexpr float kBreakAwayMinDistance = 0.1f;
constexpr float kAvoidTopSpeed = 75;
constexpr float kAvoidSpeedUpRate = 2;
constexpr float kFallNoseDropRate = 0.5f;
constexpr float kGunReach = 500;
constexpr float kGroundAimLift = 0.95f;
constexpr float kHitEffectSpread = 1.5f;
constexpr float kHitEffectLow = 2;
constexpr float kHitEffectHigh = 3.8f;
constexpr int kInstantExplosionDraw = 5;  // one draw in 0..5
constexpr float kFallingPitch = 3;
constexpr float kFallEndHeight = 0.5f;  // a falling plane this near the ground has hit it
constexpr float kFallTimeLimit = 30;
// Keeps the turn rate from being divided by zero on a frame with no elapsed time.
constexpr float kMinBankDt = 0.0001f;
constexpr float kIgnoredTurnRate = 2;
constexpr float kTurnRateSmoothing = 8;
// Degrees a second that give the full bank; a turn at 90 gives a fifth of it.
constexpr float kFullBankTurnRate = 450;

GameController* hub() { return GameController::_I.get(); }

ModeManager* modes() {
  GameController* h = hub();
  return h ? h->ModeManager() : nullptr;
}

// False for every mode when the hub or the mode manager is missing, so a plane without them moves,
// searches and fights as in battle.
bool inMode(GlobalEnums::GameMode mode) {
  const ModeManager* m = modes();
  return m && m->_GameMode == mode;
}

eng::Vec3 horizontal(const eng::Vec3& v) { return eng::Vec3{v.x, 0, v.z}; }

float horizontalDistance(const eng::Vec3& a, const eng::Vec3& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// A target worth flying at: alive and not the wreck of a plane.
bool liveTarget(const SoldierWW1* unit) { return unit && unit->_IsAlive && !unit->_IsDestroyedPlane; }

}  // namespace

// --- Creation, start and the side -----------------------------------------------------------------------------

void SoldierWW1_Plane::onCreate() {
  _IsMilitaryEquipment = true;
  // Another plane's search copies this into its _TargetIsPlane, which selects the air rules for
  // reach, aiming and breaking away.
  _IsPlane = true;
}

void SoldierWW1_Plane::onStart() {
  _MagazineCapacity = _MaxMagazineCapacity;
  scheduleRepeating<SoldierWW1_Plane>("FindNearestEnemy", &SoldierWW1_Plane::FindNearestEnemy, kSearchDelay,
                                      kSearchRate);
  LateStart();
  eng::Random& r = eng::Random::shared();
  const GameController* h = hub();
  // Each plane draws its own height around the level's, so a group does not share one altitude: a
  // level height of 60 gives something from 50 to 80. Without a hub the plane's own configured
  // height is the base.
  const float levelHeight = h ? h->_LevelFlyHeight : _NormalFlyHeight;
  _NormalFlyHeight = levelHeight + r.rangeClosed(kFlyHeightLow, kFlyHeightHigh);
  // The centre of the area the plane may roam; UpdateBehavior turns it back when it strays too far
  // from here.
  _StartPosition = transform().position();
  _BankNoiseSeed = r.rangeClosed(0, kBankSeedRange);
  // The bank is worked out from the change in heading between frames, so starting from the present
  // heading avoids a false turn on the first one.
  _PrevForward = transform().forward();
  // The draw is 0 to 9 and the values 5 to 9 mean right, so each side has an even chance.
  _AvoidingToRight = r.rangeIncl(0, 9) > 4;
}

void SoldierWW1_Plane::LateStart() {
  if (_Faction != GlobalEnums::Faction::Enemy && _Faction != GlobalEnums::Faction::Ally) {
    SoldierWW1::LateStart();  // warns: a unit of neither side joins no list
    return;
  }
  // The rank overrides the configured health and damage; a unit without a rank keeps what it has.
  // Both are settled before the base LateStart runs.
  if (const Ranks* rank = _Rank.get()) {
    if (_Faction == GlobalEnums::Faction::Enemy) {
      // With a rank health of 500, difficulty 1 gives 500 and difficulty 3 gives 500 + 400 * 2 =
      // 1300. Enemy damage does not depend on the difficulty.
      _MaxHealth = _Health = rank->_Health + kEnemyHealthPerDifficulty * (SavedValues::_Difficulty - 1);
      _Damage = rank->_Damage;
    } else {
      _MaxHealth = rank->_Health + ModeManager::HealthBonusOfUnitLevel(*rank);
      // A plane made during the fight keeps the health it was given.
      const GameController* h = hub();
      if (!h || !h->_BattleStarted) _Health = _MaxHealth;
      _Damage = rank->_Damage + ModeManager::DamageBonusOfUnitLevel(*rank);
    }
  }
  SoldierWW1::LateStart();
}

// --- Target search ---------------------------------------------------------------------------------------------

void SoldierWW1_Plane::FindNearestEnemy() {
  // A dead plane stops searching, so one that is falling keeps whatever target it had. In the
  // sandbox even the last result is left untouched.
  if (!_IsAlive || inMode(GlobalEnums::GameMode::Sandbox)) return;
  _NearestEnemyDistance = std::numeric_limits<float>::infinity();
  _NearestEnemySoldier = nullptr;
  if (inMode(GlobalEnums::GameMode::Building)) return;
  const FactionController* own = _FactionController.get();
  const FactionController* enemies = own ? own->_Enemy.get() : nullptr;
  if (!enemies) return;
  const std::vector<eng::Ref<SoldierWW1>>& list = enemies->_FactionSoldiersWW1;
  float best = std::numeric_limits<float>::infinity();
  const int found = spatial::nearest(list, transform().position(), std::numeric_limits<float>::infinity(),
                                     [](const SoldierWW1& s) { return liveTarget(&s); }, &best);
  // With nobody found, _TargetEnemy keeps its old value; UpdateBehavior drops it once that unit is
  // no longer a live target.
  if (found < 0) return;
  _NearestEnemySoldier = list[static_cast<size_t>(found)];
  _NearestEnemyDistance = best;
  // The nearest enemy replaces the target on each search, so a plane can change targets in the
  // middle of an attack run, and _TargetIsPlane has to change along with it.
  _TargetEnemy = _NearestEnemySoldier;
  _TargetIsPlane = _NearestEnemySoldier->_IsPlane;
}

// --- States ------------------------------------------------------------------------------------------------------

void SoldierWW1_Plane::SwitchState(PlaneState state) {
  // Asking for the present state does nothing, so callers may repeat the request every step
  // without restarting timers or stopping the guns.
  if (state == _State) return;
  _State = state;
  if (state != PlaneState::Cruise) _CruisingTime = 0;
  _IsGoingUpAfterAttack = state == PlaneState::ClimbOut;
  _IsAttacking = state == PlaneState::AttackRun;
  _FallingToGround = state == PlaneState::Falling;
  // An attack run leaves here with the probe timer as the previous state left it, and _IsShooting
  // is left for UpdateSteering to raise.
  if (state == PlaneState::AttackRun) {
    _ActualLerpingSpeed = _AttackLerpingSpeed;
    return;
  }
  if (state == PlaneState::ClimbOut)
    _ActualLerpingSpeed = kClimbOutLerp;
  else if (state == PlaneState::ReturnToStart)
    _ActualLerpingSpeed = _ReturnLerpSpeed;
  else
    _ActualLerpingSpeed = _NormalLerpingSpeed;
  // Any state but an attack run silences the guns. Zeroing the probe timer also means that a new
  // run starts with a full interval before its first obstacle probe.
  _IsShooting = false;
  _CheckSpherecastTimer = 0;
}

void SoldierWW1_Plane::DropCurrentTargetAndReset() {
  // The flags are cleared by hand because SwitchState does nothing, and so clears nothing, when
  // the plane is already cruising.
  _TargetEnemy = nullptr;
  _TargetIsPlane = false;
  _IsShooting = false;
  _HaveBreak = false;
  SwitchState(PlaneState::Cruise);
  ResetPlaneChaseFailSafe();
}

void SoldierWW1_Plane::ResetPlaneChaseFailSafe() {
  _PlaneChaseTimer = 0;
  // Negative means no distance has been taken yet; the next chase step fills it in.
  _LastPlaneDistance = -1;
}

// --- Behaviour step ----------------------------------------------------------------------------------------------

void SoldierWW1_Plane::UpdateBehavior() {
  SoldierWW1_MilitaryVehicle::UpdateBehavior();
  const float dt = eng::Time::deltaTime();
  if (_State == PlaneState::Cruise) {
    _CruisingTime += dt;
    // A break is held while the target is within _ExitBreakDistance. With the target farther off,
    // or with none, the rest of this same step puts the plane back to cruising, its timer at zero.
    if (_CruisingTime >= kCruiseBreakTime) {
      _HaveBreak = true;
      SwitchState(PlaneState::BreakOff);
    }
  }
  if (_AvoidingLock) {
    _AvoidingLockTimer += dt;
    if (_AvoidingLockTimer >= kAvoidLockTime) {
      _AvoidingLock = false;
      _AvoidingLockTimer = 0;
    }
  }
  if (inMode(GlobalEnums::GameMode::Building)) return;
  // Falling comes before the target and distance rules, so a dying plane cannot turn home or start
  // an attack. Switching again costs nothing and brings _State in line if just the flag was set.
  if (_FallingToGround) {
    SwitchState(PlaneState::Falling);
    UpdateFalling();
    checkFallEnd();
    return;
  }
  // In the sandbox the plane stays in place with its propeller still, while the steps below go on
  // running.
  if (!inMode(GlobalEnums::GameMode::Sandbox)) UpdateForwardMovement();
  UpdateNormalLerpJitter();

  // The trip home takes the whole step: no attack is considered until UpdateReturnToStart has
  // switched back to Cruise.
  if (_State == PlaneState::ReturnToStart) {
    UpdateReturnToStart();
    return;
  }
  if (DistanceFromStart2D() > _MaxDistanceFromStart) {
    SwitchState(PlaneState::ReturnToStart);
    UpdateReturnToStart();
    return;
  }
  const SoldierWW1* target = _TargetEnemy.get();
  // A target that died or became a wreck ends the step here, so neither the states nor the
  // steering below work with it.
  if (target && !liveTarget(target)) {
    DropCurrentTargetAndReset();
    return;
  }
  if (!target) {
    SwitchState(PlaneState::Cruise);
    UpdateCruise_NoTarget();
    ResetPlaneChaseFailSafe();
    return;
  }
  // Measured after the move and shared by the three calls. Their order matters: the fail-safe can
  // raise _HaveBreak, the state machine reads it and settles the state, and the steering turns the
  // plane for that state.
  const float d = GetDistanceToTarget2D();
  UpdatePlaneChaseFailSafe(d);
  UpdateStateMachine(d);
  UpdateSteering(d);
}

void SoldierWW1_Plane::UpdateForwardMovement() {
  const float dt = eng::Time::deltaTime();
  // Moves along the nose, so pitch and heading alone decide the path; climbing and diving need no
  // separate step.
  if (eng::CharacterController* controller = _CharacterController.get())
    controller->move(transform().forward() * (_PlaneSpeed * dt));
  if (eng::Object* propeller = _Propeller.get())
    propeller->transform().rotate(eng::math::kForward, _PlaneSpeed * kPropellerDegreesPerSpeed * dt);
}

void SoldierWW1_Plane::UpdateNormalLerpJitter() {
  const float dt = eng::Time::deltaTime();
  _ChangeNormalLerpingSpeedTimer += dt;
  if (_ChangeNormalLerpingSpeedTimer > kLerpDriftPeriod) {
    _ChangeNormalLerpingSpeedTimer = 0;
    _NormalLerpingSpeedTarget = eng::Random::shared().rangeClosed(kLerpDriftLow, kLerpDriftHigh);
  }
  // Closes a share of the gap each step, 1% at a step of 0.02 seconds. The clamp keeps a very long
  // step from shooting past the goal.
  _NormalLerpingSpeed += (_NormalLerpingSpeedTarget - _NormalLerpingSpeed) * eng::math::clamp01(kLerpDriftRate * dt);
}

float SoldierWW1_Plane::DistanceFromStart2D() const {
  // Height is left out, so climbing or diving does not count towards leaving the area.
  return horizontalDistance(transform().position(), _StartPosition);
}

float SoldierWW1_Plane::GetDistanceToTarget2D() const {
  const SoldierWW1* target = _TargetEnemy.get();
  return target ? horizontalDistance(transform().position(), target->transform().position()) : 0;
}

void SoldierWW1_Plane::UpdateReturnToStart() {
  _IsShooting = false;
  _IsAttacking = false;
  _IsGoingUpAfterAttack = false;
  _HaveBreak = false;
  eng::Transform& t = transform();
  // Home is the start point at cruising height, not at the height where the plane was placed.
  const eng::Vec3 home{_StartPosition.x, _NormalFlyHeight, _StartPosition.z};
  eng::Vec3 toward = home - t.position();
  // A direction of almost no length cannot give a heading, so the plane keeps its present one when
  // it is right at home.
  if (glm::dot(toward, toward) < kReturnMinSqr) toward = t.forward();
  t.setRotation(eng::math::qlerp(t.rotation(), eng::math::lookRotation(toward), _ReturnLerpSpeed * eng::Time::deltaTime()));
  if (DistanceFromStart2D() < _ReturnArriveDistance) {
    SwitchState(PlaneState::Cruise);
    ResetPlaneChaseFailSafe();
    // When the setting is off, the plane arrives with its old target and may go after it again on
    // the next step.
    if (_ClearTargetOnReturnArrive) {
      _TargetEnemy = nullptr;
      _TargetIsPlane = false;
    }
  }
}

void SoldierWW1_Plane::UpdateCruise_NoTarget() {
  eng::Transform& t = transform();
  const eng::Vec3 here = t.position();
  _TargetPosition = eng::Vec3{here.x, _NormalFlyHeight, here.z};
  // Drops the vertical part of the nose direction, so the plane levels out while holding its
  // heading.
  const eng::Quat level = eng::math::lookRotation(horizontal(t.forward()));
  t.setRotation(eng::math::qlerp(t.rotation(), level, _NormalLerpingSpeed * eng::Time::deltaTime()));
  _IsShooting = false;
  _IsAttacking = false;
  _IsGoingUpAfterAttack = false;
  _HaveBreak = false;
}

void SoldierWW1_Plane::UpdatePlaneChaseFailSafe(float distanceToTarget2D) {
  const SoldierWW1* target = _TargetEnemy.get();
  // Watches chases between planes, where two that circle each other could otherwise go on for
  // ever; a ground target resets it.
  const bool active = _TargetIsPlane && target && !target->_IsDestroyedPlane && _State != PlaneState::ReturnToStart &&
                      _State != PlaneState::Falling;
  if (!active) {
    ResetPlaneChaseFailSafe();
    return;
  }
  if (_LastPlaneDistance < 0) _LastPlaneDistance = distanceToTarget2D;
  _PlaneChaseTimer += eng::Time::deltaTime();
  // Any change large enough counts as progress, nearer or farther. With a delta of 10 and a stored
  // distance of 80, 71 lets the timer run on while 70 restarts it and becomes the new stored
  // distance.
  if (std::fabs(distanceToTarget2D - _LastPlaneDistance) >= _PlaneChaseMinDistanceDelta) {
    _PlaneChaseTimer = 0;
    _LastPlaneDistance = distanceToTarget2D;
    return;
  }
  if (_PlaneChaseTimer <= _PlaneChaseTimeout) return;
  _HaveBreak = true;
  SwitchState(_PlaneChaseForceReturnToStart ? PlaneState::ReturnToStart : PlaneState::BreakOff);
  ResetPlaneChaseFailSafe();
}

void SoldierWW1_Plane::UpdateStateMachine(float distanceToTarget2D) {
  if (_HaveBreak) {
    // The break lasts until the plane has gained room for another approach. Past that distance the
    // code carries on below, so a new attack can begin in this same step.
    if (distanceToTarget2D <= _ExitBreakDistance) {
      SwitchState(PlaneState::BreakOff);
      return;
    }
    _HaveBreak = false;
    if (_State == PlaneState::BreakOff) SwitchState(PlaneState::Cruise);
  }
  if (_State == PlaneState::ClimbOut) {
    // With a cruising height of 60 the climb ends above 59. It leads into a break, not straight to
    // cruising, so the plane first gets away from the target.
    if (transform().position().y > _NormalFlyHeight - kClimbedOutBelow) {
      _HaveBreak = true;
      SwitchState(PlaneState::BreakOff);
    }
    return;
  }
  // A run whose target is still in the attack window returns here as well. The abort checks below
  // are therefore reached once the target has left it, as when a ground target comes nearer than
  // 55.
  if (ShouldStartAttack(distanceToTarget2D)) {
    SwitchState(PlaneState::AttackRun);
    return;
  }
  if (_State == PlaneState::AttackRun) {
    if (ShouldAbortAttackBecauseObstacle() || ShouldAbortAttackBecauseTooLow()) SwitchState(PlaneState::ClimbOut);
    return;
  }
  if (_State == PlaneState::BreakOff || _State == PlaneState::ReturnToStart || _State == PlaneState::Falling)
    SwitchState(PlaneState::Cruise);
}

bool SoldierWW1_Plane::ShouldStartAttack(float distanceToTarget2D) const {
  const SoldierWW1* target = _TargetEnemy.get();
  if (!target || _State == PlaneState::ClimbOut || target->_IsDestroyedPlane) return false;
  // At a distance of 40 a plane is attacked but a ground target is not; at 80 both are, and at 110
  // neither. The target must also lie within the cone ahead.
  const bool inReach = _TargetIsPlane
                           ? distanceToTarget2D < kAttackReach
                           : distanceToTarget2D > kGroundAttackNearest && distanceToTarget2D < kAttackReach;
  return inReach && IsTargetInFront(kAttackCone);
}

bool SoldierWW1_Plane::IsTargetInFront(float dotThreshold) const {
  const SoldierWW1* target = _TargetEnemy.get();
  if (!target) return false;
  // The direction to the target is flattened but the nose is not, so pitch counts against the
  // plane: with the nose 45 degrees down, a target dead ahead scores about 0.71 and misses the
  // 0.75 threshold.
  const eng::Vec3 toward = eng::math::normalize(horizontal(target->transform().position() - transform().position()));
  return glm::dot(transform().forward(), toward) > dotThreshold;
}

bool SoldierWW1_Plane::ShouldAbortAttackBecauseObstacle() {
  // The timer moves just when this is called, so it counts time spent in the abort checks. Between
  // probes the answer is no obstacle, which spares a sphere cast on every step.
  _CheckSpherecastTimer += eng::Time::deltaTime();
  if (_CheckSpherecastTimer <= kObstacleProbeInterval) return false;
  _CheckSpherecastTimer = 0;
  const eng::Transform& t = transform();
  if (!eng::physics().sphereCast(t.position(), kObstacleProbeRadius, t.forward(), _AbortAttackObstacleDistance,
                                 _StopAttackingLayermask))
    return false;
  _AvoidingLock = false;
  return true;
}

bool SoldierWW1_Plane::ShouldAbortAttackBecauseTooLow() const {
  const SoldierWW1* target = _TargetEnemy.get();
  if (!target || _TargetIsPlane) return false;
  // For a target standing at height 4, the run is broken off below 21.5.
  return transform().position().y < target->transform().position().y + kTooLowAboveGroundTarget;
}

// --- Steering ------------------------------------------------------------------------------------------------------

void SoldierWW1_Plane::UpdateSteering(float distanceToTarget2D) {
  const SoldierWW1* target = _TargetEnemy.get();
  if (!liveTarget(target)) return;
  const float dt = eng::Time::deltaTime();
  eng::Transform& t = transform();
  const eng::Transform& aimed = target->transform();
  eng::Vec3 aim = aimed.position();
  if (_TargetIsPlane && _UsePlaneLeadPursuit) {
    // Aims ahead of a moving plane by a distance that grows with the range. With a factor of 0.3,
    // a range of 100 and limits of 5 and 25, the lead is 30 cut to 25. The lower limit must not
    // exceed the upper one, which std::clamp requires.
    const float lead = std::clamp(_PlaneLeadFactor * distanceToTarget2D, _PlaneLeadClamp.x, _PlaneLeadClamp.y);
    const eng::Vec3 ahead = aimed.forward();
    aim.x += ahead.x * lead;
    aim.z += ahead.z * lead;
  }
  // Just an attack run aims down at the target. In the other states the aim point sits at cruising
  // height, which brings the plane back up while it approaches.
  aim.y = _State == PlaneState::AttackRun ? aimed.position().y + kAttackAimAbove : _NormalFlyHeight;
  _TargetPosition = aim;

  if (_State == PlaneState::BreakOff) {
    // A plane breaking off from another flies on level. From a ground target it turns directly
    // away, unless it is almost overhead, where that direction would be meaningless and the
    // present heading serves.
    eng::Vec3 away = horizontal(t.forward());
    if (!_TargetIsPlane) {
      const eng::Vec3 fromTarget = horizontal(t.position() - aimed.position());
      if (eng::math::magnitude(fromTarget) > kBreakAwayMinDistance) away = fromTarget;
    }
    t.setRotation(eng::math::qlerp(t.rotation(), eng::math::lookRotation(away), _ActualLerpingSpeed * dt));
    return;
  }
  if (_State == PlaneState::ClimbOut) {
    const eng::Vec3 f = t.forward();
    // Keeps the horizontal part of the nose and replaces the vertical part, so the plane pulls up
    // without changing its heading.
    const eng::Vec3 up{f.x, _HeightSpeedingVector.y, f.z};
    t.setForward(eng::math::lerp(f, up, eng::math::clamp01(_ActualLerpingSpeed * dt)));
    return;
  }
  // Read again each step because the normal speed drifts; the value SwitchState stored would go
  // stale during a long cruise.
  _ActualLerpingSpeed = _State == PlaneState::AttackRun ? _AttackLerpingSpeed : _NormalLerpingSpeed;
  AvoidingPlanesCheck();
  // While the lock holds, the sideways turn is the whole steering; turning towards the target as
  // well would work against it.
  if (_AvoidingLock) return;
  t.setRotation(eng::math::qlerp(t.rotation(), eng::math::lookRotation(aim - t.position()), _ActualLerpingSpeed * dt));
  // UpdateShooting clears this after each burst, so it has to be raised again on every step of the
  // run.
  _IsShooting = _State == PlaneState::AttackRun;
}

void SoldierWW1_Plane::AvoidingPlanesCheck() {
  const float dt = eng::Time::deltaTime();
  if (!_AvoidingLock) {
    // Without the lock the sideways speed fades towards zero, so the next avoidance builds up
    // again from a low speed instead of jerking the plane round.
    _AvoidingSpeed += (0 - _AvoidingSpeed) * eng::math::clamp01(dt);
    return;
  }
  _AvoidingSpeed += (kAvoidTopSpeed - _AvoidingSpeed) * eng::math::clamp01(kAvoidSpeedUpRate * dt);
  const float yaw = _AvoidingSpeed * dt;
  transform().rotate(eng::math::kUp, _AvoidingToRight ? yaw : -yaw);
}

float SoldierWW1_Plane::NormalizeAngle(float angle) {
  // Takes off or adds one turn: 270 becomes -90 and -200 becomes 160. An angle more than a full
  // turn outside the range is not brought all the way in.
  if (angle > 180) return angle - 360;
  if (angle < -180) return angle + 360;
  return angle;
}

// --- Falling -------------------------------------------------------------------------------------------------------

void SoldierWW1_Plane::UpdateFalling() {
  const float dt = eng::Time::deltaTime();
  eng::Transform& t = transform();
  // The plane keeps its flying speed while the nose sinks, so it comes down in a lengthening dive
  // and does not drop on the spot.
  if (eng::CharacterController* controller = _CharacterController.get())
    controller->move(t.forward() * (_PlaneSpeed * dt));
  const eng::Vec3 f = t.forward();
  const eng::Vec3 down{f.x, -_HeightSpeedingVector.y, f.z};
  t.setForward(eng::math::lerp(f, down, eng::math::clamp01(kFallNoseDropRate * dt)));
  if (eng::Object* propeller = _Propeller.get())
    propeller->transform().rotate(eng::math::kForward, _PlaneSpeed * kPropellerDegreesPerSpeed * dt);
}

void SoldierWW1_Plane::checkFallEnd() {
  if (object().isDestroying()) return;
  // Adds up the whole fall, so a plane that never meets the terrain is still ended after 30
  // seconds.
  fallingTime_ += eng::Time::deltaTime();
  const eng::Transform& t = transform();
  float bottom = t.position().y;
  if (const eng::CharacterController* controller = _CharacterController.get()) {
    const float scale = controller->transform().lossyScale().y;
    const eng::Vec3 base = controller->transform().position();
    // The underside of the controller: from its centre down by half its height, scaled. At height
    // 10 with centre 0.5, height 3 and scale 2, that is 10 + (0.5 - 1.5) * 2 = 8. Without a
    // controller the plane's own position stands in.
    bottom = base.y + (controller->center().y - controller->height() * 0.5f) * scale;
  }
  bool grounded = false;
  // The terrain found is kept between steps and looked up again once it is gone, disabled or being
  // destroyed.
  if (const eng::Terrain* kept = fallTerrain_.get(); !kept || !kept->isActiveAndEnabled() || kept->isDestroying())
    fallTerrain_ = eng::Terrain::active(runtime());
  if (const eng::Terrain* terrain = fallTerrain_.get()) {
    const eng::Vec2 uv = terrain->normalizedPosition(t.position());
    // The ground height is compared just while the plane is over the terrain; beyond its edges the
    // time limit ends the fall.
    if (uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1)
      grounded = bottom - terrain->groundHeight(t.position()) < kFallEndHeight;
  }
  if (grounded || fallingTime_ >= kFallTimeLimit) crash();
}

// --- Guns ------------------------------------------------------------------------------------------------------------

void SoldierWW1_Plane::UpdateShooting() {
  if (!_IsShooting) return;
  SoldierWW1* target = _TargetEnemy.get();
  if (!liveTarget(target)) return;
  _ShootTimer += eng::Time::deltaTime();
  // The timer is not cleared by the early returns around it, so a burst held back for want of a
  // muzzle is ready as soon as one is there.
  if (_ShootTimer < _ShotDelay) return;
  const eng::Object* muzzle = _ShootingTransform.get();
  if (!muzzle) return;
  eng::Vec3 aim;
  if (_TargetIsPlane) {
    const eng::Object* point = _BeingShotAtTransform.get();
    if (!point) return;
    aim = point->transform().position();
  } else {
    aim = target->transform().position() + eng::Vec3{0, kGroundAimLift, 0};
  }
  const eng::Vec3 from = muzzle->transform().position();
  const auto hit = eng::physics().raycast(from, aim - from, kGunReach, _ShootingLayerMask);
  if (!hit) {
    // A ray that meets nothing still uses up the burst, so the next try waits the full delay.
    _ShootTimer = 0;
    _IsShooting = false;
    return;
  }
  const eng::Object* struck = hit->collider ? &hit->collider->object() : hit->node;
  if (!struck) return;
  _ShootTimer = 0;
  _IsShooting = false;
  // Meeting something that is no part of a unit, such as the ground, also spends the burst, with
  // no damage and no flash.
  if (!struck->getComponentInParent<SoldierWW1>(true)) return;
  // Whichever unit the burst met, the damage goes to the target: a near miss through a comrade still counts.
  target->TakeDamage(_Damage, TypeOfDamage::Normal);
  // Reached just when damage was dealt. The call is virtual, so a derived plane can hang more on a
  // burst that landed, as the bomber does with its bomb run.
  Shoot();
}

void SoldierWW1_Plane::Shoot() {
  size_t gun = 0;
  // The two guns take turns: a stored 0 fires gun 0 and leaves 1 for the next burst. The turn
  // passes on even if the list has no such gun.
  if (_ActualShootingParticle == 1) {
    gun = 1;
    _ActualShootingParticle = 0;
  } else {
    _ActualShootingParticle = 1;
  }
  if (gun < _ShootingParticles.size()) {
    _ShotParticle = _ShootingParticles[gun];
    if (eng::ParticleSystem* flash = _ShotParticle.get()) flash->play();
  }
  for (eng::AudioSource* source : {_ShotSoundAudioSource1.get(), _ShotSoundAudioSource2.get()})
    if (source) source->playOneShot(source->clip.get());
}

// --- Damage and death ------------------------------------------------------------------------------------------------

void SoldierWW1_Plane::TakeDamage(int pDamage, GlobalEnums::TypeOfDamage typeOfDamage) {
  // A falling plane is already marked dead, so further hits neither lower its health nor call Die
  // again.
  if (!_IsAlive) return;
  _Health -= pDamage;
  GameController* h = hub();
  if (game::AudioManager* audio = h ? h->AudioManager() : nullptr)
    AudioManager::CreateSoundAt(audio->_HitBulletMetal, transform());
  if (typeOfDamage == TypeOfDamage::FromFPSCannon) {
    // Turns to face the gun that hit it; without a body to face (or one straight above or below) it holds.
    const ModeManager* m = modes();
    if (const SoldierWW1_FPS* body = m ? m->_PlayingFpsCharacter.get() : nullptr) {
      const eng::Vec3 toward = horizontal(body->transform().position() - transform().position());
      if (eng::math::magnitude(toward) > 1e-5f) transform().setRotation(eng::math::lookRotation(toward));
    }
  }
  if (typeOfDamage == TypeOfDamage::FromFPSCannon || typeOfDamage == TypeOfDamage::FromCannon) {
    if (const eng::ParticleSystem* effect = h ? h->_BombParticle.get() : nullptr) {
      eng::Random& r = eng::Random::shared();
      const float x = r.rangeClosed(-kHitEffectSpread, kHitEffectSpread);
      const float y = r.rangeClosed(kHitEffectLow, kHitEffectHigh);
      const float z = r.rangeClosed(-kHitEffectSpread, kHitEffectSpread);
      eng::instantiate(*effect, transform().position() + eng::Vec3{x, y, z}, transform().rotation());
    }
  }
  if (_Health > 0) return;
  // Kills are credited here, on the hit that takes health to zero or below. The dead flag set next
  // keeps the same plane from being counted twice.
  if (typeOfDamage == TypeOfDamage::FromFps && _Faction == GlobalEnums::Faction::Enemy) ++SavedValues::_FpsKills;
  _IsAlive = false;
  Die(typeOfDamage);
}

void SoldierWW1_Plane::Die(GlobalEnums::TypeOfDamage) {
  if (!_DeathCounted && _Faction == GlobalEnums::Faction::Ally) {
    _DeathCounted = true;
    ++SavedValues::_ActualLevelDeaths;
  }
  // Set for both outcomes below, so other planes stop treating this one as a live target while it
  // is still in the air.
  _IsDestroyedPlane = true;
  // Both ends of the draw are included, giving six values, so one plane in six blows up in the air
  // and the others fall.
  if (eng::Random::shared().rangeIncl(0, kInstantExplosionDraw) == kInstantExplosionDraw) {
    if (!_DestroyedTemplateInstanced) {
      const eng::Transform& t = transform();
      for (const eng::Object* spawned : {_ExplosionTemplate.get(), _DeadTemplate.get()})
        if (spawned) eng::instantiate(*spawned, t.position(), t.rotation());
      // Shared with crash, so a trigger contact after this cannot spawn a second explosion and
      // wreck.
      _DestroyedTemplateInstanced = true;
    }
    eng::destroy(&object());
    return;
  }
  if (eng::AudioSource* audio = getComponent<eng::AudioSource>()) audio->pitch = kFallingPitch;
  if (eng::Object* smoke = _SmokeParticle.get()) smoke->setActive(true);
  // From here UpdateBehavior runs just the fall, and its checkFallEnd decides when the plane is
  // finished.
  _FallingToGround = true;
  SwitchState(PlaneState::Falling);
}

void SoldierWW1_Plane::crash() {
  // Both the fall check and a trigger contact lead here, possibly close together; the first call
  // wins and the later one does nothing.
  if (_DestroyedTemplateInstanced || object().isDestroying()) return;
  if (eng::Object* smoke = _SmokeParticle.get(); smoke && smoke->activeSelf()) {
    // Detached first, since a child would vanish together with the plane destroyed below.
    smoke->transform().setParent(nullptr);
    float fade = 0;
    for (eng::ParticleSystem* p : smoke->getComponentsInChildren<eng::ParticleSystem>()) {
      p->stop();
      // The longest particle lifetime decides how long the smoke object stays: systems of 2 and 5
      // seconds keep it for 5.
      fade = std::max(fade, p->startLifetime);
    }
    // What it already gave off drifts away; then nothing is left of it.
    eng::destroy(smoke, fade);
  }
  const eng::Transform& t = transform();
  for (const eng::Object* spawned : {_ExplosionTemplate.get(), _DeadTemplate.get()})
    if (spawned) eng::instantiate(*spawned, t.position(), t.rotation());
  _DestroyedTemplateInstanced = true;
  eng::destroy(&object());
}

void SoldierWW1_Plane::onTriggerEnter(eng::Collider& other) {
  if (inMode(GlobalEnums::GameMode::Sandbox)) return;
  const eng::Object& o = other.object();
  // Tests the bit of the other object's layer: for layer 8 the mask must contain 256. Layers not
  // in the mask are passed through.
  if (((_ExplodeOnHitLayermask >> o.layer()) & 1u) == 0) return;
  // The search starts from the collider and goes up, since the part that was touched may be a
  // child of the plane. Planes of the same side do not destroy each other.
  if (const SoldierWW1_Plane* plane = o.getComponentInParent<SoldierWW1_Plane>(true);
      plane && plane->_Faction == _Faction)
    return;
  crash();
}

// --- Bank and turbulence ------------------------------------------------------------------------------------------

void SoldierWW1_Plane::onLateStep() { UpdateVisualBankAndTurbulence(); }

void SoldierWW1_Plane::UpdateVisualBankAndTurbulence() {
  // Turns just the visual child. Rotating the plane itself would change the nose direction that
  // movement and aiming depend on.
  eng::Object* visual = _VisualRoot.get();
  if (!visual) return;
  const float dt = std::max(eng::Time::deltaTime(), kMinBankDt);
  const eng::Vec3 forward = transform().forward();
  // The signed change of heading since the last frame; divided by the time it gives a rate, so 1.8
  // degrees in 0.02 seconds is 90 degrees a second.
  const float a = eng::math::signedAngle(_PrevForward, forward, eng::math::kUp);
  float rate = a / dt;
  if (std::fabs(rate) < kIgnoredTurnRate) rate = 0;
  // The exponential share makes the smoothing behave alike at different frame rates; at 0.02
  // seconds it closes about 15% of the gap.
  _SmoothedTurnRate += eng::math::clamp01(1 - std::exp(-kTurnRateSmoothing * dt)) * (rate - _SmoothedTurnRate);

  const bool falling = _FallingToGround;
  // A falling plane shakes twice as fast and three times as far, and may bank 1.8 times as
  // steeply.
  const float noiseTime = eng::Time::time() * _TurbulenceSpeed * (falling ? 2.0f : 1.0f);
  const float amplitude = _TurbulenceAngle * (falling ? 3.0f : 1.0f);
  const float limit = _MaxBankAngle * (falling ? 1.8f : 1.0f);
  // The noise is stretched from 0..1 to -1..1 and then the bank of the turn is taken off. With a
  // limit of 40 and a smoothed rate of 90, the turn gives -8 degrees; rates beyond 450 either way
  // give no more than the limit.
  const float wanted = amplitude * (2 * eng::math::perlin(_BankNoiseSeed, noiseTime) - 1) -
                       limit * std::clamp(_SmoothedTurnRate / kFullBankTurnRate, -1.0f, 1.0f);
  _CurrentBank += (wanted - _CurrentBank) * eng::math::clamp01(1 - std::exp(-dt * _BankResponsiveness));

  const float k = falling ? 1.3f : 0.7f;
  const float m = falling ? 8.0f : 1.5f;
  // The offsets of 50 and 100 read other parts of the noise, so pitch and yaw do not move in step
  // with the bank. The yaw shake is added just in a fall.
  const float pitch = (2 * eng::math::perlin(_BankNoiseSeed + 50, noiseTime * k) - 1) * m;
  const float yaw = falling ? (2 * eng::math::perlin(_BankNoiseSeed + 100, noiseTime * 1.1f) - 1) * 5 : 0;
  visual->transform().setLocalRotation(eng::math::euler(pitch, yaw, _CurrentBank));
  // Stored last, after the turn has been measured against the previous value.
  _PrevForward = forward;
}

// --- Description ---------------------------------------------------------------------------------------------------

void SoldierWW1_Plane::registerNames() {
  // Gives each state a text name, under the type that the bound _State field uses; a new state
  // needs an entry here too.
  eng::registerEnum<PlaneState>("SoldierWW1_Plane.PlaneState", {{"Cruise", PlaneState::Cruise},
                                                                 {"AttackRun", PlaneState::AttackRun},
                                                                 {"ClimbOut", PlaneState::ClimbOut},
                                                                 {"BreakOff", PlaneState::BreakOff},
                                                                 {"ReturnToStart", PlaneState::ReturnToStart},
                                                                 {"Falling", PlaneState::Falling}});
}

void SoldierWW1_Plane::describe(eng::Binder<SoldierWW1_Plane>& b) {
  using P = SoldierWW1_Plane;
  // The method name bound at the end is the same text that onStart passes when it schedules the
  // target search, so the two must be changed together.
  b.base<SoldierWW1_MilitaryVehicle>()
      .field("_Propeller", &P::_Propeller)
      .field("_CharacterController", &P::_CharacterController)
      .field("_PlaneSpeed", &P::_PlaneSpeed)
      .field("_Terain", &P::_Terain)
      .field("_TargetPosition", &P::_TargetPosition)
      .field("_NormalFlyHeight", &P::_NormalFlyHeight)
      .field("_IsAttacking", &P::_IsAttacking)
      .field("_IsGoingUpAfterAttack", &P::_IsGoingUpAfterAttack)
      .field("_AbortAttackObstacleDistance", &P::_AbortAttackObstacleDistance)
      .field("_ActualLerpingSpeed", &P::_ActualLerpingSpeed)
      .field("_AttackLerpingSpeed", &P::_AttackLerpingSpeed)
      .field("_NormalLerpingSpeed", &P::_NormalLerpingSpeed)
      .field("_NormalLerpingSpeedTarget", &P::_NormalLerpingSpeedTarget)
      .field("_ChangeNormalLerpingSpeedTimer", &P::_ChangeNormalLerpingSpeedTimer)
      .field("_BreakTimer", &P::_BreakTimer)
      .field("_BreakTime", &P::_BreakTime)
      .field("_HaveBreak", &P::_HaveBreak)
      .field("_ExitBreakDistance", &P::_ExitBreakDistance)
      .field("_StopAttackingLayermask", &P::_StopAttackingLayermask)
      .field("_CheckSpherecastTimer", &P::_CheckSpherecastTimer)
      .field("_HeightSpeedingVector", &P::_HeightSpeedingVector)
      .field("_FallingToGround", &P::_FallingToGround)
      .field("_DeadTemplate", &P::_DeadTemplate)
      .field("_ShootingParticles", &P::_ShootingParticles)
      .field("_ActualShootingParticle", &P::_ActualShootingParticle)
      .field("_DeathCounted", &P::_DeathCounted)
      .field("_TargetIsPlane", &P::_TargetIsPlane)
      .field("_StartPosition", &P::_StartPosition)
      .field("_VisualRoot", &P::_VisualRoot)
      .field("_MaxBankAngle", &P::_MaxBankAngle)
      .field("_BankResponsiveness", &P::_BankResponsiveness)
      .field("_TurbulenceAngle", &P::_TurbulenceAngle)
      .field("_TurbulenceSpeed", &P::_TurbulenceSpeed)
      .field("_BankWhileFallingMultiplier", &P::_BankWhileFallingMultiplier)
      .field("_CurrentBank", &P::_CurrentBank)
      .field("_BankNoiseSeed", &P::_BankNoiseSeed)
      .field("_PrevForward", &P::_PrevForward)
      .field("_BeingShotAtTransform", &P::_BeingShotAtTransform)
      .field("_State", &P::_State)
      .field("_MaxDistanceFromStart", &P::_MaxDistanceFromStart)
      .field("_ReturnArriveDistance", &P::_ReturnArriveDistance)
      .field("_ReturnLerpSpeed", &P::_ReturnLerpSpeed)
      .field("_ClearTargetOnReturnArrive", &P::_ClearTargetOnReturnArrive)
      .field("_PlaneChaseTimeout", &P::_PlaneChaseTimeout)
      .field("_PlaneChaseMinDistanceDelta", &P::_PlaneChaseMinDistanceDelta)
      .field("_PlaneChaseForceReturnToStart", &P::_PlaneChaseForceReturnToStart)
      .field("_PlaneChaseTimer", &P::_PlaneChaseTimer)
      .field("_LastPlaneDistance", &P::_LastPlaneDistance)
      .field("_UsePlaneLeadPursuit", &P::_UsePlaneLeadPursuit)
      .field("_PlaneLeadFactor", &P::_PlaneLeadFactor)
      .field("_PlaneLeadClamp", &P::_PlaneLeadClamp)
      .field("_UseLeadAim", &P::_UseLeadAim)
      .field("_BulletSpeedForLead", &P::_BulletSpeedForLead)
      .field("_AvoidingToRight", &P::_AvoidingToRight)
      .field("_AvoidingLock", &P::_AvoidingLock)
      .field("_AvoidingLockTimer", &P::_AvoidingLockTimer)
      .field("_AvoidingSpeed", &P::_AvoidingSpeed)
      .field("_ExplodeOnHitLayermask", &P::_ExplodeOnHitLayermask)
      .field("_CruisingTime", &P::_CruisingTime)
      .field("_SmoothedTurnRate", &P::_SmoothedTurnRate)
      .method("FindNearestEnemy", &P::FindNearestEnemy);
}

}  // namespace game
