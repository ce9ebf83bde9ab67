/*
 * Runs a gun crew member as a state machine: SetCrewState does the one-time work of leaving one
 * state and entering the next, and UpdateBehavior then runs the current state's step on each AI
 * tick. A step looks up its post in the served gun's list, moves the transform directly or through
 * the navigation agent, and may change the state itself on arrival. _crewState also chooses who is
 * in charge: in Defending the behaviour, shooting and command overrides pass on to
 * SoldierWW1_Soldier, otherwise they hold it back. The gun and the crew index have to be set
 * before a walking state, because a step that finds no post does nothing.
 */
#include "units/soldier_ww1_artillery_crew.hpp"

#include <cmath>
#include <vector>

#include "battlefield/artillery_unit.hpp"
#include "battlefield/crew_posts.hpp"
#include "control/fps_controller_artillery.hpp"
#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "engine/anim/anim_graph.hpp"
#include "engine/anim/animator.hpp"
#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/runtime/time.hpp"
#include "units/crew_ground_stick.hpp"

namespace game {

namespace {

using CrewState = GlobalEnums::CrewState;
using GameMode = GlobalEnums::GameMode;

constexpr float kFaceAtPostWithin = 1;  // m: this near its aim post a member turns to the post's facing
constexpr float kMinFacingSqr = 0.01f;  // squared horizontal offset below which a walk keeps its heading
// Squared length, so about 0.03 m: a shorter direction is too small to take a heading from.
constexpr float kMinSideSqr = 0.001f;
// Turn speeds are shares of the remaining angle per second, not degrees: at 10 and a 0.02 s frame
// a fifth of what is left is turned.
constexpr float kRecoveryTurnSpeed = 10;
constexpr float kFollowTurnSpeed = 3;
constexpr float kEdgeProbeLift = 0.5f;

// False as well when there is no controller or mode manager yet, so a caller that stops in certain
// modes carries on without them.
bool inMode(GameMode mode) {
  const GameController* hub = GameController::_I.get();
  const ModeManager* modes = hub ? hub->_ModeManager.get() : nullptr;
  return modes && modes->_GameMode == mode;
}

// The offset from `from` to `to` in the ground plane.
eng::Vec3 horizontalOffset(const eng::Vec3& from, const eng::Vec3& to) { return {to.x - from.x, 0, to.z - from.z}; }

}  // namespace

// --- Attachment --------------------------------------------------------------------------------------------

void SoldierWW1_ArtilleryCrew::SetArtillery(ArtilleryUnit* artillery) {
  // Attaching to one kind of gun clears the other, so posts() and Die() deal with a single gun.
  _MyArtillery = artillery;
  _MyFpsController = nullptr;
}

void SoldierWW1_ArtilleryCrew::SetFpsController(FpsController_Artillery* fpsController) {
  _MyFpsController = fpsController;
  _MyArtillery = nullptr;
}

ArtilleryUnit* SoldierWW1_ArtilleryCrew::get_MyArtillery() const { return _MyArtillery.get(); }
// Unlike SetArtillery, the plain setters leave the other reference as it is. If both are set, the
// player's gun wins in posts() and in Die().
void SoldierWW1_ArtilleryCrew::set_MyArtillery(ArtilleryUnit* value) { _MyArtillery = value; }
FpsController_Artillery* SoldierWW1_ArtilleryCrew::get_MyFpsController() const { return _MyFpsController.get(); }
void SoldierWW1_ArtilleryCrew::set_MyFpsController(FpsController_Artillery* value) { _MyFpsController = value; }

// The list belongs to the gun and is only borrowed here: fetch it again in each step, since the
// gun can go between frames.
const std::vector<eng::Ref<eng::Object>>* SoldierWW1_ArtilleryCrew::posts() const {
  if (const FpsController_Artillery* gun = _MyFpsController.get()) return &gun->crewPositions;
  if (const ArtilleryUnit* gun = _MyArtillery.get()) return &gun->crewPositions;
  return nullptr;
}

eng::Object* SoldierWW1_ArtilleryCrew::post(int index) const {
  const std::vector<eng::Ref<eng::Object>>* list = posts();
  if (!list || index < 0 || index >= static_cast<int>(list->size())) return nullptr;
  return (*list)[static_cast<size_t>(index)].get();
}

// --- Crew state ----------------------------------------------------------------------------------------------

void SoldierWW1_ArtilleryCrew::useController(const eng::Asset<eng::AnimGraph>& controller) {
  eng::Animator* animator = _Animator.get();
  if (animator && controller) animator->setController(controller.get());
}

// Cheap to call every frame: it returns at once when the agent is already off. The steps call it
// before they move the transform themselves, so that the agent and the step do not both drive the
// member. The agent is told to stop only while it is on the mesh.
void SoldierWW1_ArtilleryCrew::stopAndDisableAgent() {
  eng::NavAgent* agent = _NavmeshAgent.get();
  if (!agent || !agent->enabled()) return;
  if (agent->onMesh()) agent->stop();
  agent->setEnabled(false);
}

void SoldierWW1_ArtilleryCrew::SetCrewState(CrewState newState) {
  // Asking for the current state again changes nothing, so a gun may repeat an order without
  // restarting the animation or clearing IsInPosition.
  if (newState == _crewState) return;
  // Leaving Defending is undone here, before the new state's own setup, so every way out of the
  // fight puts the rifle away and brings back the gun-serving animations. The controller has to be
  // swapped first because the SetAnimation calls below look for their bools in the controller in
  // use.
  if (_crewState == CrewState::Defending) {
    if (eng::Object* rifle = _Gun.get()) rifle->setActive(false);
    useController(artilleryController);
    StopAgent();
  }
  // Stored before the switch because the Defending case can call SetCrewState again, and that
  // inner call must see Defending as the state it leaves.
  _crewState = newState;
  eng::NavAgent* agent = _NavmeshAgent.get();

  switch (newState) {
    case CrewState::Idle:
      SetAnimation("");
      break;
    case CrewState::AtPosition:
      IsInPosition = true;
      SetAnimation("crouching");
      break;
    case CrewState::MovingToAim:
    case CrewState::MovingToRotate:
      IsInPosition = false;
      SetAnimation("walking");
      break;
    case CrewState::Defending: {
      if (eng::Object* rifle = _Gun.get()) rifle->setActive(true);
      useController(combatController);
      // The agent may have been switched off by an earlier walk, and it must be on before its
      // place on the mesh can be tested.
      if (agent && !agent->enabled()) agent->setEnabled(true);
      if (agent && agent->enabled() && !agent->onMesh()) {
        if (const auto onMesh = eng::NavMesh::nearestOnMesh(transform().position(), kMeshSearchRadius)) {
          // Off the mesh the infantry AI cannot walk: the member first goes back to where it can.
          _recoveryDestination = onMesh->position;
          // The nested call takes the rifle and the combat animations away again and disables the
          // agent for the straight walk. recovering() later asks for Defending once more, and this
          // case then runs from the start. With no mesh within kMeshSearchRadius the member goes
          // on to fight from where it is.
          SetCrewState(CrewState::RecoveringToNavMesh);
          break;
        }
      }
      ResetAgent();
      // Calls the infantry version directly to start the member advancing as soon as it defends.
      SoldierWW1_Soldier::SetCommand(GlobalEnums::Command::Offense);
      break;
    }
    case CrewState::MovingToReload:
      IsInPosition = false;
      SetAnimation("walking");
      // The walk to the reload post is straight at any distance, so the agent is not needed. The
      // aim and push walks leave it alone here because walkByAgent may want it.
      stopAndDisableAgent();
      break;
    case CrewState::Reloading:
      SetAnimation("crouching");
      break;
    case CrewState::MovingFPS:
      IsInPosition = false;
      // Starts the tracking at the post's present place; otherwise the first sample would measure
      // a jump from an old position and play a walk.
      if (const eng::Object* push = post(crew_posts::pushPostOf(_CrewIndex)))
        _lastTrackedPosition = push->transform().position();
      SetAnimation("crouching");
      break;
    case CrewState::RecoveringToNavMesh:
      if (agent && agent->enabled()) agent->setEnabled(false);
      SetAnimation("walking");
      break;
    // Rotating ends up here: it needs no entry work, as its step picks the animation every frame.
    default:
      break;
  }
}

void SoldierWW1_ArtilleryCrew::SetAnimation(const std::string& activeBool) {
  eng::Animator* animator = _Animator.get();
  if (!animator) return;
  // Clearing first keeps two poses from being on together, so a caller names just the one it
  // wants.
  animator->setAllBools(false);
  if (activeBool.empty()) return;
  if (animator->hasParameter(activeBool, eng::AnimParamKind::Bool))
    animator->setBool(activeBool, true);
  else
    eng::log::warn("Animator on " + name() + " does not have a boolean parameter named '" + activeBool + "'.");
}

void SoldierWW1_ArtilleryCrew::SmoothlyRotateTowards(const eng::Quat& pTargetRotation) {
  SmoothlyRotateTowards(pTargetRotation, rotationSpeed);
}

void SoldierWW1_ArtilleryCrew::SmoothlyRotateTowards(const eng::Quat& pTargetRotation, float speed) {
  eng::Transform& t = transform();
  // The share is taken of the angle still left, so the turn slows down and does not quite finish.
  // That is why movingToAim and movingToRotate set the final rotation outright and the loader
  // accepts a few degrees of error.
  t.setRotation(eng::math::slerp(t.rotation(), pTargetRotation, speed * eng::Time::deltaTime()));
}

// --- Behaviour step ------------------------------------------------------------------------------------------

void SoldierWW1_ArtilleryCrew::UpdateBehavior() {
  if (_crewState == CrewState::Defending) {
    SoldierWW1_Soldier::UpdateBehavior();
    return;
  }
  if (inMode(GameMode::Building) || inMode(GameMode::Sandbox) || !_IsAlive) return;
  // walkByAgent() and recovering() use the agent without a null check and rely on this one.
  if (!_NavmeshAgent) return;
  const float dt = eng::Time::deltaTime();
  // Runs before the test for a gun, so a member whose gun has gone can still fall to its death.
  fallingStep(dt);
  // movingToReload() reads the list without a check of its own and depends on this return.
  if (!posts()) return;

  switch (_crewState) {
    case CrewState::MovingToAim: movingToAim(dt); break;
    case CrewState::MovingToReload: movingToReload(dt); break;
    case CrewState::MovingToRotate: movingToRotate(dt); break;
    case CrewState::Rotating: rotating(dt); break;
    case CrewState::MovingFPS: movingFps(dt); break;
    case CrewState::RecoveringToNavMesh: recovering(dt); break;
    default: break;  // the member stays where it is
  }
}

void SoldierWW1_ArtilleryCrew::fallingStep(float dt) {
  const CrewGroundStick* stick = _CrewGroundSticking.get();
  if (!stick) return;
  // Before the first look for the ground nobody knows it is missing: a member is not let fall on a guess.
  if (!stick->hasSampled() || stick->_IsHittingGround) {
    // Any contact with the ground starts the count afresh, so short gaps do not add up.
    _IsFalling = false;
    _FallingTimer = 0;
    return;
  }
  _IsFalling = true;
  // The cap keeps one long frame from killing a member. With the default limit of 0.22 s, frames
  // of 0.5 s count as 0.1 each, so death comes at the third one, at 0.3, and not at the first.
  _FallingTimer += eng::math::clamp(dt, 0.0f, kFallingFrameCap);
  if (_FallingTimer >= _DieAfterFallingTime) Die(GlobalEnums::TypeOfDamage::Normal);
}

bool SoldierWW1_ArtilleryCrew::walkByAgent(const eng::Object& target, float distance) {
  if (distance <= kAgentWalkBeyond) return false;
  eng::NavAgent* agent = _NavmeshAgent.get();
  if (!agent->enabled()) agent->setEnabled(true);
  if (agent->onMesh()) {
    // Set again on each tick, so the agent keeps heading for a post that moves with its gun.
    agent->setDestination(target.transform().position());
    agent->resume();
    agent->speed = kAgentWalkSpeed;
  }
  return true;
}

void SoldierWW1_ArtilleryCrew::faceAlong(const eng::Vec3& offset, float minSqrLength) {
  // The strict comparison matters when the limit is 0: a zero offset has no direction and is left
  // out.
  if (eng::math::sqrMagnitude(offset) > minSqrLength) SmoothlyRotateTowards(eng::math::lookRotation(offset));
}

void SoldierWW1_ArtilleryCrew::followPost(const eng::Object& target, float dt) {
  eng::Transform& t = transform();
  const eng::Vec3 own = t.position();
  const eng::Vec3 at = target.transform().position();
  // Closes a share of the gap each frame: at the default speed of 10 and a 0.02 s frame, a fifth
  // of it. The clamp keeps frames longer than 0.1 s from overshooting the post.
  const float f = eng::math::clamp(dt * _followSmoothingSpeed, 0.0f, 1.0f);
  // Only x and z follow the post; the member keeps its own height.
  t.setPosition(eng::math::lerp(own, eng::Vec3(at.x, own.y, at.z), f));
}

void SoldierWW1_ArtilleryCrew::movingToAim(float dt) {
  const eng::Object* aim = post(crew_posts::aimPostOf(_CrewIndex));
  if (!aim) return;
  eng::Transform& t = transform();
  const eng::Vec3 at = aim->transform().position();
  // Taken before the step and in three dimensions, while arrival is judged below on the horizontal
  // offset after the step, so a post a little above or below the member can still be reached.
  const float d = eng::math::distance(t.position(), at);
  // While the agent has the walk nothing else may move the member. At 25 m or less the rest of
  // this step takes over and switches the agent off.
  if (walkByAgent(*aim, d)) return;
  stopAndDisableAgent();
  t.setPosition(eng::math::moveTowards(t.position(), at, kPostWalkSpeed * dt));
  const eng::Vec3 offset = horizontalOffset(t.position(), at);
  if (d < kFaceAtPostWithin)
    SmoothlyRotateTowards(aim->transform().rotation());
  else
    faceAlong(offset, kMinFacingSqr);
  if (eng::math::magnitude(offset) < kArrivedWithin) {
    // Removes what the gradual turn has left over, so the member crouches exactly in the post's
    // facing.
    t.setRotation(aim->transform().rotation());
    SetCrewState(CrewState::AtPosition);
  }
}

void SoldierWW1_ArtilleryCrew::movingToReload(float dt) {
  const std::vector<eng::Ref<eng::Object>>* list = posts();
  if (list->size() <= static_cast<size_t>(crew_posts::kReload)) return;
  const eng::Object* reload = post(crew_posts::kReload);
  if (!reload) return;
  eng::Transform& t = transform();
  const eng::Vec3 at = reload->transform().position();
  const eng::Vec3 offset = horizontalOffset(t.position(), at);
  if (eng::math::magnitude(offset) > kArrivedWithin) {
    faceAlong(offset, 0);
    t.setPosition(eng::math::moveTowards(t.position(), at, kReloadWalkSpeed * dt));
    return;
  }
  // Flattened so that a reload post tilted with its gun does not make the loader lean.
  eng::Vec3 forward = reload->transform().forward();
  forward.y = 0;
  const eng::Quat facing = eng::math::lookRotation(forward);
  SmoothlyRotateTowards(facing);
  // Reloading waits for the turn as well as the walk. From 90 degrees off, at the default
  // rotationSpeed of 3 and 0.02 s frames, 6% of the angle goes each frame, so it takes about 47
  // frames to get under 5 degrees.
  if (eng::math::angle(t.rotation(), facing) < kLoaderFacingWithin) SetCrewState(CrewState::Reloading);
}

void SoldierWW1_ArtilleryCrew::movingToRotate(float dt) {
  const eng::Object* push = post(crew_posts::pushPostOf(_CrewIndex));
  if (!push) return;
  eng::Transform& t = transform();
  const eng::Vec3 at = push->transform().position();
  if (walkByAgent(*push, eng::math::distance(t.position(), at))) return;
  stopAndDisableAgent();
  faceAlong(horizontalOffset(t.position(), at), kMinFacingSqr);
  t.setPosition(eng::math::moveTowards(t.position(), at, kPostWalkSpeed * dt));
  if (eng::math::magnitude(horizontalOffset(t.position(), at)) >= kArrivedWithin) return;
  t.setRotation(push->transform().rotation());
  // The player's gun does its own pushing: the member only reports that it stands ready at the trail.
  if (_MyFpsController)
    IsInPosition = true;
  else
    SetCrewState(CrewState::Rotating);
}

void SoldierWW1_ArtilleryCrew::rotating(float dt) {
  const eng::Object* push = post(crew_posts::pushPostOf(_CrewIndex));
  if (!push) return;
  followPost(*push, dt);
  const ArtilleryUnit* gun = _MyArtillery.get();
  // Only the AI gun gives a turn; with the player's gun the side stays 0 and the member crouches
  // facing as the post does.
  const float side = gun ? gun->GetRotationSide() : 0;
  const eng::Quat postRotation = push->transform().rotation();
  eng::Quat target = postRotation;
  if (std::abs(side) > kRotatingSideAbove) {
    SetAnimation("crouchingwalk");
    // Walking the trail round: along the post's side axis, the way the gun turns.
    const eng::Vec3 r = eng::math::rotate(postRotation, eng::Vec3(1, 0, 0));
    const float sigma = side >= 0 ? 1.0f : -1.0f;
    // Minus the post's right axis for a positive side, plus it for a negative one. With an
    // unrotated post the right axis is (1, 0, 0), so a side of 20 faces the member along (-1, 0,
    // 0) and a side of -20 along (1, 0, 0).
    const eng::Vec3 along = sigma * eng::Vec3(-r.x, 0, -r.z);
    if (eng::math::sqrMagnitude(along) > kMinSideSqr) target = eng::math::lookRotation(along);
  } else {
    SetAnimation("crouching");
  }
  SmoothlyRotateTowards(target);
}

void SoldierWW1_ArtilleryCrew::movingFps(float dt) {
  const eng::Object* push = post(crew_posts::pushPostOf(_CrewIndex));
  if (!push) return;
  eng::Transform& t = transform();
  _updateTimer += dt;
  followPost(*push, dt);
  const eng::Vec3 at = push->transform().position();
  const eng::Vec3 moved = horizontalOffset(_lastTrackedPosition, at);
  // Compares the post's movement since the last sample with the member's own forward: more than 90
  // degrees apart means the gun is being drawn back. Worked out every frame because the edge probe
  // below uses it between samples too.
  _Walkback = eng::math::angle(moved, t.forward()) > 90;
  if (_updateTimer >= kFollowSamplePeriod) {
    _updateTimer = 0;
    // Over a 0.1 s sample this asks for a post speed of about 1 m/s; anything slower counts as
    // standing.
    if (eng::math::distance(at, _lastTrackedPosition) > kFollowMovedBeyond) {
      if (eng::math::sqrMagnitude(moved) > kMinSideSqr) {
        if (_Walkback) {
          SetAnimation("crouchingwalkback");
          // Walking backwards, the member keeps facing as the post does instead of turning round
          // to the direction of travel.
          _RotatingToBase = true;
        } else {
          SetAnimation("crouchingwalk");
          targetRotation = eng::math::lookRotation(moved);
          _RotatingToBase = false;
        }
        _RotatingSpeed = kFollowTurnSpeed;
      }
    } else {
      SetAnimation("crouching");
      _RotatingToBase = true;
      _RotatingSpeed = kFollowTurnSpeed;
    }
    // Moved only when a sample is taken, so that slow movement builds up over the whole period
    // instead of being lost frame by frame.
    _lastTrackedPosition = at;
  }
  SmoothlyRotateTowards(_RotatingToBase ? push->transform().rotation() : targetRotation, _RotatingSpeed);

  const FpsController_Artillery* gun = _MyFpsController.get();
  if (!gun) return;
  // The probe looks to the side the member is moving to: 1.5 m in front, or 1.5 m behind when
  // walking back.
  const float ahead = _Walkback ? -kEdgeProbeAhead : kEdgeProbeAhead;
  const eng::Vec3 from = t.position() + t.forward() * ahead + eng::Vec3(0, kEdgeProbeLift, 0);
  const auto hit = eng::physics().raycast(from, eng::Vec3(0, -1, 0), kEdgeProbeLength, gun->groundLayer);
  // The ray starts 0.5 m above the member's position, so a hit beyond 5.5 m means ground more than
  // 5 m below it.
  if (hit && hit->distance > kEdgeDropBeyond) _IsBlocked = true;
}

void SoldierWW1_ArtilleryCrew::recovering(float dt) {
  eng::Transform& t = transform();
  // Moves the transform directly, as the agent was disabled on entering this state and cannot walk
  // off the mesh.
  t.setPosition(eng::math::moveTowards(t.position(), _recoveryDestination, kRecoveryWalkSpeed * dt));
  const eng::Vec3 offset = horizontalOffset(t.position(), _recoveryDestination);
  if (eng::math::sqrMagnitude(offset) > kMinFacingSqr)
    SmoothlyRotateTowards(eng::math::lookRotation(offset), kRecoveryTurnSpeed);
  if (eng::math::distance(t.position(), _recoveryDestination) >= kRecoveredWithin) return;
  eng::NavAgent* agent = _NavmeshAgent.get();
  if (!agent->enabled()) agent->setEnabled(true);
  // The agent has to be enabled and put at the member's place before Defending is asked for,
  // because that case tests whether it is on the mesh and would otherwise send the member back
  // here.
  agent->warp(t.position());
  SetCrewState(CrewState::Defending);
}

// --- Fighting ------------------------------------------------------------------------------------------------

void SoldierWW1_ArtilleryCrew::EnemyDistance() {
  _EnemyTimer += eng::Time::deltaTime();
  if (_EnemyTimer <= _EnemyTimeDelay) return;
  if (const SoldierWW1* target = _TargetEnemy.get();
      target && eng::math::distance(target->transform().position(), transform().position()) < _Range) {
    // The order counts while serving: UpdateShooting() clears the flag again and SetCommand()
    // refuses the order, so a target in range has no effect. When defending, all three go through
    // to the infantry.
    _IsShooting = true;
    UpdateShooting();
    SetCommand(GlobalEnums::Command::Shoot);
  }
  _EnemyTimer = 0;
}

void SoldierWW1_ArtilleryCrew::UpdateShooting() {
  // Serving the gun the member never fires, and never counts as firing when the gun checks its crew.
  if (_crewState == CrewState::Defending)
    SoldierWW1_Soldier::UpdateShooting();
  else
    _IsShooting = false;
}

void SoldierWW1_ArtilleryCrew::SetCommand(GlobalEnums::Command command) {
  // Every infantry order (the start command, the unit's own searches, its side's orders) comes through here:
  // only a defending member listens, so none of them takes a serving member from its post.
  if (_crewState == CrewState::Defending) SoldierWW1_Soldier::SetCommand(command);
}

void SoldierWW1_ArtilleryCrew::Die(GlobalEnums::TypeOfDamage typeOfDamage) {
  // Keeps a second death call, such as another hit or a further falling tick, from unregistering
  // the member twice.
  if (_DeathCounted) return;
  // The gun is told before the infantry death runs, so it drops the member from its crew first.
  if (FpsController_Artillery* gun = _MyFpsController.get())
    gun->UnregisterCrewMember(this);
  else if (ArtilleryUnit* artillery = _MyArtillery.get())
    artillery->UnregisterCrewMember(this);
  SoldierWW1_Soldier::Die(typeOfDamage);
}

// --- Description ---------------------------------------------------------------------------------------------

void SoldierWW1_ArtilleryCrew::describe(eng::Binder<SoldierWW1_ArtilleryCrew>& b) {
  using C = SoldierWW1_ArtilleryCrew;
  // The steps' working values, such as _FallingTimer, _lastTrackedPosition and targetRotation, are
  // not bound and start from their defaults in the class.
  b.base<SoldierWW1_Soldier>()
      .field("_MyArtillery", &C::_MyArtillery)
      .field("_MyFpsController", &C::_MyFpsController)
      .field("_crewState", &C::_crewState)
      .field("_CrewIndex", &C::_CrewIndex)
      .field("IsInPosition", &C::IsInPosition)
      .field("artilleryController", &C::artilleryController)
      .field("combatController", &C::combatController)
      .field("_DieAfterFallingTime", &C::_DieAfterFallingTime)
      .field("_CrewGroundSticking", &C::_CrewGroundSticking)
      .field("_RotatingSpeed", &C::_RotatingSpeed)
      .field("_followSmoothingSpeed", &C::_followSmoothingSpeed)
      .field("rotationSpeed", &C::rotationSpeed);
}

}  // namespace game
