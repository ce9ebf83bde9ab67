/*
 * Runs a field gun that the player drives, lays and fires, with a crew whose progress decides
 * which of these is possible. UpdateBehavior reads the anchor key, moves the crew cycle on through
 * SetArtilleryState and then calls PlayerMovement, so each movement step sees the state just
 * reached. In Idle the gun rolls by drive; in Aiming and Reloading it stands and lay turns the
 * carriage. In each state sampleGround then probes below the wheels, and adaptToGround or fall
 * settles the height from what it found. After the frame steps, onLateStep turns and eases the
 * camera, tests for tipping over and for a lost crew, and draws the predicted shell path while
 * aiming.
 */
#include "control/fps_controller_artillery.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "battlefield/artillery_projectile.hpp"
#include "battlefield/ground_normal.hpp"
#include "control/artillery_state_button.hpp"
#include "control/bolt_mechanism.hpp"
#include "control/fps_canvas_update_buttons.hpp"
#include "control/scope_sight.hpp"
#include "control/tps_raycast_camera.hpp"
#include "control/weapon_parts.hpp"
#include "core/game_controller.hpp"
#include "core/level_weather_manager.hpp"
#include "core/mode_manager.hpp"
#include "core/saved_values.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/material.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "sandbox/sandbox_weather_manager.hpp"
#include "units/soldier_ww1_artillery_crew.hpp"
#include "units/soldier_ww1_fps.hpp"

namespace game {

namespace {

using CrewState = GlobalEnums::CrewState;

constexpr float kFarClipHighQuality = 2000;
// Seconds between creation and the tank's LateStart, which onCreate schedules.
constexpr float kLateStartDelay = 0.2f;
constexpr float kUnzoomedFieldOfView = 60;

GameController* hub() { return GameController::_I.get(); }

// Without a hub the game counts as still running, so laying is not held up.
bool gameEnded() {
  const GameController* h = hub();
  return h && h->_GameEnded;
}

// A crew state in which the member is heading for (or standing at) the aim side of the cycle.
bool aimSide(CrewState s) {
  return s == CrewState::Aiming || s == CrewState::Reloading || s == CrewState::MovingToAim ||
         s == CrewState::Firing || s == CrewState::MovingToReload;
}

// The sound plays while `on` holds, and is stopped otherwise.
void keepPlaying(eng::AudioSource* source, bool on) {
  if (!source) return;
  if (on) {
    // Asking first means a loop already running is not started again on each frame that calls
    // this.
    if (!source->isPlaying()) source->play();
  } else if (source->isPlaying()) {
    source->stop();
  }
}

float sign(float x) { return x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f); }

}  // namespace

// --- Creation and first frame ------------------------------------------------------------------------------

void FpsController_Artillery::onCreate() {
  // This step replaces the tank's creation step and does not chain to it, so what the gun needs
  // from that setup, such as the LateStart call, has to be booked here.
  myTransform = &object();
  // With no shot transforms this is a null reference rather than a read of an empty list's front.
  _NearestShootingPart = _ShotTransforms.empty() ? eng::Ref<eng::ParticleSystem>() : _ShotTransforms.front();
  schedule("LateStart", &FpsController_Tank::LateStart, kLateStartDelay);

  // As on the tank, the view is the body's own main camera, never the strategy camera still main now.
  eng::Camera* camera = eng::Camera::mainIn(object());
  mainCamera_ = camera;
  // The longer view distance goes to both the main and the scope camera, so that the scope does
  // not cut off what the main view shows. Either may be missing.
  if (SavedValues::_QualityLevel > 3) {
    if (camera) camera->farClip = kFarClipHighQuality;
    if (const ScopeSight* scope = _ScopeSight.get())
      if (eng::Camera* scopeCam = scope->_ScopeCam.get()) scopeCam->farClip = kFarClipHighQuality;
  }

  GameController* h = hub();
  // The sandbox and the level weather managers are looked up independently; whichever exists hangs
  // its rain on the gun's visual node.
  if (eng::Transform* visual = _Visual ? &_Visual->transform() : nullptr) {
    if (h)
      if (const SandboxController* sandbox = h->SandboxController())
        if (SandboxWeatherManager* weather = sandbox->_SandboxWeatherManager.get())
          weather->AddFpsRainPrefabToTransform(visual);
    if (LevelWeatherManager* weather = eng::findObjectOfType<LevelWeatherManager>())
      weather->AddFpsRainTemplateToTransform(visual);
  }

  if (FpsCanvasUpdateButtons* overlay = h ? h->_FpsCanvasUpdateButtons.get() : nullptr)
    overlay->ActivateCrouchButton(false);

  // The field is overwritten only when a component is found, so a reference set before survives a
  // failed search.
  if (TPSRaycastCamera* pullIn = getComponentInChildren<TPSRaycastCamera>(true)) _TPSRaycastCamera = pullIn;
  if (eng::RigidBody* body = _RB.get()) body->setCenterOfMass(_CenterOfMass);
  takeShotPitchChangers();
}

// The barrel position and the _IsArtillery flag are set before the muzzle test. Without a muzzle
// the step ends early: the gun is not entered in the hub as the active controller and
// trajectoryLine stays null, which the later users of the line test for.
void FpsController_Artillery::onStart() {
  if (const eng::Object* part = recoilingBarrelPart.get()) originalBarrelPosition = part->transform().localPosition();
  _IsArtillery = true;

  if (!_ShootingTransform) {
    eng::log::error("!!! SHOOTING TRANSFORM IS NOT ASSIGNED on FpsController_Artillery. Trajectory line cannot be drawn.");
    return;
  }
  if (_SetsActualFpsInstance)
    if (GameController* h = hub()) h->_ActualFpsInstance = this;

  eng::Object* holder = runtime().createObject("TrajectoryLine", &object());
  auto* line = holder->addComponent<eng::LineRenderer>();
  line->setSharedMaterial(std::make_shared<eng::Material>(kTrajectoryShader));
  line->startColor = {0, 1, 0, 1};
  // Toward its far end the line fades to a tenth of its opacity while it widens from 0.23 to 0.7.
  line->endColor = {0, 1, 0, 0.1f};
  line->startWidth = 0.23f;
  line->endWidth = 0.7f;
  line->castShadows = false;
  line->receiveShadows = false;
  // Hidden from the start; onLateStep switches it on while the state is Aiming.
  line->setEnabled(false);
  trajectoryLine = line;
}

// --- Crew and states ---------------------------------------------------------------------------------------

void FpsController_Artillery::SetArtillerymen(const std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>>& crew) {
  // The list is rebuilt without null entries. The argument must not be crewMembers itself, since
  // this clear would empty it before it is read.
  crewMembers.clear();
  for (const eng::Ref<SoldierWW1_ArtilleryCrew>& member : crew)
    if (member) crewMembers.push_back(member);
  for (const eng::Ref<SoldierWW1_ArtilleryCrew>& member : crewMembers) member->SetFpsController(this);

  // Both are read as handed over: the first one's state change sets the whole crew going.
  const auto startOf = [](const SoldierWW1_ArtilleryCrew& member) {
    // A member anywhere on the aim side starts the gun toward aiming, any other toward idle, so a
    // crew handed over in mid-cycle goes through a moving state first.
    return aimSide(member.crewState()) ? CrewState::MovingToAim : CrewState::MovingToIdle;
  };
  // Taken from the argument and not from crewMembers: there a null first entry has been dropped,
  // and the second member would be read as the first.
  const SoldierWW1_ArtilleryCrew* first = crew.empty() ? nullptr : crew[0].get();
  const SoldierWW1_ArtilleryCrew* second = crew.size() > 1 ? crew[1].get() : nullptr;
  const CrewState secondStart = second ? startOf(*second) : CrewState::Idle;
  if (first) SetArtilleryState(startOf(*first));
  // The second member has the last word. If the first stands idle and the second is aiming, the
  // gun is set to MovingToIdle and then to MovingToAim. Where both agree, this call finds the
  // state already set and does nothing.
  if (second) SetArtilleryState(secondStart);
}

// Enters a state and gives the crew its orders. Asking for the current state does nothing, so
// neither the timer nor the orders are repeated. The loop exists for Firing, which names Reloading
// as its successor and goes round once more; a caller asking for Firing therefore gets back with
// the gun already reloading.
void FpsController_Artillery::SetArtilleryState(CrewState newState) {
  // The crew list is being walked while these calls run, so SetCrewState must not add or remove
  // members on the way.
  const auto all = [this](CrewState s) {
    for (const eng::Ref<SoldierWW1_ArtilleryCrew>& member : crewMembers)
      if (SoldierWW1_ArtilleryCrew* m = member.get()) m->SetCrewState(s);
  };
  while (newState != artilleryState) {
    // Stored before the crew is told, so a member that looks at the gun while taking its order
    // sees the new state.
    artilleryState = newState;
    for (const eng::Ref<SoldierWW1_ArtilleryCrew>& member : crewMembers)
      if (SoldierWW1_ArtilleryCrew* m = member.get()) m->SetFpsController(this);
    switch (newState) {
      case CrewState::Idle: all(CrewState::MovingFPS); break;
      case CrewState::MovingToAim: all(CrewState::MovingToAim); break;
      case CrewState::Aiming:
        shootTimer = 0;
        all(CrewState::MovingToAim);  // members at their aim posts arrive again at once
        break;
      case CrewState::Firing:
        // The reload follows whether or not Shoot could make a shell.
        Shoot();
        newState = CrewState::Reloading;
        break;
      case CrewState::Reloading:
        shootTimer = 0;
        // Only the front member walks to reload; the others get no new order.
        if (!crewMembers.empty())
          if (SoldierWW1_ArtilleryCrew* loader = crewMembers.front().get()) loader->SetCrewState(CrewState::MovingToReload);
        break;
      case CrewState::MovingToIdle: all(CrewState::MovingToRotate); break;
      default: break;
    }
  }
}

// Reloading and Aiming lead back to idle, and Idle leads to aiming. In the moving states a press
// is ignored, so the crew finishes its walk before the gun can be turned round again.
void FpsController_Artillery::ToggleAimingMode() {
  if (artilleryState == CrewState::Reloading || artilleryState == CrewState::Aiming)
    SetArtilleryState(CrewState::MovingToIdle);
  else if (artilleryState == CrewState::Idle)
    SetArtilleryState(CrewState::MovingToAim);
}

void FpsController_Artillery::UnregisterCrewMember(SoldierWW1_ArtilleryCrew* crewMember) {
  const eng::Ref<SoldierWW1_ArtilleryCrew> leaving = crewMember;
  // A member not in the list is ignored. Once the front one has left, the next takes its place and
  // becomes the one sent to reload.
  const auto it = std::find(crewMembers.begin(), crewMembers.end(), leaving);
  if (it != crewMembers.end()) crewMembers.erase(it);
}

// References that read as null are passed over and an empty crew gives true, so a missing member
// cannot hold the gun in a moving state.
bool FpsController_Artillery::AreAllCrewMembersInPosition() const {
  for (const eng::Ref<SoldierWW1_ArtilleryCrew>& member : crewMembers)
    if (const SoldierWW1_ArtilleryCrew* m = member.get(); m && !m->IsInPosition) return false;
  return true;
}

bool FpsController_Artillery::AreAllCrewMembersInState(CrewState state) const {
  for (const eng::Ref<SoldierWW1_ArtilleryCrew>& member : crewMembers)
    if (const SoldierWW1_ArtilleryCrew* m = member.get(); m && m->crewState() != state) return false;
  return true;
}

// Takes vertical before horizontal, the reverse of PlayerMovement. It remembers for a while in
// which direction the crew was blocked, and raises the block flags only for input in that
// direction.
void FpsController_Artillery::ReportArtileryCrewBlocked(float vertical, float horizontal) {
  bool reported = false;
  for (const eng::Ref<SoldierWW1_ArtilleryCrew>& member : crewMembers)
    if (SoldierWW1_ArtilleryCrew* m = member.get()) {
      // The members' flags are cleared as they are read, so one report counts once.
      reported = reported || m->_IsBlocked;
      m->_IsBlocked = false;
    }
  if (reported) {
    _blockMemoryTimer = kBlockMemory;
    // A direction is latched only while none is held, and at most one per call. With vertical 1
    // and horizontal -1, the first report sets blockedMoveDir to 1 and the next sets blockedRotDir
    // to -1.
    if (std::abs(vertical) > kSoundInput && blockedMoveDir == 0)
      blockedMoveDir = static_cast<int>(sign(vertical));
    else if (std::abs(horizontal) > kSoundInput && blockedRotDir == 0)
      blockedRotDir = static_cast<int>(sign(horizontal));
  } else {
    // Counts down by the physics step, so the memory lasts its stated time only when this is
    // called once per physics step.
    _blockMemoryTimer -= eng::Time::fixedDeltaTime();
    if (_blockMemoryTimer <= 0) {
      blockedMoveDir = blockedRotDir = 0;
      isBlocked = rotationBlocked = false;
      return;
    }
  }
  // Input has to exceed the threshold and point the latched way. With blockedMoveDir at 1, a
  // vertical of 0.5 raises the flag while -0.5 does not, which leaves the way back open.
  if (std::abs(vertical) > kSoundInput && blockedMoveDir != 0 && static_cast<int>(sign(vertical)) == blockedMoveDir)
    isBlocked = true;
  if (std::abs(horizontal) > kSoundInput && blockedRotDir != 0 && static_cast<int>(sign(horizontal)) == blockedRotDir)
    rotationBlocked = true;
}

// --- Per frame -----------------------------------------------------------------------------------------------

void FpsController_Artillery::UpdateBehavior() {
  // Named explicitly, because a virtual call would come straight back here.
  FpsController_Tank::UpdateBehavior();

  // The key is handled before the switch, so an Idle gun enters MovingToAim and has its crew's
  // positions checked within the same frame.
  if (eng::Input::get().keyDown(anchorKey)) {
    ToggleAimingMode();
    refreshStateButton();
  }

  switch (artilleryState) {
    case CrewState::MovingToAim:
      if (AreAllCrewMembersInPosition()) SetArtilleryState(CrewState::Aiming);
      break;
    case CrewState::Reloading:
      shootTimer += eng::Time::deltaTime();
      // Back in Aiming, the gun accepts the next shot.
      if (shootTimer >= reloadDuration) SetArtilleryState(CrewState::Aiming);
      break;
    case CrewState::MovingToIdle:
      if (AreAllCrewMembersInPosition()) SetArtilleryState(CrewState::Idle);
      break;
    default: break;
  }

  const eng::Vec2 move = MovementInput();
  PlayerMovement(move.x, move.y);
}

// Any missing link between the hub and the button ends this quietly, as the overlay need not
// exist.
void FpsController_Artillery::refreshStateButton() const {
  const GameController* h = hub();
  const FpsCanvasUpdateButtons* overlay = h ? h->_FpsCanvasUpdateButtons.get() : nullptr;
  const eng::Object* holder = overlay ? overlay->_ArtilleryStateButton.get() : nullptr;
  if (ArtilleryStateButton* button = holder ? holder->getComponent<ArtilleryStateButton>() : nullptr)
    button->UpdateActualStateIcon();
}

// Accepts a shot in Aiming alone. The state call fires and leaves the gun in Reloading, so a held
// or repeated button gets nothing until the reload time has passed.
void FpsController_Artillery::PlayerFiring() {
  if (artilleryState == CrewState::Aiming) SetArtilleryState(CrewState::Firing);
}

// Called from SetArtilleryState on entering Firing. A missing template or muzzle ends it before
// the shot is counted and before any flash, sound or recoil.
void FpsController_Artillery::Shoot() {
  const ArtilleryProjectile* shellTemplate = artilleryProjectileTemplate.get();
  if (!shellTemplate) {
    eng::log::error("Artillery projectile prefab is not set on FpsController_Artillery!");
    return;
  }
  const eng::Object* muzzle = _ShootingTransform.get();
  if (!muzzle) return;  // the first frame has said so already
  const eng::Transform& m = muzzle->transform();
  ArtilleryProjectile* shell = eng::instantiate(*shellTemplate, m.position(), m.rotation());
  ++SavedValues::_FpsShotsFired;
  if (shell) {
    // DrawTrajectory starts from the same product of muzzle direction and muzzleVelocity; change
    // both together, or the line no longer shows the shell's launch.
    shell->Initialize(m.forward() * muzzleVelocity, &object());
    shell->_IsOwnedByFpsPlayer = true;
  }
  if (eng::ParticleSystem* flash = shotParticle.get()) flash->play();
  if (eng::AudioSource* sound = shotSoundAudioSource.get()) sound->play();
  if (BoltMechanism* spring = _BarrelBoltMechanism.get()) spring->TriggerSpring();
}

// --- Movement ------------------------------------------------------------------------------------------------

bool FpsController_Artillery::ownHierarchy(const eng::RaycastHit& hit) const {
  // The collider's node is preferred, with the hit's own node as the fallback. A hit that has
  // neither counts as foreign.
  const eng::Object* node = hit.collider ? &hit.collider->object() : hit.node;
  return node && node->transform().isChildOf(transform());
}

// Looks a short way ahead for walls and raises the block flags. It never clears them;
// PlayerMovement does that at the start of its step.
void FpsController_Artillery::probeObstacles(float h, float v) {
  eng::PhysicsWorld& physics = eng::PhysicsWorld::of(runtime());
  const eng::Transform& gun = transform();
  const auto wall = [this](const std::optional<eng::RaycastHit>& hit) {
    // The surface's angle from straight up decides: flat ground gives 0 and an upright wall 90
    // degrees, so slopes up to the limit can be driven on.
    return hit && !ownHierarchy(*hit) && eng::math::angle(hit->normal, eng::math::kUp) > kObstacleSteeperThan;
  };
  // A v of 0, as in turning on the spot, counts as backward here.
  const eng::Vec3 along = v > 0 ? gun.forward() : -gun.forward();
  for (const eng::Ref<eng::Object>& point : _backwardCollisionPoints) {
    const eng::Object* p = point.get();
    if (!p) continue;
    // A hit at one of these points stops the rolling but leaves turning free, while a hit on a box
    // below stops both.
    if (wall(physics.sphereCast(p->transform().position(), _backwardSphereRadius, along, kProbeLength, obstacleMask))) {
      isBlocked = true;
      break;
    }
  }
  for (const eng::Ref<eng::Object>& box : _collisionBoxes) {
    const eng::Object* b = box.get();
    if (!b) continue;
    const eng::Transform& t = b->transform();
    eng::Vec3 direction;
    // While turning, each box probes along its own axis, so its node must face the way it swings
    // when h is positive. Otherwise the boxes look along the gun's travel.
    if (std::abs(h) > kProbeInput)
      direction = h > 0 ? t.forward() : -t.forward();
    else
      direction = v > 0 ? gun.forward() : -gun.forward();
    // The cast wants half extents, so a box node scaled to 2 units reaches 1 unit each way from
    // its centre.
    if (wall(physics.boxCast(t.position(), t.lossyScale() * 0.5f, direction, t.rotation(), kProbeLength, obstacleMask))) {
      isBlocked = true;
      rotationBlocked = true;
      break;
    }
  }
}

// Works out one driving step. The turn is applied to the gun at once, while the travel is handed
// back in `move` for PlayerMovement, which may still drop it. `left` and `right` serve only to
// spin the wheels.
void FpsController_Artillery::drive(float h, float v, float dt, float& left, float& right, eng::Vec3& move) {
  _lastHorizontalAimInput = 0;
  _LastVertical = v;
  if (eng::AudioSource* engine = _EngineAudioSource.get()) engine->pitch = std::abs(0.03f * v) + 1;

  // The tank's wheel mix: the slower side of a turn runs at least twice as fast, and not below a crawl.
  left = right = 0;
  if (h != 0 || v != 0) {
    _Move = true;
    float hn = h, vn = v;
    const float squared = h * h + v * v;
    if (squared > 1) {
      // Only input longer than 1 is shortened, so a light push keeps its strength.
      const float length = std::sqrt(squared);
      hn /= length;
      vn /= length;
    }
    // The turning share shrinks as forward input grows. With h 0.5 and v 0.4 it is 0.5 x 0.6 =
    // 0.3, giving left 0.7 and right 0.1; the right side is then raised to 0.2.
    const float t = hn * (1 - std::abs(vn));
    left = vn + t;
    right = vn - t;
    const auto raised = [](float slow, float fast) {
      // The faster side caps the result, so raising the slower one can at most make them equal;
      // the slower side keeps its direction.
      const float magnitude = std::min(std::abs(fast), std::max(2 * std::abs(slow), 0.15f));
      return slow < 0 ? -magnitude : magnitude;
    };
    if (std::abs(left) < std::abs(right))
      left = raised(left, right);
    else if (std::abs(right) < std::abs(left))
      right = raised(right, left);
  }

  // Has to run before the targets below, which read the flags it raises.
  if (std::abs(h) > kProbeInput || std::abs(v) > kProbeInput) probeObstacles(h, v);

  const float turnTarget = rotationBlocked ? 0 : rotationSpeed * kTurnRateShare * h;
  // Slowing down and speeding up have their own rates, chosen by comparing magnitudes without
  // regard to direction.
  const float turnRate =
      std::abs(_currentRotationSpeed) > std::abs(turnTarget) ? _rotationDeceleration : _rotationAcceleration;
  _currentRotationSpeed = eng::math::moveTowards(_currentRotationSpeed, turnTarget, turnRate * dt);
  transform().rotate(eng::math::kUp, _currentRotationSpeed * dt);

  const float speedTarget = isBlocked ? 0 : kRollingSpeedShare * v;
  float rate = _movementAcceleration;
  // The comparison includes equality so that a blocked gun, whose target is 0, takes the emergency
  // rate at whatever speed it has.
  if (std::abs(_currentMoveSpeed) >= std::abs(speedTarget))
    rate = isBlocked ? _emergencyBrakeDeceleration : _movementDeceleration;
  _currentMoveSpeed = eng::math::moveTowards(_currentMoveSpeed, speedTarget, rate * dt);
  // A distance for this frame, not a speed, along the forward direction after the turn above.
  move = transform().forward() * (_currentMoveSpeed * dt);
}

// Aims the standing gun: h traverses the carriage and v elevates the barrel. The traverse also
// works during Reloading, the elevation in Aiming alone.
void FpsController_Artillery::lay(float h, float v, float dt) {
  _lastHorizontalAimInput = h;
  keepPlaying(horizontalRotationAudioSource.get(), std::abs(h) > kSoundInput);
  if (eng::Object* carriage = _TankTurret.get()) {
    eng::Transform& c = carriage->transform();
    // The limits lie on both sides of zero, so the angle is normalised before the step is added
    // and the sum clamped.
    const float yaw = std::clamp(NormalizeAngle(c.localEulerAngles().y) + dt * _TankTurretSpeed * kTraverseRateShare * h,
                                 -kTraverseLimit, kTraverseLimit);
    c.setLocalEulerAngles({0, yaw, 0});
  }
  if (artilleryState != CrewState::Aiming) return;
  keepPlaying(verticalRotationAudioSource.get(), std::abs(v) > kSoundInput);
  if (eng::Object* barrel = _TankTurretCannon.get()) {
    eng::Transform& b = barrel->transform();
    const float pitch =
        std::clamp(NormalizeAngle(b.localEulerAngles().x) + dt * _TankTurretCannonSpeed * kElevationRateFactor * v,
                   _ArtilleryVerticalMinAngle, _ArtilleryVerticalMaxAngle);
    b.setLocalEulerAngles({pitch, 0, 0});
  }
}

// Probes the ground below the four points, fills one contact for each, and returns whether ground
// too high to climb lies on the side being driven toward.
bool FpsController_Artillery::sampleGround(float v, std::array<GroundContact, 4>& contacts) const {
  eng::PhysicsWorld& physics = eng::PhysicsWorld::of(runtime());
  const eng::Transform& gun = transform();
  const float rootY = gun.position().y;
  const eng::RigidBody* body = _RB.get();
  // A body already handed to physics must come within 1.5 units of the ground before it has
  // contact again; a kinematic one looks 10 units down.
  const float reach = (!body || body->isKinematic()) ? 10.0f : 1.5f;
  bool climbBlocked = false;
  for (size_t i = 0; i < contacts.size(); ++i) {
    GroundContact& c = contacts[i];
    c = GroundContact{};
    const eng::Object* point = i < groundRaycastPoints.size() ? groundRaycastPoints[i].get() : nullptr;
    // A missing point leaves its contact invalid. In Idle that alone sends PlayerMovement to fall,
    // so driving on the ground needs all four points.
    if (!point) continue;
    c.present = true;
    const eng::Vec3 at = point->transform().position();
    // Until ground is found the point's own place stands in, so the plane fit still has a corner
    // here.
    c.hit = at;
    std::optional<eng::RaycastHit> hit;
    // The cast starts 1 unit above the point and is 1 unit longer to match, so ground slightly
    // above the point is still met.
    if (artilleryState == CrewState::Idle)
      hit = physics.sphereCast(at + eng::Vec3{0, 1, 0}, kDrivingProbeRadius, -eng::math::kUp, reach + 1, groundLayer);
    else
      hit = physics.raycast(at + eng::Vec3{0, kLayingRayLift, 0}, -eng::math::kUp, kLayingRayLength, groundLayer);
    if (!hit) continue;
    c.found = true;
    c.hit = hit->point;
    // The height the gun's root would have with this point resting on the hit. With the root at 5,
    // the point at 4.5 and the ground at 4.8, it is 5.3.
    c.rootHeight = rootY - at.y + hit->point.y;
    // Comes down to the ground's rise above the point: 0.3 in a case such as root 5 and contact
    // height 5.3. Beyond maxClimbHeight the contact stays found but is not valid.
    if (c.rootHeight > rootY + maxClimbHeight) {
      // Only a point on the leading side blocks, so the gun can back away from a step it has met.
      const float ahead = gun.inverseTransformPoint(at).z;
      if ((v > kProbeInput && ahead > 0) || (v < -kProbeInput && ahead < 0)) climbBlocked = true;
      continue;
    }
    c.valid = true;
  }
  return climbBlocked;
}

// Turns the gun part of the way from its present up direction to the normal, keeping its heading.
// At a dt of 0.02 and a groundAdaptationSpeed of 5, a step covers a tenth of the tilt.
void FpsController_Artillery::tiltToward(const eng::Vec3& normal, float dt) {
  eng::Transform& gun = transform();
  const eng::Quat rotation = gun.rotation();
  gun.setRotation(eng::math::slerp(rotation, eng::math::fromToRotation(gun.up(), normal) * rotation,
                                   dt * groundAdaptationSpeed));
}

// Settles the gun on its contacts: tilts it toward their plane and returns the root height for
// this frame, which the caller applies.
float FpsController_Artillery::adaptToGround(std::array<GroundContact, 4>& contacts, const eng::Vec3& planned,
                                             float dt) {
  // Takes the body back from physics after a fall. The speeds are cleared so that nothing of the
  // fall is left over.
  if (eng::RigidBody* body = _RB.get(); body && !body->isKinematic()) {
    body->setKinematic(true);
    body->setVelocity({0, 0, 0});
    body->setAngularVelocity({0, 0, 0});
  }
  _verticalVelocity = 0;

  std::array<eng::Vec3, 4> p{};
  for (size_t i = 0; i < p.size(); ++i) p[i] = contacts[i].present ? contacts[i].hit : transform().position();
  if (artilleryState != CrewState::Idle) {
    // A contact far off the plane of the other three (a post, a crater's rim) would tip the gun toward it.
    float worst = 0;
    // An index past the end stands for no outlier.
    size_t outlier = p.size();
    for (size_t i = 0; i < p.size(); ++i) {
      // Each corner is measured against the other three: for i = 3 these are 0, 1 and 2.
      const eng::Vec3& a = p[(i + 1) % 4];
      const eng::Vec3& b = p[(i + 2) % 4];
      const eng::Vec3& c = p[(i + 3) % 4];
      const float d = ground_normal::distanceFromPlane(p[i], a, b, c);
      if (d > worst) {
        worst = d;
        outlier = i;
      }
    }
    if (worst > kOutlierBeyond && outlier < p.size()) {
      const eng::Object* point = groundRaycastPoints[outlier].get();
      // The corner goes back to where the gun already holds it, so the odd ground reading no
      // longer pulls on the tilt.
      if (point) p[outlier] = point->transform().position();
    }
  }

  // The height comes from every contact found, above the climb limit or not: laying, the gun lies on what
  // is under it.
  bool anyContact = false;
  float highest = 0;
  for (const GroundContact& c : contacts)
    if (c.found) {
      // The highest contact wins, so that no point is set below its ground: of 5.1 and 5.3 the
      // root takes 5.3.
      highest = anyContact ? std::max(highest, c.rootHeight) : c.rootHeight;
      anyContact = true;
    }

  const float y = transform().position().y;
  // The roof test comes last in the condition because it casts a ray through all layers at each
  // point; the cheap comparisons rule it out first.
  if (anyContact && artilleryState != CrewState::Idle && !skipAdjustment &&
      highest + heightOffset > y + kRoofCheckAbove && IsUnderRoof())
    skipAdjustment = true;  // ground high above under a roof is the roof: stay as placed, for good

  if (skipAdjustment || !anyContact) return planned.y;
  // When no normal can be had from the corners the tilt stays as it is, and the height still
  // follows.
  if (const std::optional<eng::Vec3> n = ground_normal::of(p)) tiltToward(*n, dt);
  // Eases toward the target height: from 5 to 5.4 with a share of 0.1 gives 5.04. The clamp keeps
  // a long frame from overshooting.
  return y + (highest + heightOffset - y) * std::clamp(dt * groundAdaptationSpeed, 0.0f, 1.0f);
}

// Handles an Idle gun with at least one invalid contact. Returns true when the rigid body moves
// the gun, in which case the caller must not set the position; otherwise it has worked out `y`
// itself and returns false.
bool FpsController_Artillery::fall(float h, float v, const eng::Vec3& move, bool anyValid, float dt, float& y) {
  if (eng::RigidBody* body = _RB.get()) {
    if (body->isKinematic()) {
      body->setKinematic(false);
      // The frame's travel becomes a velocity, so the gun goes over an edge at the speed it was
      // rolling. A dt of zero would make the division meaningless.
      if (dt > 0) body->setVelocity(move / dt);
    }
    // With no valid contact there is nothing to push against, so input has no effect in the air.
    if (!anyValid) return true;
    const eng::Transform& gun = transform();
    if (std::abs(v) > kFallInput)
      body->addForceAtPosition(gun.forward() * (v * kFallPush), gun.transformPoint({0, 0.3f, -1.3f}),
                               eng::ForceMode::VelocityChange);
    if (std::abs(h) > kFallInput) body->addTorque(gun.up() * (h * kFallTurn), eng::ForceMode::VelocityChange);
    return true;
  }

  eng::PhysicsWorld& physics = eng::PhysicsWorld::of(runtime());
  // Without a rigid body the fall is integrated here. Under a gravity of -9.81 and a dt of 0.02,
  // the first frame reaches -0.196 and drops the gun by about 0.004.
  _verticalVelocity += physics.gravity().y * dt;
  const std::optional<eng::RaycastHit> hit =
      physics.raycast(transform().position() + eng::Vec3{0, 1, 0}, -eng::math::kUp, kFallRayLength, groundLayer);
  y += _verticalVelocity * dt;
  // Going below the ground counts as landing: the fall speed is cleared and the gun is put at its
  // resting height.
  if (hit && y < hit->point.y + heightOffset) {
    _verticalVelocity = 0;
    tiltToward(hit->normal, dt);
    y = hit->point.y + heightOffset;
  }
  return false;
}

// One movement step: clear the flags, drive or lay, probe the ground, then settle or fall. In the
// moving states the gun is neither driven nor laid, but it still settles.
void FpsController_Artillery::PlayerMovement(float h, float v) {
  isBlocked = rotationBlocked = false;
  // The crew's block is used up here, so it has to be raised again to hold for another step.
  if (crewBlocked) {
    isBlocked = rotationBlocked = true;
    crewBlocked = false;
  }
  _Move = false;
  eng::Vec3 move{0, 0, 0};
  float left = 0, right = 0;
  const float dt = eng::Time::deltaTime();

  const bool laying = artilleryState == CrewState::Reloading || artilleryState == CrewState::Aiming;
  // The laying sounds loop: one left running when laying ends (a shot, the anchor released) would go on
  // for ever.
  if (!laying) keepPlaying(horizontalRotationAudioSource.get(), false);
  if (artilleryState != CrewState::Aiming) keepPlaying(verticalRotationAudioSource.get(), false);
  if (artilleryState == CrewState::Idle) {
    drive(h, v, dt, left, right, move);
  } else if (laying) {
    // After the end of the game the whole step stops here, the ground settling included.
    if (gameEnded()) return;
    lay(h, v, dt);
  }

  std::array<GroundContact, 4> contacts;
  const bool climbBlocked = sampleGround(v, contacts);
  const eng::Vec3 present = transform().position();
  // Drops the travel but not the turn, which drive has already applied.
  const eng::Vec3 planned = climbBlocked ? present : present + move;

  bool allValid = true, anyValid = false;
  for (const GroundContact& c : contacts) {
    allValid = allValid && c.valid;
    anyValid = anyValid || c.valid;
  }

  float y = planned.y;
  // One invalid contact is enough to leave the ground handling while driving. In the other states
  // the gun settles on whatever was found.
  if (artilleryState == CrewState::Idle && !allValid) {
    // Physics owns the position from here on; setting it below would work against the fall.
    if (fall(h, v, move, anyValid, dt, y)) return;
  } else {
    y = adaptToGround(contacts, planned, dt);
  }

  transform().setPosition({planned.x, y, planned.z});
  // Follows the input and not the actual speed, so it stops as soon as the input is let go, while
  // the gun may still be slowing down.
  keepPlaying(wheelMovementAudioSource.get(),
              (std::abs(v) > kSoundInput || std::abs(h) > kSoundInput) && !isBlocked && !climbBlocked);
  // _Move is raised in drive alone, so wheels turn only for driving input and stand still against
  // an obstacle.
  if (_Move && !isBlocked) {
    for (const eng::Ref<eng::Object>& wheel : _Wheels_L)
      if (eng::Object* w = wheel.get()) w->transform().rotate(eng::math::kRight, left * _WheelSpeedMultiplier * dt);
    for (const eng::Ref<eng::Object>& wheel : _Wheels_R)
      if (eng::Object* w = wheel.get()) w->transform().rotate(eng::math::kRight, right * _WheelSpeedMultiplier * dt);
  }
}

// Counts the solid layers that are not the gun's own along the ray at each point. Bare ground
// gives 1; ground with a roof over it gives 2, and one such point is enough.
bool FpsController_Artillery::IsUnderRoof() const {
  eng::PhysicsWorld& physics = eng::PhysicsWorld::of(runtime());
  for (const eng::Ref<eng::Object>& point : groundRaycastPoints) {
    const eng::Object* p = point.get();
    if (!p) continue;
    int layers = 0;
    for (const eng::RaycastHit& hit : physics.raycastAll(p->transform().position() + eng::Vec3{0, kLayingRayLift, 0},
                                                         -eng::math::kUp, kLayingRayLength, groundLayer))
      if (!ownHierarchy(hit) && !(hit.collider && hit.collider->isTrigger())) ++layers;
    if (layers > 1) return true;
  }
  return false;
}

// --- Look ------------------------------------------------------------------------------------------------------

void FpsController_Artillery::PlayerRotation(float horizontal, float vertical) {
  // Looking turns the camera rig and leaves the gun alone, which is steered by movement input.
  // Positive vertical input lowers the pitch angle, and the roll is held at zero.
  eng::Object* rig = cameraTransform.get();
  if (!rig) return;
  eng::Transform& r = rig->transform();
  const eng::Vec3 angles = r.localEulerAngles();
  const float pitch = std::clamp(NormalizeAngle(angles.x) - kLookPitchRate * vertical, kLookMinPitch, kLookMaxPitch);
  r.setLocalEulerAngles({pitch, angles.y + kLookYawRate * horizontal, 0});
}

// --- After all frame steps ------------------------------------------------------------------------------------

void FpsController_Artillery::onLateStep() {
  const float dt = eng::Time::deltaTime();
  eng::Camera* camera = MainCamera();
  // Looking slows with the zoom: a field of view of 30 against 60 halves the turn for the same
  // touch.
  const float zoom = camera ? camera->fieldOfView / kUnzoomedFieldOfView : 1.0f;
  const eng::Vec2 look = eng::Input::get().virtualAxis("Touchpad") * (SavedValues::_LookSensitivity * zoom);
  PlayerRotation(look.x, look.y);

  _CheckMaximalRotationTimer += dt;
  if (_CheckMaximalRotationTimer >= kTipOverCheckPeriod) {
    _CheckMaximalRotationTimer = 0;
    const eng::Vec3 angles = transform().eulerAngles();
    // A lean past the limit, forward, back or to either side, kills the crew and the gun's own
    // unit.
    if (_IsAlive && (std::abs(NormalizeAngle(angles.x)) > kTipOverBeyond ||
                     std::abs(NormalizeAngle(angles.z)) > kTipOverBeyond)) {
      // Dying, each member leaves the list.
      const std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>> crew = crewMembers;
      for (const eng::Ref<SoldierWW1_ArtilleryCrew>& member : crew)
        if (SoldierWW1_ArtilleryCrew* m = member.get()) m->Die(GlobalEnums::TypeOfDamage::Normal);
      // Keeps the deaths from being repeated at the next check, and keeps the hand-back below from
      // running for a gun lost this way.
      _IsAlive = false;
      if (SoldierWW1_FPS* body = getComponent<SoldierWW1_FPS>()) body->Die(GlobalEnums::TypeOfDamage::Normal);
    }
  }

  if (_IsAlive && crewMembers.empty()) {
    // The hand-back acts on the body the player is playing: only that body's gun asks for it.
    GameController* h = hub();
    ModeManager* modes = h ? h->ModeManager() : nullptr;
    const SoldierWW1_FPS* playing = modes ? modes->PlayingFpsCharacter() : nullptr;
    if (playing && playing->_FpsController.get() == this) {
      modes->LeaveFpsMode();
      modes->ChangeToRts();
      // The player has left the gun, so the camera and line work below is skipped for this frame.
      return;
    }
  }

  // Letting the drive input come back near zero allows the next rev.
  if (_LastVertical > -kRevRearm && _LastVertical < kRevRearm) _CanRev = true;

  // Zoom holds through the shot and the reload, so the view does not jump out between rounds. Any
  // other state ends it.
  const bool zoomAllowed = artilleryState == CrewState::MovingToReload || artilleryState == CrewState::Reloading ||
                           artilleryState == CrewState::Aiming || artilleryState == CrewState::Firing;
  if (!zoomAllowed) SetAiming(false);

  if (eng::Object* rig = cameraTransform.get(); rig && _Visual) {
    eng::Transform& r = rig->transform();
    const eng::Transform& gun = transform();
    eng::Vec3 target = _Visual->transform().position() + _CameraTransformOffset;
    // The rig covers 3 x dt of the remaining way, or 2 x dt while aiming: at 0.02 that is 6 or 4
    // percent per frame. The clamp keeps a long frame from going past the target.
    float share = eng::math::clamp01(3 * dt);
    if (_IsAiming) {
      eng::Vec3 flatForward = gun.forward();
      // Flattened so that the camera's distance behind the gun does not turn into height when the
      // gun stands on a slope.
      flatForward.y = 0;
      target += -flatForward * _AimingCameraOffset.z + gun.right() * _AimingCameraOffset.x +
                eng::math::kUp * _AimingCameraOffset.y;
      share = eng::math::clamp01(2 * dt);
    }
    r.setPosition(r.position() + (target - r.position()) * share);
    const eng::Vec3 angles = r.eulerAngles();
    // World roll is cleared, so the horizon stays level while the gun leans.
    r.setEulerAngles({angles.x, angles.y, 0});
  }

  eng::Camera* weaponCamera = _WeaponCamera.get();
  if (camera && weaponCamera) {
    // Both cameras ease to the same target, so the weapon view and the world view zoom together.
    const float target = _IsAiming ? _ZoomedFieldOfView : kUnzoomedFieldOfView;
    const float share = eng::math::clamp01(2 * dt);
    camera->fieldOfView += (target - camera->fieldOfView) * share;
    weaponCamera->fieldOfView += (target - weaponCamera->fieldOfView) * share;
  }

  if (eng::LineRenderer* line = trajectoryLine.get()) {
    line->setEnabled(artilleryState == CrewState::Aiming);
    if (artilleryState == CrewState::Aiming) DrawTrajectory();
  }
}

// Builds the predicted path from the muzzle in straight pieces until it hits something, drops
// below the floor height or reaches the point limit.
void FpsController_Artillery::DrawTrajectory() {
  const eng::Object* muzzle = _ShootingTransform.get();
  eng::LineRenderer* line = trajectoryLine.get();
  if (!muzzle) return;
  eng::PhysicsWorld& physics = eng::PhysicsWorld::of(runtime());
  const eng::Vec3 s = muzzle->transform().position();
  const eng::Vec3 u = muzzle->transform().forward() * muzzleVelocity;
  const eng::Vec3 g = physics.gravity();
  std::vector<eng::Vec3> points{s};
  eng::Vec3 previous = s;
  for (int i = 1; i <= kTrajectoryMaxPoints; ++i) {
    const float t = static_cast<float>(i) * trajectoryTimeStep;
    // Each point is computed from the start and not from the one before, so errors do not add up.
    // A level shot at 100 units per second under a gravity of 9.81 is, after 0.1 s, 10 units out
    // and about 0.05 down.
    const eng::Vec3 p = s + u * t + g * (0.5f * t * t);
    // Testing the piece between two points finds obstacles thinner than one time step; the line
    // then ends at the hit itself.
    if (const std::optional<eng::RaycastHit> hit = physics.linecast(previous, p)) {
      points.push_back(hit->point);
      break;
    }
    points.push_back(p);
    if (p.y < kTrajectoryFloor) break;
    previous = p;
  }
  if (line) line->setPositions(std::move(points));
}

void FpsController_Artillery::describe(eng::Binder<FpsController_Artillery>& b) {
  using F = FpsController_Artillery;
  // The strings are the names these members are bound under. A member can be renamed in code, but
  // changing its string breaks whatever refers to it by that name.
  b.base<FpsController_Tank>()
      .field("crewMembers", &F::crewMembers)
      .field("crewPositions", &F::crewPositions)
      .field("artilleryProjectileTemplate", &F::artilleryProjectileTemplate)
      .field("muzzleVelocity", &F::muzzleVelocity)
      .field("shotParticle", &F::shotParticle)
      .field("shotSoundAudioSource", &F::shotSoundAudioSource)
      .field("reloadDuration", &F::reloadDuration)
      .field("shootTimer", &F::shootTimer)
      .field("recoilingBarrelPart", &F::recoilingBarrelPart)
      .field("recoilDistance", &F::recoilDistance)
      .field("recoilSpeed", &F::recoilSpeed)
      .field("returnSpeed", &F::returnSpeed)
      .field("trajectoryTimeStep", &F::trajectoryTimeStep)
      .field("wheelMovementAudioSource", &F::wheelMovementAudioSource)
      .field("horizontalRotationAudioSource", &F::horizontalRotationAudioSource)
      .field("verticalRotationAudioSource", &F::verticalRotationAudioSource)
      .field("groundRaycastPoints", &F::groundRaycastPoints)
      .field("groundLayer", &F::groundLayer)
      .field("obstacleMask", &F::obstacleMask)
      .field("groundCheckDistance", &F::groundCheckDistance)
      .field("groundAdaptationSpeed", &F::groundAdaptationSpeed)
      .field("heightOffset", &F::heightOffset)
      .field("maxClimbHeight", &F::maxClimbHeight)
      .field("artilleryState", &F::artilleryState)
      .field("_BarrelBoltMechanism", &F::_BarrelBoltMechanism)
      .field("_collisionBoxes", &F::_collisionBoxes)
      .field("_movementAcceleration", &F::_movementAcceleration)
      .field("_movementDeceleration", &F::_movementDeceleration)
      .field("_emergencyBrakeDeceleration", &F::_emergencyBrakeDeceleration)
      .field("_backwardCollisionPoints", &F::_backwardCollisionPoints)
      .field("_backwardSphereRadius", &F::_backwardSphereRadius)
      .field("_rotationAcceleration", &F::_rotationAcceleration)
      .field("_rotationDeceleration", &F::_rotationDeceleration)
      .field("_ArtilleryVerticalMinAngle", &F::_ArtilleryVerticalMinAngle)
      .field("_ArtilleryVerticalMaxAngle", &F::_ArtilleryVerticalMaxAngle)
      .field("_AimingCameraOffset", &F::_AimingCameraOffset)
      .method("ToggleAimingMode", &F::ToggleAimingMode);
}

}  // namespace game
