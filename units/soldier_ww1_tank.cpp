/*
 * Runs an AI tank from creation to wreck. A repeating search picks the target, and for an Enemy
 * tank the command as well; the behaviour step reads both, aims turret and gun, then brakes or
 * drives. Driving sets a speed and the hull's rotation: the physics step turns that speed into
 * movement, and Drive passes it to tracks and wheels. A timed probe turns the detached heading
 * object that the hull follows. Hits change the shooting distance, which the search, the aiming,
 * the probe and the firing all compare with.
 */
#include "units/soldier_ww1_tank.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battlefield/explosion.hpp"
#include "battlefield/way.hpp"
#include "battlefield/way_point.hpp"
#include "battlefield/way_points_manager.hpp"
#include "core/battle_commands.hpp"
#include "core/faction_controller.hpp"
#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "core/ranks.hpp"
#include "core/saved_values.hpp"
#include "core/tutorial_controller.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_group.hpp"
#include "frontend/audio_manager.hpp"
#include "battlefield/artillery_unit.hpp"
#include "units/auto_shoot_target.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/spatial_index.hpp"
#include "units/tank_turret_controller.hpp"
#include "units/vehicle_track.hpp"

namespace game {

namespace {

using Command = GlobalEnums::Command;
using TypeOfDamage = GlobalEnums::TypeOfDamage;

constexpr float kSearchDelay = 0.1f;
constexpr float kSearchRate = 0.5f;
constexpr int kEnemyHealthPerDifficulty = 500;
constexpr float kDefaultShootingDistance = 100;
constexpr float kBulletDistanceStep = 50;  // each bullet hit makes the tank look this much further
constexpr float kBulletDistanceCap = 250;
constexpr float kBulletDistanceFallBack = 6;  // seconds until one bullet step is taken back
// Above kBulletDistanceCap, so a heavy hit gives more reach than bullets can add up to.
constexpr float kHeavyHitDistance = 300;
constexpr float kHeavyHitFallBack = 12;
constexpr float kAimLift = 1;      // aim points sit 1 m above a unit's or point's origin
constexpr float kGunMostUp = -30;  // negative angles lift the gun
constexpr float kGunMostDown = 15;
constexpr float kProbeInterval = 1;
constexpr float kClearShotReach = 20;         // the clear-shot ray reaches this far past the shooting distance
// Larger than kTurnOnTheSpot: when the hull is in line with the heading, one avoidance turn of 18
// degrees passes the 15 degree limit, so the tank brakes and turns instead of driving on into the
// obstacle.
constexpr float kAvoidTurn = 18;              // degrees the heading turns from an obstacle per probe
constexpr float kAvoidSideChoiceTime = 7.5f;  // the side to pass an obstacle on is re-chosen this long
constexpr float kWayClearExtra = 1.5f;
constexpr float kTurnOnTheSpot = 15;  // heading errors beyond this turn the tank on the spot
constexpr float kHomeReach = 3;
constexpr float kTurnTrackScroll = 0.55f;
// Below this the scroll is left alone until the speed falls under kStillScrollBelow: at 0.05 the
// tracks still run at the last value set, at 0.005 they stop.
constexpr float kStraightScrollMin = 0.1f;  // between these the tracks keep what they scroll
constexpr float kStillScrollBelow = 0.01f;
constexpr float kScrollPerSpeed = 10;
constexpr float kWheelDegreesPerScroll = -200;
constexpr float kDistancePerStepAndSpeed = 0.0075f;  // per physics step, not per second
constexpr float kShotAlignment = 9;                  // fires only with the muzzle this close to the target's bearing
constexpr float kShotPitchSpread = 1.2f;
constexpr float kShotYawSpread = 1;
constexpr float kHealthBarFadeRate = 0.6f;
// The fade-in stops here. From an alpha of 0 at 0.6 per second that takes about 1.65 seconds.
constexpr float kHealthBarShown = 0.99f;
constexpr float kHitEffectSpread = 1.5f;
constexpr float kHitEffectLow = 2;
constexpr float kHitEffectHigh = 3.8f;
constexpr int kTakeOverTutorialStep = 7;

// The result can be null, so the users of hub() and modes() test it before reading through it.
GameController* hub() { return GameController::_I.get(); }

ModeManager* modes() {
  GameController* h = hub();
  return h ? h->ModeManager() : nullptr;
}

// Without a mode manager the answer is false for every mode, so FindNearestEnemy then runs its
// full search.
bool inMode(GlobalEnums::GameMode mode) {
  const ModeManager* m = modes();
  return m && m->_GameMode == mode;
}

// Drops the height, so that bearings are compared on the ground plane and a target on a slope does
// not count as an angle to the side.
eng::Vec3 horizontal(const eng::Vec3& v) { return eng::Vec3{v.x, 0, v.z}; }

eng::Vec3 lifted(const eng::Vec3& p) { return p + eng::Vec3{0, kAimLift, 0}; }

// Planes and field guns are never a tank's targets; a field gun also while it is listed as a tank.
bool tankMayTarget(const SoldierWW1& unit) {
  if (unit._IsMilitaryEquipment && !unit._IsTank) return false;
  return dynamic_cast<const ArtilleryUnit*>(&unit) == nullptr;
}

// The unit a hit belongs to, as the clear-shot test sees it: the nearest AI unit on the object or above.
const SoldierWW1_AI* aiUnitOf(const eng::RaycastHit& hit) {
  // A hit without a collider is looked up through its node. With neither there is no unit, and
  // probe() then takes the ray as blocked.
  const eng::Object* o = hit.collider ? &hit.collider->object() : hit.node;
  return o ? o->getComponentInParent<SoldierWW1_AI>(true) : nullptr;
}

// The angle between two directions in degrees (signed about world up when asked), worked out in double
// precision: in single precision acos steps over 15 degrees (the two nearest cosines read 14.99999 and
// 15.000003), and the steering's threshold must be reachable exactly.
float steeringAngle(const eng::Vec3& from, const eng::Vec3& to, bool signedAboutUp) {
  const double dot = double{from.x} * to.x + double{from.y} * to.y + double{from.z} * to.z;
  const double lengths = std::sqrt((double{from.x} * from.x + double{from.y} * from.y + double{from.z} * from.z) *
                                   (double{to.x} * to.x + double{to.y} * to.y + double{to.z} * to.z));
  // A direction of no length has no angle. Returning 0 avoids a division by zero and reads as
  // being on course.
  if (lengths < 1e-15) return 0;
  // Rounding can push the ratio just past 1 or -1, where acos gives NaN; the clamp keeps parallel
  // and opposite directions at 0 and 180 degrees.
  const double degrees = std::acos(std::clamp(dot / lengths, -1.0, 1.0)) * (180.0 / 3.14159265358979323846);
  const float a = static_cast<float>(degrees);
  if (!signedAboutUp) return a;
  // The cross product's up component, as the signed angle about +Y reads it.
  const double up = double{from.z} * to.x - double{from.x} * to.z;
  // Positive means to the right: from (0,0,1) to (1,0,0) the up component is 1 * 1 - 0 * 0 = 1, so
  // the angle is +90 and steer() picks the right turn.
  return up < 0 ? -a : a;
}

// The command the side gives its units, or none without its order component.
const BattleCommands* commandsOf(const FactionController* side) { return side ? side->BattleCommands() : nullptr; }

}  // namespace

// --- Creation, start and the side -----------------------------------------------------------------------------

void SoldierWW1_Tank::onCreate() {
  // tankMayTarget() reads both flags: equipment without _IsTank is passed over, so this tank can
  // be a target of other tanks only with the second one set as well.
  _IsMilitaryEquipment = true;
  _IsTank = true;
  // The heading must not turn with the hull it steers.
  if (eng::Object* heading = _TankDirectionTransform.get()) heading->transform().detach();
}

void SoldierWW1_Tank::onStart() {
  _IsMilitaryEquipment = true;
  _IsTank = true;
  _TankSpeed = 0;
  // Taken once, before the tank moves. A defending tank measures its way home and its arrival from
  // this point.
  _StartPosition = transform().position();
  _MagazineCapacity = _MaxMagazineCapacity;
  scheduleRepeating<SoldierWW1_Tank>("FindNearestEnemy", &SoldierWW1_Tank::FindNearestEnemy, kSearchDelay, kSearchRate);
  LateStart();
  // Up to one second is added per tank, so tanks that start together do not all fire in the same
  // frame.
  _ShotDelay += eng::Random::shared().rangeClosed(0, 1);
}

void SoldierWW1_Tank::LateStart() {
  if (_Faction != GlobalEnums::Faction::Enemy && _Faction != GlobalEnums::Faction::Ally) {
    SoldierWW1::LateStart();  // warns: a unit of neither side joins no list
    return;
  }
  // A tank without a rank keeps the health and damage it already has.
  if (const Ranks* rank = _Rank.get()) {
    if (_Faction == GlobalEnums::Faction::Enemy) {
      // Difficulty 1 adds nothing and each step above it adds 500, so at difficulty 3 the tank has
      // its rank's health plus 1000.
      _MaxHealth = _Health = rank->_Health + kEnemyHealthPerDifficulty * (SavedValues::_Difficulty - 1);
      _Damage = rank->_Damage;
    } else {
      _MaxHealth = rank->_Health + ModeManager::HealthBonusOfUnitLevel(*rank);
      // A tank made during the fight (handed back by the player) keeps the health it was given.
      const GameController* h = hub();
      // With no game controller the battle counts as not started, and the tank begins at full
      // health. ChangeIntoSoldier passes the current health on, so health has to survive a change
      // of hands in the other case.
      if (!h || !h->_BattleStarted) _Health = _MaxHealth;
      _Damage = rank->_Damage + ModeManager::DamageBonusOfUnitLevel(*rank);
    }
  }
  if (_Faction == GlobalEnums::Faction::Ally)
    if (eng::UiImage* bar = _HealthBar.get()) bar->color = eng::Color{0, 1, 0, 1};
  SoldierWW1::LateStart();
  // This works on the stored value: the default 0.4 becomes 0.2, and a second call of LateStart
  // would halve it again.
  _Acceleration *= 0.5f;
  // Replaces the field's initial 70, so the reach starts at the same 100 that the fall-back after
  // hits returns to.
  _ActualShootingDistance = kDefaultShootingDistance;
  UpdateHealthBar();
}

void SoldierWW1_Tank::UpdateHealthBar() {
  // Both values are converted before dividing. As integers, 250 of 500 would give 0 instead of
  // 0.5.
  if (eng::UiImage* bar = _HealthBar.get())
    bar->setFillAmount(static_cast<float>(_Health) / static_cast<float>(_MaxHealth));
}

void SoldierWW1_Tank::SetStartCommand() {
  // Only the first call sets the command; later calls must not overwrite what the search, the
  // probe or the side has chosen since.
  if (_IsStartComand) return;
  _ActualCommand = _StartComand;
  _IsStartComand = true;
}

void SoldierWW1_Tank::SetMyWay(std::shared_ptr<Way> pWay) { SoldierWW1_AI::SetMyWay(std::move(pWay)); }

WayPoint* SoldierWW1_Tank::pathGoal() const {
  // Null stands for having no way to follow. Callers then fall back to the target or to the side's
  // order.
  if (!WayPointsManager::_I || !_MyWay) return nullptr;
  return _MyWay->GetCurrentWaypoint();
}

// --- Target search ---------------------------------------------------------------------------------------------

void SoldierWW1_Tank::FindNearestEnemy() {
  if (!_IsAlive || inMode(GlobalEnums::GameMode::Sandbox)) return;
  // Cleared before each search, so when no enemy is found no stale unit or distance is left. In
  // Building mode the search ends after this, with _TargetEnemy untouched.
  _NearestEnemyDistance = std::numeric_limits<float>::infinity();
  _NearestEnemySoldier = nullptr;
  if (inMode(GlobalEnums::GameMode::Building)) return;

  FactionController* own = _FactionController.get();
  const FactionController* enemies = own ? own->_Enemy.get() : nullptr;
  if (enemies) {
    const std::vector<eng::Ref<SoldierWW1>>& list = enemies->_FactionSoldiersWW1;
    float best = std::numeric_limits<float>::infinity();
    // The result is an index into the list, negative when no unit passes tankMayTarget. The
    // distance limit is infinite because the shooting distance is compared later, and the tank
    // also drives toward targets beyond it.
    const int found =
        spatial::nearest(list, transform().position(), std::numeric_limits<float>::infinity(), tankMayTarget, &best);
    if (found >= 0) {
      _NearestEnemySoldier = list[static_cast<size_t>(found)];
      _NearestEnemyDistance = best;
      // The walk lowers the side's record at every new nearest below it; the last of those is the nearest.
      if (best < own->_NearestAllySoldierToEnemyDistance) {
        own->_NearestAllySoldierToEnemy = this;
        own->_NearestAllySoldierToEnemyDistance = best;
      }
    }
  }
  const SoldierWW1* nearest = _NearestEnemySoldier.get();
  // Only a living unit becomes the target. With an empty target UpdateBehavior brakes the tank and
  // UpdateShooting returns at once.
  _TargetEnemy = nearest && nearest->_IsAlive ? _NearestEnemySoldier : eng::Ref<SoldierWW1>();

  // An Ally tank keeps its command here; the search only gives it a target.
  if (_Faction != GlobalEnums::Faction::Enemy) return;
  // The cases are in order of priority: an enemy in reach stops the tank even with way points
  // left, and the side's order counts only once there is no way point to drive to.
  if (_TargetEnemy && _NearestEnemyDistance < _ActualShootingDistance) {
    _ActualCommand = Command::HoldPosition;
  } else if (pathGoal()) {
    _ActualCommand = Command::Offense;
  } else if (const BattleCommands* orders = commandsOf(own)) {
    // A side order of HoldPosition also gives Offense here. UpdateBehavior looks at the side's
    // order again and ends the attack step there.
    _ActualCommand = orders->_ActualCommand == Command::Defense ? Command::HoldPosition : Command::Offense;
  }
}

void SoldierWW1_Tank::EnemyDistance() { SoldierWW1_AI::EnemyDistance(); }

// --- Behaviour -------------------------------------------------------------------------------------------------

void SoldierWW1_Tank::UpdateBehavior() {
  SoldierWW1_MilitaryVehicle::UpdateBehavior();
  const float dt = eng::Time::deltaTime();
  eng::Object* heading = _TankDirectionTransform.get();
  // The heading object is detached from the hull, so its position has to be carried along by hand.
  // Its rotation is left alone, as that is the stored course.
  if (heading) heading->transform().setPosition(transform().position());
  // Counts only while an obstacle is known and starts again at 0 with the next one. probe() uses
  // it to decide how long the passing side may still change.
  _HaveObstacleTimer = _HaveObstacle ? _HaveObstacleTimer + dt : 0;
  if (eng::UiGroup* group = _HealthCanvasGroup.get(); group && _Health < _MaxHealth && group->alpha < kHealthBarShown)
    group->alpha += kHealthBarFadeRate * dt;
  _CheckEnemyTimer += dt;
  // Aiming comes before the command is looked at, so a tank that holds its position or brakes
  // still follows its target.
  aimTurretAndGun(dt);

  // HoldPosition ends here too. Speed is taken off gradually rather than cut, so the tank rolls to
  // a halt.
  if (!_TargetEnemy || !_IsAlive || (_ActualCommand != Command::Defense && _ActualCommand != Command::Offense)) {
    brakeToStop(dt);
    return;
  }
  if (_ActualCommand == Command::Offense) {
    if (_TankHoldPositionMissionToggle) return;
    const GameController* h = hub();
    const FactionController* own = _FactionController.get();
    const BattleCommands* orders = commandsOf(own);
    if (h && own && own == h->_Enemy.get() && orders && orders->_ActualCommand == Command::HoldPosition) {
      // While this is set, the Offense branch returns at its first line, before any probe or
      // steering.
      _TankHoldPositionMissionToggle = true;
      return;
    }
    if (_CheckEnemyTimer > kProbeInterval) {
      _CheckEnemyTimer = 0;
      // A clear shot has already set the speed to 0 and the command to HoldPosition; steering
      // after it would speed the tank up again in the same frame.
      if (probe(false)) return;
    }
    steer(dt, false);
    return;
  }
  if (_CheckEnemyTimer > kProbeInterval) {
    _CheckEnemyTimer = 0;
    // The result is not needed: probe() returns true only for the clear shot, which it does not
    // look for when defending.
    probe(true);
  }
  steer(dt, true);
}

void SoldierWW1_Tank::brakeToStop(float dt) {
  // Takes off a share of the remaining speed each frame, at twice the rate of speeding up. With an
  // acceleration of 0.2 and a frame of 0.05 s the share is 0.02, so 10 becomes 9.8.
  _TankSpeed = eng::math::lerp(_TankSpeed, 0, eng::math::clamp01(2 * dt * _Acceleration));
  Drive(0);
}

void SoldierWW1_Tank::aimTurretAndGun(float dt) {
  const eng::Object* aim = nullptr;
  const SoldierWW1* target = _TargetEnemy.get();
  const bool targetAlive = target && target->_IsAlive;
  if (const WayPoint* goal = pathGoal()) {
    // On a way, a target out of reach is ignored and the turret looks along the route. Without a
    // way point the turret follows a living target at any distance.
    const bool inReach = targetAlive && eng::math::distance(target->transform().position(), transform().position()) <
                                            _ActualShootingDistance;
    aim = inReach ? &target->object() : &goal->object();
  } else if (targetAlive) {
    aim = &target->object();
  }
  if (!aim) return;
  const eng::Vec3 aimPoint = lifted(aim->transform().position());

  if (eng::Object* turret = _TankTurret.get()) {
    eng::Transform& t = turret->transform();
    const eng::Quat wanted = eng::math::lookRotation(aimPoint - t.position());
    t.setRotation(eng::math::rotateTowards(t.rotation(), wanted, _TankTurretSpeed * dt));
    // The rotation above also pitches toward the aim point. Keeping only the local y angle leaves
    // the turret level on the hull, and the height is left to the gun.
    t.setLocalEulerAngles(eng::Vec3{0, t.localEulerAngles().y, 0});
  }
  if (eng::Object* gun = _TankTurretCannon.get()) {
    eng::Transform& g = gun->transform();
    // Read in a frame that does not pitch with the gun: in its own frame the wanted angle would shrink as
    // the gun rises, and it would settle halfway.
    const eng::Vec3 offset = aimPoint - g.position();
    const eng::Transform* parent = g.parent();
    const eng::Vec3 p = parent ? parent->inverseTransformDirection(offset) : offset;
    // The minus sign turns upward into a negative angle. A point 10 m ahead and 10 m up gives -45,
    // which the clamp holds at -30.
    const float wanted = eng::math::clamp(-std::atan2(p.y, p.z) * eng::math::kRad2Deg, kGunMostUp, kGunMostDown);
    float current = g.localEulerAngles().x;
    // Brings the angle into the signed range of the limits: 350 becomes -10. Without this the gun
    // would swing the long way round through 0 to 360.
    if (current > 180) current -= 360;
    const float x = eng::math::lerp(current, wanted, eng::math::clamp01(dt * _TankTurretCannonSpeed));
    g.setLocalEulerAngles(eng::Vec3{x, 0, 0});
  }
}

bool SoldierWW1_Tank::probe(bool defending) {
  const eng::Vec3 here = transform().position();
  const SoldierWW1* target = _TargetEnemy.get();
  const WayPoint* goal = defending ? nullptr : pathGoal();
  eng::PhysicsWorld& world = eng::physics();
  const eng::Vec3 toward = defending
                               ? horizontal(_StartPosition - here)
                               : (target ? horizontal(target->transform().position() - here) : eng::Vec3{0, 0, 0});

  if (!defending && target && eng::math::distance(target->transform().position(), here) < _ActualShootingDistance) {
    const auto hit = world.raycast(here, toward, _ActualShootingDistance + kClearShotReach, _ObjectsToAvoidLayermask);
    // The first thing the ray meets must belong to the target itself. A wall, a wreck or another
    // unit in between leaves the tank driving.
    if (hit && aiUnitOf(*hit) == target) {
      _ActualCommand = Command::HoldPosition;
      _TankSpeed = 0;
      Drive(0);
      return true;
    }
  }

  eng::Object* heading = _TankDirectionTransform.get();
  const auto ahead = world.sphereCast(here, _TankAiRadius, transform().forward(), _AiObstacleAvoidanceSpherecastLength,
                                      _ObjectsToAvoidLayermask);
  if (ahead) {
    _HaveObstacle = true;
    // An attacking tank stops choosing anew after 7.5 seconds and keeps turning to the last side,
    // so it cannot swing left and right for ever before a wide obstacle.
    if (defending || _HaveObstacleTimer < kAvoidSideChoiceTime) {
      // The obstacle on the right is passed on the left.
      const float side = eng::math::signedAngle(transform().forward(), ahead->point - here, eng::math::kUp);
      _AvoidanceRotatingSide = side > 0 ? RotatingSide::Left : RotatingSide::Right;
    }
    if (heading && _AvoidanceRotatingSide == RotatingSide::Left)
      heading->transform().rotate(eng::math::kUp, -kAvoidTurn);
    else if (heading && _AvoidanceRotatingSide == RotatingSide::Right)
      heading->transform().rotate(eng::math::kUp, kAvoidTurn);
    return false;
  }
  // A clear path ahead is not enough: the direction back must be free as well, over 17 m with the
  // default length of 15.5. Until then the avoidance heading stays, and so does _HaveObstacle with
  // its timer running.
  if (world.sphereCast(here, _TankAiRadius, toward, _AiObstacleAvoidanceSpherecastLength + kWayClearExtra,
                       _ObjectsToAvoidLayermask))
    return false;
  eng::Vec3 to = _StartPosition;
  if (!defending) {
    if (goal)
      to = goal->transform().position();
    else if (target)
      to = target->transform().position();
    else
      return false;
  }
  // Both casts were clear, so avoidance ends and the heading points straight at the destination
  // again.
  if (heading) heading->transform().setForward(to - here);
  _HaveObstacle = false;
  return false;
}

void SoldierWW1_Tank::steer(float dt, bool defending) {
  const eng::Object* heading = _TankDirectionTransform.get();
  eng::Transform& hull = transform();
  if (heading) {
    const eng::Quat wanted = eng::math::lookRotation(heading->transform().forward());
    // The hull takes only part of the turn each frame, so the angles measured below are what is
    // left to turn after this step.
    hull.setRotation(eng::math::qlerp(hull.rotation(), wanted, _ActualLerpingSpeed * dt));
  }
  const eng::Vec3 f = horizontal(hull.forward());
  const eng::Vec3 h = heading ? heading->transform().forward() : f;
  const float a = steeringAngle(f, h, false);
  const float s = steeringAngle(f, h, true);
  bool turning = false;
  // Inside 15 degrees to either side the tank drives and corrects its course on the move; exactly
  // 15 does not count as turning.
  if (s < -kTurnOnTheSpot) {
    Drive(1);
    turning = true;
  } else if (s > kTurnOnTheSpot) {
    Drive(2);
    turning = true;
  }
  // The speed is settled before Drive(0) below, since the straight scroll is computed from it.
  if (a < kTurnOnTheSpot)
    _TankSpeed = eng::math::lerp(_TankSpeed, _MaxTankSpeed, eng::math::clamp01(dt * _Acceleration));
  else
    _TankSpeed = eng::math::lerp(_TankSpeed, 0, eng::math::clamp01(2 * dt * _Acceleration));
  // Arrival changes only the command. The next behaviour step then takes the braking branch.
  if (defending && eng::math::distance(hull.position(), _StartPosition) < kHomeReach)
    _ActualCommand = Command::HoldPosition;
  // While turning, the speed has already been cut once above. With an acceleration of 0.2 and a
  // frame of 0.05 s, 10 goes to 9.8 and then to 9.702, so the tank slows faster in a turn than
  // when it just brakes.
  if (turning)
    _TankSpeed = eng::math::lerp(_TankSpeed, 0, eng::math::clamp01(dt * _Acceleration));
  else
    Drive(0);
}

void SoldierWW1_Tank::Drive(int rot_dir) {
  VehicleTrack* left = Tread_L.get();
  VehicleTrack* right = Tread_R.get();
  auto setScroll = [&](float l, float r) {
    if (left) left->scrollSpeed = l;
    if (right) right->scrollSpeed = r;
  };
  // Negative scroll is forward, as in the straight case. For a right turn the left track runs
  // forward and the right one backward.
  if (rot_dir == 2) {
    setScroll(-kTurnTrackScroll, kTurnTrackScroll);
  } else if (rot_dir == 1) {
    setScroll(kTurnTrackScroll, -kTurnTrackScroll);
  } else if (_TankSpeed >= kStraightScrollMin) {
    // A speed of 10 scrolls at -1.
    setScroll(-_TankSpeed / kScrollPerSpeed, -_TankSpeed / kScrollPerSpeed);
  } else if (_TankSpeed < kStillScrollBelow) {
    setScroll(0, 0);
  }
  const float dt = eng::Time::deltaTime();
  auto turnWheels = [dt](const std::vector<eng::Ref<eng::Object>>& wheels, const VehicleTrack* track) {
    if (!track) return;
    // Read after the scroll was set, so wheels and tracks agree within the frame. A scroll of -0.5
    // turns the wheels by 100 degrees per second.
    const float degrees = track->scrollSpeed * kWheelDegreesPerScroll * dt;
    for (const eng::Ref<eng::Object>& wheel : wheels)
      if (eng::Object* w = wheel.get()) w->transform().rotate(eng::math::kRight, degrees);
  };
  turnWheels(_Wheels_L, left);
  turnWheels(_Wheels_R, right);
}

void SoldierWW1_Tank::onPhysicsStep() {
  eng::RigidBody* body = _RB.get();
  // Written as a negated comparison so that a NaN speed is refused too.
  if (!(_TankSpeed > 0) || !body) return;
  const eng::Transform& t = body->transform();
  // A speed of 10 moves the tank 0.075 m per step along the body's forward, so a change of the
  // physics step length changes how fast tanks travel.
  body->movePosition(t.position() + t.forward() * (_TankSpeed * kDistancePerStepAndSpeed));
}

// --- Shooting --------------------------------------------------------------------------------------------------

void SoldierWW1_Tank::UpdateShooting() {
  const SoldierWW1* target = _TargetEnemy.get();
  if (!target) return;
  _ShootTimer += eng::Time::deltaTime();
  // The timer keeps running while the turret is still turning, so a loaded gun fires in the first
  // frame in which it is aligned.
  if (_ShootTimer < _ShotDelay || !target->_IsAlive) return;
  const eng::Object* muzzle = _ShootingTransform.get();
  if (!muzzle) return;
  const eng::Transform& m = muzzle->transform();
  // Both directions are flattened, so only the sideways error is tested; a gun still rising or
  // sinking does not hold back the shot.
  const eng::Vec3 bearing = eng::math::normalize(horizontal(lifted(target->transform().position()) - m.position()));
  const eng::Vec3 facing = eng::math::normalize(horizontal(m.forward()));
  if (eng::math::angle(bearing, facing) >= kShotAlignment) return;
  // Reset before the distance is tested: an aligned target out of reach also uses up the delay,
  // and the next attempt comes a full _ShotDelay later.
  _ShootTimer = 0;
  if (eng::math::distance(target->transform().position(), transform().position()) < _ActualShootingDistance) Shoot();
  _IsShooting = false;
}

void SoldierWW1_Tank::Shoot() {
  if (eng::ParticleSystem* flash = _ShotParticle.get()) flash->play();
  for (eng::AudioSource* source : {_ShotSoundAudioSource1.get(), _ShotSoundAudioSource2.get()})
    if (source) source->playOneShot(source->clip.get());
  eng::Object* muzzle = _ShootingTransform.get();
  if (!muzzle) return;
  eng::Transform& m = muzzle->transform();
  eng::Random& r = eng::Random::shared();
  const float pitch = r.rangeClosed(-kShotPitchSpread, kShotPitchSpread);
  const float yaw = r.rangeClosed(-kShotYawSpread, kShotYawSpread);
  // The spread tilts the muzzle itself, and the ray then follows its forward. At 100 m, 1.2
  // degrees of pitch is about 2.1 m up or down and 1 degree of yaw about 1.75 m to the side.
  m.setLocalRotation(eng::math::euler(pitch, yaw, 0));
  // A ray that meets nothing within twice the range leaves no blast, though flash and sound have
  // already played.
  if (const auto hit = eng::physics().raycast(m.position(), m.forward(), 2 * _Range, _HittingLayers)) {
    if (const eng::Object* blastTemplate = _ExplosionTemplate.get()) {
      eng::Object* blast = eng::instantiate(*blastTemplate, hit->point, eng::math::lookRotation(hit->normal));
      // The shell does no damage of its own here; the blast carries the tank's damage, so it must
      // be set on the new instance.
      if (Explosion* explosion = blast ? blast->getComponent<Explosion>() : nullptr)
        explosion->_ExplosionDamage = _Damage;
    }
  }
  // Undoes the spread, so that the next alignment test reads the muzzle at rest.
  m.setLocalRotation(eng::Quat(1, 0, 0, 0));
}

// --- Damage and death ------------------------------------------------------------------------------------------

void SoldierWW1_Tank::TakeDamage(int pDamage, GlobalEnums::TypeOfDamage typeOfDamage) {
  // Hits on a dead tank are dropped, so a kill is counted once and Die() is not started again from
  // here.
  if (!_IsAlive) return;
  if (typeOfDamage == TypeOfDamage::Normal) {
    // Integer division rounds down: 25 costs 12 health, and 1 costs nothing.
    _Health -= pDamage / 2;
    // From the default 100, three bullets in quick succession give 150, 200 and 250; more add
    // nothing.
    _ActualShootingDistance = std::min(_ActualShootingDistance + kBulletDistanceStep, kBulletDistanceCap);
    schedule<SoldierWW1_Tank>("DecreaseActualShootingDistance", &SoldierWW1_Tank::DecreaseActualShootingDistance,
                              kBulletDistanceFallBack);
  } else {
    _Health -= pDamage;
    _ActualShootingDistance = kHeavyHitDistance;
    schedule<SoldierWW1_Tank>("DecreaseActualShootingDistanceToDefault",
                              &SoldierWW1_Tank::DecreaseActualShootingDistanceToDefault, kHeavyHitFallBack);
  }
  // Runs before the death check, so the bar is current while its canvas still exists.
  UpdateHealthBar();
  if (GameController* h = hub()) {
    if (game::AudioManager* audio = h->AudioManager()) AudioManager::CreateSoundAt(audio->_HitBulletMetal, transform());
    if (const eng::Object* effect = h->_VehicleHitEffect.get()) {
      eng::Random& r = eng::Random::shared();
      const float x = r.rangeClosed(-kHitEffectSpread, kHitEffectSpread);
      const float y = r.rangeClosed(kHitEffectLow, kHitEffectHigh);
      const float z = r.rangeClosed(-kHitEffectSpread, kHitEffectSpread);
      eng::instantiate(*effect, transform().position() + eng::Vec3{x, y, z}, transform().rotation());
    }
  }
  if (_Health > 0) return;
  if (typeOfDamage == TypeOfDamage::FromFps && _Faction == GlobalEnums::Faction::Enemy) ++SavedValues::_FpsKills;
  // Set before Die(), so code that checks for living units already sees this one as dead during
  // the clean-up.
  _IsAlive = false;
  Die(typeOfDamage);
}

void SoldierWW1_Tank::DecreaseActualShootingDistance() {
  // The floor matters when a heavy hit's reset comes before a bullet's step is taken back: 100 -
  // 50 would give 50, and the result stays at 100.
  _ActualShootingDistance = std::max(_ActualShootingDistance - kBulletDistanceStep, kDefaultShootingDistance);
}

void SoldierWW1_Tank::DecreaseActualShootingDistanceToDefault() { _ActualShootingDistance = kDefaultShootingDistance; }

void SoldierWW1_Tank::Die(GlobalEnums::TypeOfDamage) {
  // Guards the death count and the clean-up against a second call, also one that does not come
  // through TakeDamage.
  if (_TankDeathCalled) return;
  if (_Faction == GlobalEnums::Faction::Ally) ++SavedValues::_ActualLevelDeaths;
  _TankDeathCalled = true;
  if (eng::Object* canvas = _HealthCanvas.get()) eng::destroy(canvas);
  if (eng::Object* smoke = _SmokeParticle.get()) smoke->setActive(true);
  for (VehicleTrack* track : {Tread_L.get(), Tread_R.get()})
    if (track) eng::destroy(track);
  if (eng::Collider* collider = getComponent<eng::Collider>()) eng::destroy(collider);
  if (eng::AudioSource* audio = getComponent<eng::AudioSource>()) eng::destroy(audio);
  // The aim-assist target usually has an object of its own; on the hull itself only the component goes.
  if (AutoShootTarget* aim = _MyAutoShootTarget.get()) {
    if (&aim->object() == &object())
      eng::destroy(aim);
    else
      eng::destroy(&aim->object());
  }
  // The wreck keeps the heading object from here on, so that it goes when the wreck does.
  if (eng::Object* heading = _TankDirectionTransform.get()) heading->transform().setParent(&transform());
  // Only this component goes. The object stays as the wreck, with its smoke switched on.
  eng::destroy(this);
}

void SoldierWW1_Tank::onDestroy() {
  // Tells two cases apart. At death just the component is destroyed and the heading, now a child
  // of the wreck, must stay; when the whole object goes, a heading that is still detached would
  // otherwise be left in the world.
  if (object().isDestroying())
    if (eng::Object* heading = _TankDirectionTransform.get(); heading && !heading->isDestroying())
      eng::destroy(heading);
  SoldierWW1_MilitaryVehicle::onDestroy();
}

// --- Take-over and helpers ---------------------------------------------------------------------------------------

void SoldierWW1_Tank::ChangeIntoSoldier() {
  ModeManager* m = modes();
  if (!m || m->_GameMode != GlobalEnums::GameMode::Strategy) return;
  if (_Faction != GlobalEnums::Faction::Ally) return;
  // modes() gave a result above, which it can do only with a game controller, so hub() is not null
  // here.
  if (TutorialController* tutorial = hub()->_TutorialController.get())
    tutorial->CheckTutorialIndex(kTakeOverTutorialStep);
  const Ranks* rank = _Rank.get();
  if (const SoldierWW1_FPS* bodyTemplate = rank ? rank->_TemplateForFPS.get() : nullptr) {
    const eng::Object* turret = _TankTurret.get();
    const eng::Vec3 turretAngles = turret ? turret->transform().localEulerAngles() : eng::Vec3{0, 0, 0};
    // The new body takes over health, damage, place, turret angles and way, so all of them are
    // read before the tank's object is destroyed below.
    m->CreateFpsCharacter(*bodyTemplate, _Health, _Damage, transform(), turretAngles, _MyWay);
  }
  m->ChangeToFps();
  eng::destroy(&object());
}

void SoldierWW1_Tank::DriveAgain() {
  // Lets a tank that probe() or steer() put on HoldPosition move again. A side order other than
  // Defense or Offense, or no order component, leaves the command as it is.
  const BattleCommands* orders = commandsOf(_FactionController.get());
  if (orders && (orders->_ActualCommand == Command::Defense || orders->_ActualCommand == Command::Offense))
    _ActualCommand = orders->_ActualCommand;
}

void SoldierWW1_Tank::TankTurretsShooting() {
  // Cleared first, so the flag ends up true only if at least one turret is firing at this moment.
  _TurretShooting = false;
  for (const eng::Ref<TankTurretController>& turret : _TankTurrets)
    if (const TankTurretController* t = turret.get(); t && t->_IsShooting) _TurretShooting = true;
}

// --- Running over the player -----------------------------------------------------------------------------------

void SoldierWW1_Tank::onTriggerEnter(eng::Collider& other) {
  if (!other.object().compareTag("Player")) return;
  // The tank only marks the player's body as being run over and takes no health here;
  // onTriggerExit clears the mark.
  if (SoldierWW1_FPS* body = other.object().getComponent<SoldierWW1_FPS>()) body->_ContinuousDamageDuration = true;
}

void SoldierWW1_Tank::onTriggerExit(eng::Collider& other) {
  if (!other.object().compareTag("Player")) return;
  if (SoldierWW1_FPS* body = other.object().getComponent<SoldierWW1_FPS>()) body->_ContinuousDamageDuration = false;
}

// --- Description -------------------------------------------------------------------------------------------------

void SoldierWW1_Tank::registerNames() {
  // The names are given apart from the enum, so a new side needs an entry here as well as in the
  // declaration.
  eng::registerEnum<RotatingSide>(
      "SoldierWW1_Tank.RotatingSide",
      {{"None", RotatingSide::None}, {"Left", RotatingSide::Left}, {"Right", RotatingSide::Right}});
}

void SoldierWW1_Tank::describe(eng::Binder<SoldierWW1_Tank>& b) {
  using T = SoldierWW1_Tank;
  // The strings are independent of the member pointers: a renamed member still compiles with its
  // old string, and lookups by that string keep working. A new field or method is known by name
  // only once it is added to this chain.
  b.base<SoldierWW1_MilitaryVehicle>()
      .field("_TankSpeed", &T::_TankSpeed)
      .field("_MaxTankSpeed", &T::_MaxTankSpeed)
      .field("_RB", &T::_RB)
      .field("_StartPosition", &T::_StartPosition)
      .field("_ActualLerpingSpeed", &T::_ActualLerpingSpeed)
      .field("_Acceleration", &T::_Acceleration)
      .field("Tread_L", &T::Tread_L)
      .field("Tread_R", &T::Tread_R)
      .field("_Wheels_L", &T::_Wheels_L)
      .field("_Wheels_R", &T::_Wheels_R)
      .field("_HasRotationCannon", &T::_HasRotationCannon)
      .field("_TurretShooting", &T::_TurretShooting)
      .field("_TankTurrets", &T::_TankTurrets)
      .field("_GroundCheckFailedDeletions", &T::_GroundCheckFailedDeletions)
      .field("_HealthBar", &T::_HealthBar)
      .field("_HealthCanvasGroup", &T::_HealthCanvasGroup)
      .field("_HealthCanvas", &T::_HealthCanvas)
      .field("_CheckEnemyTimer", &T::_CheckEnemyTimer)
      .field("_TankIsMoving", &T::_TankIsMoving)
      .field("_TankDirectionTransform", &T::_TankDirectionTransform)
      .field("_ObjectsToAvoidLayermask", &T::_ObjectsToAvoidLayermask)
      .field("_HaveObstacle", &T::_HaveObstacle)
      .field("_AvoidanceRotatingSide", &T::_AvoidanceRotatingSide)
      .field("_TankAiRadius", &T::_TankAiRadius)
      .field("_AiObstacleAvoidanceSpherecastLength", &T::_AiObstacleAvoidanceSpherecastLength)
      .field("_HaveObstacleTimer", &T::_HaveObstacleTimer)
      .field("_TankDeathCalled", &T::_TankDeathCalled)
      .field("_TankTurret", &T::_TankTurret)
      .field("_HittingLayers", &T::_HittingLayers)
      .field("_TankTurretCannon", &T::_TankTurretCannon)
      .field("_TankTurretSpeed", &T::_TankTurretSpeed)
      .field("_TankTurretCannonSpeed", &T::_TankTurretCannonSpeed)
      .field("_TreadSpeedMultiplier", &T::_TreadSpeedMultiplier)
      .field("_WheelSpeedMultiplier", &T::_WheelSpeedMultiplier)
      .field("_TankHoldPositionMissionToggle", &T::_TankHoldPositionMissionToggle)
      .field("_ActualShootingDistance", &T::_ActualShootingDistance)
      .method("FindNearestEnemy", &T::FindNearestEnemy)
      .method("UpdateHealthBar", &T::UpdateHealthBar)
      .method("DecreaseActualShootingDistance", &T::DecreaseActualShootingDistance)
      .method("DecreaseActualShootingDistanceToDefault", &T::DecreaseActualShootingDistanceToDefault)
      .method("DriveAgain", &T::DriveAgain)
      .method("TankTurretsShooting", &T::TankTurretsShooting);
}

}  // namespace game
