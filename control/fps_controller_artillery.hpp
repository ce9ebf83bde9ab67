#pragma once
// FpsController_Artillery: the first-person controller of a crewed field gun. It is a tank controller with
// a state machine of its own over the crew states. In Idle the player drives and turns the gun on its
// wheels while the crew walks beside the trail; the anchor command (T, or the overlay's state button) sends
// the crew to the aim posts, and once they stand there the player traverses and elevates the barrel, sees
// the shell's predicted path as a line, fires a shell and waits for the reload; the anchor command again
// sends the crew back to the trail. The gun keeps itself on the ground (height, tilt, a climb limit, obstacle
// probes, a physics fall over edges), dies when it tips over and goes back to the AI when its crew is gone.
//
// Every movement runs in the frame step: the base's physics step stands aside for it (_IsArtillery).
#include <array>
#include <vector>

#include "battlefield/crew_posts.hpp"
#include "control/fps_controller_tank.hpp"
#include "core/enums/global_enums.hpp"
#include "engine/input/keys.hpp"
#include "engine/math/math.hpp"
#include "engine/runtime/layers.hpp"

namespace eng {
class LineRenderer;
}

namespace game {

class ArtilleryProjectile;
class BoltMechanism;
class SoldierWW1_ArtilleryCrew;

class FpsController_Artillery : public FpsController_Tank {
 public:
  static constexpr float kTraverseLimit = 22;          // carriage degrees either side of the trail
  static constexpr float kTraverseRateShare = 0.1f;    // of _TankTurretSpeed per unit of input
  static constexpr float kElevationRateFactor = -10;   // of _TankTurretCannonSpeed; negative raises
  static constexpr float kSoundInput = 0.1f;           // input beyond which the laying and wheel sounds play
  static constexpr float kProbeInput = 0.01f;          // input beyond which the obstacle probes run
  static constexpr float kProbeLength = 1;             // m
  static constexpr float kObstacleSteeperThan = 50;    // degrees off world up: a wall, not a slope
  static constexpr float kTurnRateShare = 0.6f;        // of rotationSpeed per unit of turn input
  static constexpr float kRollingSpeedShare = 0.5f;    // m/s per unit of forward input
  static constexpr float kDrivingProbeRadius = 0.32f;  // the ground sphere cast while driving
  static constexpr float kLayingRayLift = 50;          // m above a ground point while laying
  static constexpr float kLayingRayLength = 100;
  static constexpr float kOutlierBeyond = 0.7f;  // m off the plane of the other three contacts
  static constexpr float kRoofCheckAbove = 2;    // m of ground above the root before a roof is looked for
  static constexpr float kFallRayLength = 200;
  static constexpr float kFallPush = 0.002f;  // velocity change per unit of forward input, at the trail
  static constexpr float kFallTurn = 0.001f;  // angular velocity change per unit of turn input
  static constexpr float kFallInput = 0.1f;
  static constexpr float kTipOverCheckPeriod = 0.15f;
  static constexpr float kTipOverBeyond = 62;  // degrees of world pitch or roll
  static constexpr float kLookPitchRate = 2;   // camera degrees per unit of look input
  static constexpr float kLookYawRate = 5;
  static constexpr float kLookMinPitch = -40;
  static constexpr float kLookMaxPitch = 60;
  static constexpr int kTrajectoryMaxPoints = 1999;  // points after the muzzle, one line cast each
  static constexpr float kTrajectoryFloor = -500;
  static constexpr float kBlockMemory = 0.2f;  // s a crew block report holds
  static constexpr const char* kTrajectoryShader = "Sprites/Default";

  // --- Fields, in declaration order ----------------------------------------------------------------------
  std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>> crewMembers;
  // The crew posts, laid out as on the AI gun (crew_posts).
  std::vector<eng::Ref<eng::Object>> crewPositions = std::vector<eng::Ref<eng::Object>>(crew_posts::kCount);
  eng::Ref<ArtilleryProjectile> artilleryProjectileTemplate;
  float muzzleVelocity = 65;
  eng::Ref<eng::ParticleSystem> shotParticle;
  eng::Ref<eng::AudioSource> shotSoundAudioSource;
  float reloadDuration = 5;
  float shootTimer = 0;
  float _lastHorizontalAimInput = 0;
  eng::Ref<eng::Object> recoilingBarrelPart;
  float recoilDistance = 0.5f;
  float recoilSpeed = 20;
  float returnSpeed = 5;
  eng::Vec3 originalBarrelPosition{0, 0, 0};
  float trajectoryTimeStep = 0.1f;
  eng::Ref<eng::LineRenderer> trajectoryLine;
  eng::Ref<eng::AudioSource> wheelMovementAudioSource;
  eng::Ref<eng::AudioSource> horizontalRotationAudioSource;
  eng::Ref<eng::AudioSource> verticalRotationAudioSource;
  std::vector<eng::Ref<eng::Object>> groundRaycastPoints = std::vector<eng::Ref<eng::Object>>(4);
  eng::LayerMask groundLayer = 0;
  eng::LayerMask obstacleMask = 0;
  float groundCheckDistance = 50;
  float groundAdaptationSpeed = 10;
  float heightOffset = 0.2f;
  float maxClimbHeight = 1.2f;
  float _verticalVelocity = 0;
  GlobalEnums::CrewState artilleryState = GlobalEnums::CrewState::Aiming;
  eng::Ref<BoltMechanism> _BarrelBoltMechanism;
  eng::Key anchorKey = eng::Key::T;
  bool _isMovementBlockedByCrew = false;
  float _CheckMaximalRotationTimer = 0;
  bool isBlocked = false;
  bool rotationBlocked = false;
  bool crewBlocked = false;
  float _blockMemoryTimer = 0;
  std::vector<eng::Ref<eng::Object>> _collisionBoxes;
  float _movementAcceleration = 2;
  float _movementDeceleration = 4;
  float _emergencyBrakeDeceleration = 10;
  float _currentMoveSpeed = 0;
  std::vector<eng::Ref<eng::Object>> _backwardCollisionPoints;
  float _backwardSphereRadius = 0.5f;
  float _rotationAcceleration = 30;
  float _rotationDeceleration = 40;
  float _currentRotationSpeed = 0;
  bool skipAdjustment = false;
  float _ArtilleryVerticalMinAngle = -60;  // negative raises the barrel
  float _ArtilleryVerticalMaxAngle = 5;
  bool _IsAlive = true;
  eng::Vec3 _AimingCameraOffset{0, 0, 0};
  int blockedMoveDir = 0;
  int blockedRotDir = 0;

  // --- Virtual operations --------------------------------------------------------------------------------
  void UpdateBehavior() override;
  void PlayerMovement(float horizontal, float vertical) override;
  void PlayerRotation(float horizontal, float vertical) override;
  void PlayerFiring() override;
  void PressThrowGrenade() override {}  // the gun has no grenades

  // --- Crew and states -----------------------------------------------------------------------------------
  // The crew handed over with the gun; the state follows where they are heading (the second member decides).
  void SetArtillerymen(const std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>>& crew);
  void SetArtilleryState(GlobalEnums::CrewState newState);
  // The anchor command: from Aiming or Reloading to the trail, from Idle to the aim posts.
  void ToggleAimingMode();
  // A dying member leaves the crew.
  void UnregisterCrewMember(SoldierWW1_ArtilleryCrew* crewMember);
  // The crew, read when the gun goes back to the AI or the body dies; empty when none is left.
  const std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>>& GetCrewMembers() const { return crewMembers; }
  bool AreAllCrewMembersInPosition() const;
  bool AreAllCrewMembersInState(GlobalEnums::CrewState state) const;
  float GetRotationSide() const { return _lastHorizontalAimInput * _TankTurretSpeed; }

  void Shoot();
  void DrawTrajectory();
  bool IsUnderRoof() const;
  // Turns the crew's edge reports into a short block of the pushed direction. Nothing calls it: a member's
  // edge probe raises its flag, and the gun drives on regardless.
  void ReportArtileryCrewBlocked(float vertical, float horizontal);

  // --- Engine steps ----------------------------------------------------------------------------------------
  void onCreate() override;
  void onStart() override;
  void onLateStep() override;

  static void describe(eng::Binder<FpsController_Artillery>& b);

 private:
  // One ground point's sample, as the movement step takes it.
  struct GroundContact {
    bool present = false;  // the ground point exists
    bool found = false;    // it found ground
    bool valid = false;    // within the climb limit
    eng::Vec3 hit{0, 0, 0};
    float rootHeight = 0;  // the root height this contact implies
  };

  void drive(float h, float v, float dt, float& left, float& right, eng::Vec3& move);
  void probeObstacles(float h, float v);
  void lay(float h, float v, float dt);
  // Fills the four contacts; true when a point in the direction of travel would lift the root too far.
  bool sampleGround(float v, std::array<GroundContact, 4>& contacts) const;
  // Height and tilt from the contacts; returns the new root height.
  float adaptToGround(std::array<GroundContact, 4>& contacts, const eng::Vec3& planned, float dt);
  // Over an edge: true when the rigid body has the gun now (the finish is skipped).
  bool fall(float h, float v, const eng::Vec3& move, bool anyValid, float dt, float& y);
  void tiltToward(const eng::Vec3& normal, float dt);
  bool ownHierarchy(const eng::RaycastHit& hit) const;
  void refreshStateButton() const;
};

}  // namespace game
