/*
 * Runs a crewed field gun through a cycle of choosing a target, laying, reloading, firing and
 * resetting. UpdateBehavior advances crewState, and SetCrewState passes each change on to the
 * crew, whose positions and states in turn let the gun go on. The shot itself is made by
 * UpdateShooting, which acts only in the Firing state. Enemies inside the defence perimeter
 * suspend the cycle, and a target outside the carriage's traverse sends the crew to turn the whole
 * gun. Target choice also fixes the muzzle velocity and distance that laying and Shoot use later.
 */
#include "battlefield/artillery_unit.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "battlefield/artillery_projectile.hpp"
#include "battlefield/ground_normal.hpp"
#include "control/bolt_mechanism.hpp"
#include "core/faction_controller.hpp"
#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "core/ranks.hpp"
#include "core/tutorial_controller.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "units/soldier_ww1_artillery_crew.hpp"
#include "units/spatial_index.hpp"
#include "units/soldier_ww1_fps.hpp"

namespace game {

namespace {

// Bounds one search: planes and vanished units use up draws too, so a list made up of them ends
// the search without a target instead of looping for ever.
constexpr int kMaxPicksPerSearch = 16;
// Muzzle velocity from the target's distance: 0.1 m/s per metre over 40 m/s, within these bounds.
constexpr float kVelocityPerMetre = 0.1f;
constexpr float kVelocityBase = 40;
constexpr float kSlowestMuzzleVelocity = 60;
constexpr float kFastestMuzzleVelocity = 130;
constexpr float kNarrowSpread = 1;      // m/s per axis, for targets up to kWideSpreadBeyond
constexpr float kNoticedTurn = 0.001f;  // degrees a part must turn in a frame for its hand wheel to spin
// The ground rays start this far above each ground point and reach this much further than the check distance.
constexpr float kGroundRayLift = 5;
constexpr int kGroundPoints = 4;
// The gun stays in its side's list this long after its crew appears, then only the crew count.
constexpr float kUnregisterDelay = 1.2f;
constexpr float kUnmannedMass = 200;  // kg: the crewless gun is pushed about as a physics body
constexpr int kTakeOverTutorialStep = 7;
// IsCrewReady asks for exactly this many members, so a gun that has lost one man can still be laid
// but does not fire.
constexpr size_t kCrewSize = 2;

using GlobalEnums::CrewState;

// Null when there is no game controller, so callers test the result before use.
ModeManager* modes() {
  GameController* hub = GameController::_I.get();
  return hub ? hub->ModeManager() : nullptr;
}

float gravityLength(eng::Runtime& runtime) { return eng::math::magnitude(eng::PhysicsWorld::of(runtime).gravity()); }

// The direction d flattened into the plane normal to `up`: normalised, or zero when nothing is left of it.
eng::Vec3 flattened(const eng::Vec3& d, const eng::Vec3& up) {
  return eng::math::normalize(eng::math::projectOnPlane(d, up));
}

}  // namespace

void ArtilleryUnit::onCreate() {
  _IsMilitaryEquipment = true;
  _IsTank = true;
}

// The fire point is settled before the base class starts, and the barrel's rest position is taken
// before any recoil can move it.
void ArtilleryUnit::onStart() {
  _IsMilitaryEquipment = true;
  _IsTank = true;
  if (!_ShootingTransform) {
    _ShootingTransform = &object();
    eng::log::warn("Shooting Transform not set on " + name() +
                   ". Defaulting to root transform. Please assign the fire point.");
  }
  if (const eng::Object* part = recoilingBarrelPart.get())
    originalBarrelPosition = part->transform().localPosition();
  else
    eng::log::warn("Recoiling Barrel Part not set on " + name() + ". Recoil animation will not play.");
  SoldierWW1_MilitaryVehicle::onStart();
}

// Falls back to the gun's own transform, so aiming has a point to measure from even before onStart
// has filled in a missing fire point.
const eng::Transform& ArtilleryUnit::muzzle() const {
  const eng::Object* point = _ShootingTransform.get();
  return point ? point->transform() : transform();
}

// Any faction other than Ally is given the Ally side as its opponent. Null without a game
// controller.
FactionController* ArtilleryUnit::opposingSide() const {
  const GameController* hub = GameController::_I.get();
  if (!hub) return nullptr;
  return (_Faction == GlobalEnums::Faction::Ally ? hub->_Enemy : hub->_Ally).get();
}

// --- Target choice ---------------------------------------------------------------------------------------

void ArtilleryUnit::FindNearestEnemy() {
  // The counter is a member that GetRandomEnemy only counts up, so it has to be reset here or
  // later searches would run out of draws.
  _FindingNearestEnemyCounter = 0;
  GetRandomEnemy();
}

// Picks at random, not by distance. The first unit drawn that is not a plane settles the search:
// in range it becomes the target, out of range the gun is left without one and the Idle state
// searches again on its next update. A target already held is kept and costs no random draw.
void ArtilleryUnit::GetRandomEnemy() {
  while (_FindingNearestEnemyCounter < kMaxPicksPerSearch) {
    ++_FindingNearestEnemyCounter;
    if (_TargetEnemy) return;
    const FactionController* enemies = opposingSide();
    if (!enemies || enemies->_FactionSoldiersWW1.empty()) return;
    const auto& list = enemies->_FactionSoldiersWW1;
    const int pick = eng::Random::shared().rangeBelow(0, static_cast<int>(list.size()));
    SoldierWW1* unit = list[static_cast<size_t>(pick)].get();
    // An entry whose unit is already gone is passed over like a plane.
    if (!unit || unit->_IsPlane) continue;
    targetDist = eng::math::distance(transform().position(), unit->transform().position());
    if (_Range > targetDist) {
      _TargetEnemy = unit;
      // Farther targets get a faster shell: 500 m gives 0.1 * 500 + 40 = 90 m/s. Up to 200 m the
      // lower bound of 60 holds, and from 900 m the upper bound of 130.
      muzzleVelocity = eng::math::clamp(kVelocityPerMetre * targetDist + kVelocityBase, kSlowestMuzzleVelocity,
                                        kFastestMuzzleVelocity);
    }
    return;
  }
}

// --- Ballistics ------------------------------------------------------------------------------------------

std::optional<float> ArtilleryUnit::CalculateFiringAngle(const eng::Vec3& targetPosition) const {
  // Solves the drag-free trajectory for the launch angle, with x the level distance and y the
  // height of the target above the muzzle. The minus sign before the root picks the flatter of the
  // two possible arcs. With v = 90, g = 9.81, x = 500 and y = 0 the root is about 6446, so the
  // tangent is (8100 - 6446) / 4905 = 0.337 and the angle about 18.6 degrees.
  const eng::Vec3 m = muzzle().position();
  const float v = muzzleVelocity;
  const float g = gravityLength(runtime());
  const float dx = targetPosition.x - m.x;
  const float dz = targetPosition.z - m.z;
  const float x = std::sqrt(dx * dx + dz * dz);
  const float y = targetPosition.y - m.y;
  const float v2 = v * v;
  const float discriminant = v2 * v2 - g * (g * x * x + 2 * y * v2);
  // A negative discriminant means the target is beyond reach at this velocity. Without gravity, or
  // with the target straight above or below the muzzle, the division further down would be by
  // zero.
  if (discriminant < 0 || g * x == 0) return std::nullopt;
  return std::atan((v2 - std::sqrt(discriminant)) / (g * x)) * eng::math::kRad2Deg;
}

std::optional<float> ArtilleryUnit::CalculatePredictiveFiringAngle(const eng::Vec3& targetPosition) const {
  // The lead stays zero for a target without a rigid body, and the result is then the plain firing
  // angle.
  eng::Vec3 lead{0, 0, 0};
  if (const SoldierWW1* target = _TargetEnemy.get())
    if (const eng::RigidBody* body = target->object().getComponent<eng::RigidBody>()) lead = body->velocity();
  // A gun with no launch speed has no flight time to lead by (and no shot either).
  const float flightTime =
      muzzleVelocity > 0 ? eng::math::distance(targetPosition, muzzle().position()) / muzzleVelocity : 0;
  // The flight time is an estimate along the straight line, not the arc. A plane 300 m away flying
  // at 20 m/s, with a muzzle velocity of 100, is aimed at 3 s or 60 m ahead.
  return CalculateFiringAngle(targetPosition + lead * flightTime);
}

// --- Laying ----------------------------------------------------------------------------------------------

bool ArtilleryUnit::AlignToTarget() {
  // Does one frame's worth of laying and returns true once barrel and carriage are both within
  // kAlignedWithin of their goals. It has to be called every frame, as each call turns either part
  // by at most rotationSpeed times the frame time.
  const SoldierWW1* target = _TargetEnemy.get();
  eng::Object* carriage = baseTransform.get();
  if (!target || !carriage) return false;
  const eng::Vec3 targetPosition = target->transform().position();
  const std::optional<float> elevation = target->_IsPlane && isAntiAircraft
                                             ? CalculatePredictiveFiringAngle(targetPosition)
                                             : CalculateFiringAngle(targetPosition);
  // With no solution nothing turns and the gun stays in Aiming, where the next update tries again.
  if (!elevation) return false;

  const float maxTurn = rotationSpeed * eng::Time::deltaTime();
  const float handleTurn = handleRotationSpeed * eng::Time::deltaTime();

  // The barrel is judged against the clamped angle, so a target that needs more than
  // maxVerticalAngle counts as laid once the barrel rests at that limit.
  const float e = eng::math::clamp(*elevation, minVerticalAngle, maxVerticalAngle);
  // A positive turn about the right axis lowers the muzzle, hence the minus sign.
  const eng::Quat barrelGoal = eng::math::angleAxis(-e, eng::math::kRight);
  bool barrelLaid = true;  // a gun without an elevating part has nothing to lay
  if (eng::Object* barrel = barrelTransform.get()) {
    eng::Transform& b = barrel->transform();
    const eng::Quat before = b.localRotation();
    b.setLocalRotation(eng::math::rotateTowards(before, barrelGoal, maxTurn));
    if (eng::math::angle(before, b.localRotation()) > kNoticedTurn)
      if (eng::Object* wheel = verticalRotationHandle.get()) {
        // The sign comes from the turn still left after this frame's step, taken the short way
        // round: from 350 to -20 degrees is -10, not -370.
        const float sign = eng::math::deltaAngle(b.localEulerAngles().x, -e) >= 0 ? 1.0f : -1.0f;
        wheel->transform().rotate(eng::math::kRight, sign * handleTurn);
      }
    barrelLaid = eng::math::angle(b.localRotation(), barrelGoal) < kAlignedWithin;
  }

  // The bearing is measured from the gun's forward, not from the carriage's present facing, so the
  // limit is a fixed sector either side of the gun's middle line.
  const eng::Vec3 up = transform().up();
  const eng::Vec3 d = flattened(targetPosition - carriage->transform().position(), up);
  const float bearing = eng::math::signedAngle(transform().forward(), d, up);
  if (std::fabs(bearing) > horizontalAngleLimit) {
    // Only the request is made here; the turn itself runs in the Rotating state. A gun that cannot
    // rotate its base keeps waiting in Aiming until the target comes into the sector or is lost.
    if (canRotateBase && crewState != GlobalEnums::CrewState::MovingToRotate &&
        crewState != GlobalEnums::CrewState::Rotating)
      SetCrewState(GlobalEnums::CrewState::MovingToRotate);
    // False matters here: on true the caller would set WaitingForReload over the state just
    // requested.
    return false;
  }

  eng::Transform& c = carriage->transform();
  const eng::Transform* frame = c.parent();
  // The carriage is turned by its local rotation, so the direction has to be in its parent's space
  // first.
  const eng::Vec3 local = frame ? frame->inverseTransformDirection(d) : d;
  // Zero points along local z and positive is towards x: a direction of (1, 0, 1) gives 45
  // degrees.
  const float yaw = std::atan2(local.x, local.z) * eng::math::kRad2Deg;
  const eng::Quat before = c.localRotation();
  c.setLocalRotation(eng::math::rotateTowards(before, eng::math::angleAxis(yaw, eng::math::kUp), maxTurn));
  if (eng::math::angle(before, c.localRotation()) > kNoticedTurn)
    if (eng::Object* wheel = horizontalRotationHandle.get()) {
      const float sign = eng::math::deltaAngle(c.localEulerAngles().y, yaw) >= 0 ? 1.0f : -1.0f;
      wheel->transform().rotate(eng::math::kRight, sign * handleTurn);
    }

  const float lookYaw = eng::math::eulerAngles(eng::math::lookRotation(local)).y;
  // Read after this frame's turn, so the frame that brings the carriage onto the target already
  // counts as laid.
  const bool carriageLaid = std::fabs(eng::math::deltaAngle(c.localEulerAngles().y, lookYaw)) < kAlignedWithin;
  return carriageLaid && barrelLaid;
}

// --- Whole-gun turn --------------------------------------------------------------------------------------

bool ArtilleryUnit::RotateBaseToTarget() {
  const SoldierWW1* target = _TargetEnemy.get();
  // True ends the turn. The gun then passes through MovingToAim to Aiming, which finds the target
  // lost and goes to Idle.
  if (!target) return true;
  const float dt = eng::Time::deltaTime();
  eng::Transform& gun = transform();

  // The gun's own up is the fallback: tilting towards it changes nothing, so without usable ground
  // contacts the gun still turns but keeps its tilt and height.
  eng::Vec3 groundNormal = gun.up();
  if (groundRaycastPoints.size() >= kGroundPoints) {
    // Only the yaw is used to place the rays, so the spots probed do not shift with the tilt that
    // is being corrected.
    const eng::Quat heading = eng::math::angleAxis(gun.eulerAngles().y, eng::math::kUp);
    eng::PhysicsWorld& physics = eng::PhysicsWorld::of(runtime());
    std::array<eng::Vec3, kGroundPoints> hits{};
    float localHeights[kGroundPoints];
    int found = 0;
    for (; found < kGroundPoints; ++found) {
      const eng::Object* point = groundRaycastPoints[static_cast<size_t>(found)].get();
      // One missing point or one ray without ground is enough to drop the fitting for this frame,
      // since found then stays below four.
      if (!point) break;
      const eng::Vec3 local = gun.inverseTransformPoint(point->transform().position());
      const eng::Vec3 from = gun.position() + heading * local + eng::Vec3{0, kGroundRayLift, 0};
      const auto hit = physics.raycast(from, -eng::math::kUp, groundCheckDistance + kGroundRayLift, groundLayer);
      if (!hit) break;
      hits[found] = hit->point;
      localHeights[found] = local.y;
    }
    if (found == kGroundPoints) {
      // Each difference is the height the gun's origin needs for that contact point to touch the
      // ground. Ground at 10.3 under a point 0.5 below the origin asks for 10.8. The largest is
      // taken so that no point sinks in.
      float highest = hits[0].y - localHeights[0];
      for (int i = 1; i < kGroundPoints; ++i) highest = std::max(highest, hits[i].y - localHeights[i]);
      eng::Vec3 p = gun.position();
      // Closes a fraction of the gap each frame: 0.02 s at an adaptation speed of 5 closes a
      // tenth. The clamp stops a long frame from overshooting.
      p.y += (highest + heightOffset - p.y) * eng::math::clamp(dt * groundAdaptationSpeed, 0.0f, 1.0f);
      gun.setPosition(p);
      // Contacts on one spot or one line give no normal: the gun keeps its tilt.
      if (const std::optional<eng::Vec3> n = ground_normal::of(hits)) groundNormal = *n;
    }
  }

  const eng::Vec3 up = gun.up();
  const eng::Vec3 d = flattened(target->transform().position() - gun.position(), up);
  const float a = eng::math::signedAngle(gun.forward(), d, up);
  const float maxTurn = rotationSpeed * dt;
  // The last step is cut to what is left, so the gun does not swing past. At 10 degrees per second
  // and 0.02 s the most is 0.2: a bearing of -35 turns by -0.2, one of 0.1 by 0.1.
  const float turn = std::fabs(a) <= maxTurn ? a : std::copysign(maxTurn, a);
  gun.rotate(eng::math::kUp, turn);

  const eng::Quat rotation = gun.rotation();
  // The correction is applied on the left because it is a world-space turn from the present up to
  // the ground normal. It comes after the yaw, so it works on the heading just set.
  gun.setRotation(eng::math::slerp(rotation, eng::math::fromToRotation(gun.up(), groundNormal) * rotation,
                                   dt * groundAdaptationSpeed));

  // The wheels run in opposite senses, as on a carriage turning on the spot, and at full speed
  // even in the last, shortened step.
  const float spin = rotationSpeed * dt * wheelRotationFactor;
  const float sense = turn >= 0 ? 1.0f : -1.0f;
  if (eng::Object* wheel = leftWheel.get()) wheel->transform().rotate(eng::math::kRight, -sense * spin);
  if (eng::Object* wheel = rightWheel.get()) wheel->transform().rotate(eng::math::kRight, sense * spin);
  // The angle is the one from before this frame's turn, so arrival may be reported one call later.
  return std::fabs(a) < kAlignedWithin;
}

// Signed bearing of the target in degrees, measured as in RotateBaseToTarget, so its sign tells
// which way the gun will turn. Zero also stands for no target.
float ArtilleryUnit::GetRotationSide() const {
  const SoldierWW1* target = _TargetEnemy.get();
  if (!target) return 0;
  const eng::Transform& gun = transform();
  const eng::Vec3 up = gun.up();
  return eng::math::signedAngle(gun.forward(), flattened(target->transform().position() - gun.position(), up), up);
}

// --- Firing ----------------------------------------------------------------------------------------------

void ArtilleryUnit::Shoot() {
  // Both are needed before anything happens: without them there is no flash, no sound and no
  // random draw.
  const ArtilleryProjectile* shellTemplate = projectileTemplate.get();
  const eng::Object* muzzlePoint = _ShootingTransform.get();
  if (!shellTemplate || !muzzlePoint) return;
  const eng::Transform& m = muzzlePoint->transform();
  ArtilleryProjectile* shell = eng::instantiate(*shellTemplate, m.position(), m.rotation());
  // targetDist was measured when GetRandomEnemy chose the target, so the spread goes by that
  // distance even if the target has moved since.
  const float spread = targetDist > kWideSpreadBeyond ? _VelocityAccuracy : kNarrowSpread;
  eng::Random& random = eng::Random::shared();
  // Drawn one by one, x first: the order is part of a replay.
  const float rx = random.rangeClosed(-spread, spread);
  const float ry = random.rangeClosed(-spread, spread);
  const float rz = random.rangeClosed(-spread, spread);
  // The gun is handed over as the shooter so the shell can ignore its colliders. The spread is
  // added to the velocity, so it alters speed as well as direction. The draws above are made even
  // when no shell came out, which keeps the random sequence the same.
  if (shell) shell->Initialize(m.forward() * muzzleVelocity + eng::Vec3{rx, ry, rz}, &object());
  if (eng::ParticleSystem* flash = _ShotParticle.get()) flash->play();
  if (eng::AudioSource* sound = _ShotSoundAudioSource1.get()) sound->play();
  if (recoilingBarrelPart && !isRecoiling)
    if (BoltMechanism* spring = _BarrelBoltMechanism.get()) spring->TriggerSpring();
}

// --- Crew ------------------------------------------------------------------------------------------------

void ArtilleryUnit::SpawnCrew() {
  // All three are required because the spawn loop uses both points without a further test.
  if (!crewTemplate || !crewSpawnPoint1 || !crewSpawnPoint2) {
    eng::log::error("Crew prefab or spawn points not set on " + name() + ". Cannot spawn crew.");
    return;
  }
  for (size_t i = 0; i < std::min<size_t>(kCrewSize, _PlaceholderSoldiers.size()); ++i)
    if (eng::Object* placeholder = _PlaceholderSoldiers[i].get()) eng::destroy(placeholder);
  std::vector<SoldierWW1_ArtilleryCrew*> spawned;
  // The order of the points decides the roles: in a list that starts empty, the member from the
  // first point takes position 0 and becomes the loader.
  for (const eng::Object* point : {crewSpawnPoint1.get(), crewSpawnPoint2.get()}) {
    const eng::Transform& pose = point->transform();
    SoldierWW1_ArtilleryCrew* member = eng::instantiate(*crewTemplate, pose.position(), pose.rotation());
    if (!member) continue;
    member->_Faction = _Faction;
    // The crew cannot be clicked while it serves the gun; Die gives this back.
    member->_UnitIsClickable = false;
    crewMembers.emplace_back(member);
    spawned.push_back(member);
  }
  // The first one spawned serves the posts of crew index 1, so list position 0 is crew index 1.
  int crewIndex = 1;
  // A second pass, so both members are already in crewMembers when the first one is tied to the
  // gun.
  for (SoldierWW1_ArtilleryCrew* member : spawned) {
    member->SetArtillery(this);
    member->SetCrewIndex(crewIndex--);
  }
  schedule<ArtilleryUnit>("Unregister", &ArtilleryUnit::Unregister, kUnregisterDelay);
}

void ArtilleryUnit::Unregister() { UnregisterSoldier(); }

void ArtilleryUnit::SetCrewMembers(const std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>>& crew) {
  // Adds to the present crew instead of replacing it, then ties every member to this gun, earlier
  // ones included.
  crewMembers.insert(crewMembers.end(), crew.begin(), crew.end());
  for (const eng::Ref<SoldierWW1_ArtilleryCrew>& entry : crewMembers)
    if (SoldierWW1_ArtilleryCrew* member = entry.get()) member->SetArtillery(this);
}

// Null both for a position past the end and for a member that no longer exists.
SoldierWW1_ArtilleryCrew* ArtilleryUnit::crewAt(size_t listPosition) const {
  return listPosition < crewMembers.size() ? crewMembers[listPosition].get() : nullptr;
}

// The one place where the gun's state changes and the crew is told. Asking for the present state
// does nothing, so timers are not restarted and orders are not repeated. The new state is stored
// before the members hear of it, so one that calls back sees the current value.
void ArtilleryUnit::SetCrewState(CrewState newState) {
  if (newState == crewState) return;
  crewState = newState;
  switch (newState) {
    case CrewState::Idle:
      SetCrewStateToSoldiers(CrewState::Idle);
      // Dropping the target makes the next Idle update look for a new one.
      _TargetEnemy = nullptr;
      isAligned = false;
      break;
    case CrewState::MovingToAim:
    case CrewState::Defending:
    case CrewState::MovingToRotate:
    case CrewState::Rotating:
      SetCrewStateToSoldiers(newState);
      break;
    case CrewState::Aiming:
      // The gun's Aiming has no counterpart for the men, who simply hold their posts.
      SetCrewStateToSoldiers(CrewState::AtPosition);
      break;
    case CrewState::WaitingForReload:
    case CrewState::Resetting:
      // The member at list position 0 fetches the shell (WaitingForReload) or walks back (Resetting); the
      // other keeps to its post.
      if (SoldierWW1_ArtilleryCrew* loader = crewAt(0))
        loader->SetCrewState(newState == CrewState::WaitingForReload ? CrewState::MovingToReload
                                                                       : CrewState::MovingToAim);
      if (SoldierWW1_ArtilleryCrew* other = crewAt(1)) other->SetCrewState(CrewState::AtPosition);
      break;
    case CrewState::Reloading:
      // The timer starts on entry to the state, so each reload takes the full reloadDuration.
      reloadTimer = 0;
      break;
    case CrewState::Firing:
      _ShootTimer = 0;
      break;
    default:
      break;
  }
}

void ArtilleryUnit::SetCrewStateToSoldiers(CrewState newState) {
  // A member's state change can call back into the gun; walk a copy so the list may change meanwhile.
  const std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>> crew = crewMembers;
  for (const eng::Ref<SoldierWW1_ArtilleryCrew>& entry : crew)
    if (SoldierWW1_ArtilleryCrew* member = entry.get()) member->SetCrewState(newState);
}

// An empty crew is never in position, and neither is one with a vanished member, so the gun cannot
// go on to aim without its men.
bool ArtilleryUnit::AreAllCrewMembersInPosition() const {
  if (crewMembers.empty()) return false;
  for (const eng::Ref<SoldierWW1_ArtilleryCrew>& entry : crewMembers) {
    const SoldierWW1_ArtilleryCrew* member = entry.get();
    if (!member || !member->IsInPosition) return false;
  }
  return true;
}

bool ArtilleryUnit::AreAllCrewMembersInState(CrewState state) const {
  if (crewMembers.empty()) return false;
  for (const eng::Ref<SoldierWW1_ArtilleryCrew>& entry : crewMembers) {
    const SoldierWW1_ArtilleryCrew* member = entry.get();
    if (!member || member->_crewState != state) return false;
  }
  return true;
}

// Checked at the moment of firing: both men present, alive and not busy shooting themselves.
bool ArtilleryUnit::IsCrewReady() const {
  if (crewMembers.size() != kCrewSize) return false;
  for (const eng::Ref<SoldierWW1_ArtilleryCrew>& entry : crewMembers) {
    const SoldierWW1_ArtilleryCrew* member = entry.get();
    if (!member || !member->_IsAlive || member->_IsShooting) return false;
  }
  return true;
}

// Unlike the checks above, an empty list gives true here, and vanished members count as dead.
bool ArtilleryUnit::IsUnmanned() const {
  for (const eng::Ref<SoldierWW1_ArtilleryCrew>& entry : crewMembers)
    if (const SoldierWW1_ArtilleryCrew* member = entry.get(); member && member->_IsAlive) return false;
  return true;
}

// Any living unit on the other side's list counts, planes too, although target choice passes those
// over.
bool ArtilleryUnit::CheckForNearbyEnemies() const {
  const FactionController* enemies = opposingSide();
  if (!enemies) return false;
  // Every gun asks every frame, so the grid answers; its answer is the plain walk's.
  return spatial::any(enemies->_FactionSoldiersWW1, transform().position(), defensePerimeter, /*inclusive=*/true,
                      [](const SoldierWW1& unit) { return unit._IsAlive; });
}

// --- The gun-state machine -------------------------------------------------------------------------------

void ArtilleryUnit::SetStartCommand() {
  // Takes effect once; later calls leave a command given in the meantime alone.
  if (_IsStartComand) return;
  _ActualCommand = _StartComand;
  _IsStartComand = true;
}

bool ArtilleryUnit::targetLost() const { return !_TargetEnemy || !_TargetEnemy->_IsAlive; }

// The checks run in order of precedence: game mode, loss of the crew, defence, and only then the
// state cycle. An early return therefore holds the cycle for that update.
void ArtilleryUnit::UpdateBehavior() {
  if (const ModeManager* m = modes();
      m && (m->_GameMode == GlobalEnums::GameMode::Building || m->_GameMode == GlobalEnums::GameMode::Sandbox)) {
    SetCrewState(CrewState::Idle);
    return;
  }
  // hasMen is cleared inside, so the conversion runs once even if this is called again before the
  // component goes. A gun whose hasMen is not set keeps its component.
  if (hasMen && crewMembers.empty()) {
    // The last crewman is gone: what is left is a gun carriage that only physics moves. The component goes
    // at the end of the frame, so the rest of this step still runs.
    hasMen = false;
    if (eng::BoxCollider* box = getComponent<eng::BoxCollider>()) eng::destroy(box);
    eng::RigidBody* body = object().addComponent<eng::RigidBody>();
    body->setMass(kUnmannedMass);
    body->setKinematic(false);
    eng::destroy(this);
  }
  if (CheckForNearbyEnemies()) {
    // isDefending marks the edges: the crew gets one order when enemies come near and one when
    // they are gone, not one per frame.
    if (isDefending) return;
    isDefending = true;
    SetCrewState(CrewState::Defending);
    return;
  }
  if (isDefending) {
    isDefending = false;
    // The target is kept through the defence. If it died meanwhile, Aiming notices and falls back
    // to Idle.
    SetCrewState(CrewState::MovingToAim);
    return;
  }
  switch (crewState) {
    case CrewState::Idle:
      FindNearestEnemy();
      if (_TargetEnemy) SetCrewState(CrewState::MovingToAim);
      break;
    case CrewState::MovingToAim:
      if (AreAllCrewMembersInPosition()) SetCrewState(CrewState::Aiming);
      break;
    case CrewState::Aiming:
      if (targetLost()) {
        SetCrewState(CrewState::Idle);
        break;
      }
      isAligned = AlignToTarget();
      // AlignToTarget may itself have moved the gun to MovingToRotate; it returns false then, so
      // that state stands.
      if (isAligned) SetCrewState(CrewState::WaitingForReload);
      break;
    case CrewState::WaitingForReload:
      if (targetLost()) {
        SetCrewState(CrewState::Idle);
        break;
      }
      // The loader's own state is the signal: once he reports Reloading, the gun's timer may
      // start.
      if (const SoldierWW1_ArtilleryCrew* loader = crewAt(0); loader && loader->_crewState == CrewState::Reloading)
        SetCrewState(CrewState::Reloading);
      break;
    case CrewState::Reloading:
      if (targetLost()) {
        SetCrewState(CrewState::Idle);
        break;
      }
      reloadTimer += eng::Time::deltaTime();
      // Firing has no case here. UpdateShooting picks it up and moves the gun on.
      if (reloadTimer >= reloadDuration) SetCrewState(CrewState::Firing);
      break;
    case CrewState::Resetting:
      if (const SoldierWW1_ArtilleryCrew* loader = crewAt(0); loader && loader->IsInPosition) {
        // With a target still held the search returns at once, so the gun goes on shooting at the
        // same one. Only an empty reference leads to a new draw.
        FindNearestEnemy();
        SetCrewState(_TargetEnemy ? CrewState::MovingToAim : CrewState::Idle);
      }
      break;
    case CrewState::MovingToRotate:
      if (AreAllCrewMembersInState(CrewState::Rotating)) SetCrewState(CrewState::Rotating);
      break;
    case CrewState::Rotating:
      // After the turn the crew walks back to its posts and the gun is laid afresh, now with the
      // target ahead of it.
      if (RotateBaseToTarget()) SetCrewState(CrewState::MovingToAim);
      break;
    default:
      break;
  }
}

// _IsShooting is true only from the call that fires until the next one, since leaving Firing ends
// the matter.
void ArtilleryUnit::UpdateShooting() {
  _IsShooting = false;
  if (crewState != CrewState::Firing) return;
  if (IsCrewReady()) {
    _IsShooting = true;
    Shoot();
    SetCrewState(CrewState::Resetting);
  } else {
    // An unready crew forfeits the shot, and going through Idle also gives up the target.
    SetCrewState(CrewState::Idle);
  }
}

// --- Damage, death and take-over -------------------------------------------------------------------------

void ArtilleryUnit::TakeDamage(int pDamage, GlobalEnums::TypeOfDamage typeOfDamage) {
  if (!_IsAlive) return;
  _Health -= pDamage;
  if (_Health > 0) return;
  // Health is held at zero instead of going negative.
  _Health = 0;
  Die(typeOfDamage);
}

void ArtilleryUnit::Die(GlobalEnums::TypeOfDamage) {
  // Guards direct calls: a second death would leave a second wreck.
  if (!_IsAlive) return;
  _IsAlive = false;
  UnregisterSoldier();
  // Walks a copy, because a member's change of state may take it off the list through
  // UnregisterCrewMember.
  for (const eng::Ref<SoldierWW1_ArtilleryCrew>& entry : std::vector(crewMembers))
    if (SoldierWW1_ArtilleryCrew* member = entry.get()) {
      // The surviving men are released to fight on and can be clicked again.
      member->SetCrewState(CrewState::Defending);
      member->_UnitIsClickable = true;
    }
  DestroyAndReplace();
}

void ArtilleryUnit::DestroyAndReplace() {
  // The wreck takes the gun's pose, so it is placed before the gun is destroyed. Without a
  // template the gun just disappears.
  if (const eng::Object* wreck = destroyedTemplate.get())
    eng::instantiate(*wreck, transform().position(), transform().rotation());
  eng::destroy(&object());
}

void ArtilleryUnit::ChangeIntoSoldier() {
  ModeManager* m = modes();
  // Take-over works only in strategy mode and for the player's Ally side; otherwise the call has
  // no effect.
  if (!m || m->_GameMode != GlobalEnums::GameMode::Strategy) return;
  if (_Faction != GlobalEnums::Faction::Ally) return;
  // The controller needs no test here, since a mode manager can only have come from an existing
  // one.
  if (TutorialController* tutorial = GameController::_I->_TutorialController.get())
    tutorial->CheckTutorialIndex(kTakeOverTutorialStep);
  const Ranks* rank = _Rank.get();
  if (const SoldierWW1_FPS* bodyTemplate = rank ? rank->_TemplateForFPS.get() : nullptr)
    m->CreateFpsCharacter(*bodyTemplate, _Health, _Damage, transform(), crewMembers, nullptr);
  m->ChangeToFps();
  // Comes last because the new character is built from this gun's health, damage, pose and crew
  // list.
  eng::destroy(&object());
}

void ArtilleryUnit::UnregisterCrewMember(SoldierWW1_ArtilleryCrew* crewMember) {
  // A member not on the list is ignored. Removing the last one is what makes UpdateBehavior turn
  // the gun into a bare physics body.
  const eng::Ref<SoldierWW1_ArtilleryCrew> leaving = crewMember;
  const auto it = std::find(crewMembers.begin(), crewMembers.end(), leaving);
  if (it != crewMembers.end()) crewMembers.erase(it);
}

void ArtilleryUnit::describe(eng::Binder<ArtilleryUnit>& b) {
  using A = ArtilleryUnit;
  // The quoted names are the content's keys, separate from the C++ names: renaming a member is
  // harmless as long as its string stays.
  b.base<SoldierWW1_MilitaryVehicle>()
      .field("destroyedTemplate", &A::destroyedTemplate)
      .field("baseTransform", &A::baseTransform)
      .field("barrelTransform", &A::barrelTransform)
      .field("horizontalRotationHandle", &A::horizontalRotationHandle)
      .field("verticalRotationHandle", &A::verticalRotationHandle)
      .field("projectileTemplate", &A::projectileTemplate)
      .field("recoilingBarrelPart", &A::recoilingBarrelPart)
      .field("recoilDistance", &A::recoilDistance)
      .field("recoilSpeed", &A::recoilSpeed)
      .field("returnSpeed", &A::returnSpeed)
      .field("muzzleVelocity", &A::muzzleVelocity)
      .field("rotationSpeed", &A::rotationSpeed)
      .field("handleRotationSpeed", &A::handleRotationSpeed)
      .field("isAntiAircraft", &A::isAntiAircraft)
      .field("canRotateBase", &A::canRotateBase)
      .field("minVerticalAngle", &A::minVerticalAngle)
      .field("maxVerticalAngle", &A::maxVerticalAngle)
      .field("horizontalAngleLimit", &A::horizontalAngleLimit)
      .field("leftWheel", &A::leftWheel)
      .field("rightWheel", &A::rightWheel)
      .field("wheelRotationFactor", &A::wheelRotationFactor)
      .field("groundRaycastPoints", &A::groundRaycastPoints)
      .field("groundLayer", &A::groundLayer)
      .field("groundCheckDistance", &A::groundCheckDistance)
      .field("groundAdaptationSpeed", &A::groundAdaptationSpeed)
      .field("heightOffset", &A::heightOffset)
      .field("crewMembers", &A::crewMembers)
      .field("crewTemplate", &A::crewTemplate)
      .field("crewSpawnPoint1", &A::crewSpawnPoint1)
      .field("crewSpawnPoint2", &A::crewSpawnPoint2)
      .field("crewPositions", &A::crewPositions)
      .field("reloadDuration", &A::reloadDuration)
      .field("defensePerimeter", &A::defensePerimeter)
      .field("isDefending", &A::isDefending)
      .field("crewState", &A::crewState)
      .field("reloadTimer", &A::reloadTimer)
      .field("isAligned", &A::isAligned)
      .field("originalBarrelPosition", &A::originalBarrelPosition)
      .field("isRecoiling", &A::isRecoiling)
      .field("_BarrelBoltMechanism", &A::_BarrelBoltMechanism)
      .field("RotationDirection", &A::RotationDirection)
      .field("_PlaceholderSoldiers", &A::_PlaceholderSoldiers)
      .field("_FindingNearestEnemyCounter", &A::_FindingNearestEnemyCounter)
      .field("_VelocityAccuracy", &A::_VelocityAccuracy)
      .field("targetDist", &A::targetDist)
      .field("hasMen", &A::hasMen);
}

}  // namespace game
