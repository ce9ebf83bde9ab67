#pragma once
// SoldierWW1_Soldier: an infantry unit. It walks the navigation mesh under a command state machine: every
// command passes through SetCommand, which resets what the previous command started and begins the new
// one; the per-frame behaviour step finishes what each command needs over time (turning, arrival, lost
// targets). Two repeating searches run by name: the target search ("FindNearestEnemyReal") and the cover
// scan ("FindNearestCoverPosition"). Fighting, damage and death live in soldier_ww1_soldier_combat.cpp.
#include <optional>
#include <vector>

#include "battlefield/cover_position.hpp"
#include "engine/math/math.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/runtime/ref.hpp"
#include "terrain/pro_editing_height_corrector.hpp"
#include "units/soldier_ww1_ai.hpp"

namespace eng {
class Animator;
class NavAgent;
}  // namespace eng

namespace game {

class Bone;
class FlyingRocket;

class SoldierWW1_Soldier : public SoldierWW1_AI {
 public:
  // --- Fields, in declaration order ----------------------------------------------------------------------
  eng::Ref<eng::NavAgent> _NavmeshAgent;  // off at creation, on at start outside the sandbox
  eng::Ref<eng::Animator> _Animator;
  eng::Ref<eng::Object> _Visual;  // the visible body; tilted to the slope while prone
  float _NearestFindNerestCoverPositionDistance = 0;  // best distance of the running cover scan
  eng::Ref<CoverPosition> _NearestCoverPosition;      // best candidate of the running cover scan
  eng::Ref<CoverPosition> _TargetCoverPosition;       // the cover the unit walks to
  int _OccupancyIndex = 0;                            // occupancy level the cover scan accepts
  eng::Ref<CoverPosition> _ActualCoverPosition;       // the cover the unit occupies
  float _CoverTimer = 0;                              // arrival check timer
  bool _IsCoverTowardsEnemy = false;
  float _MoonWalkingTimer = 0;  // time the walk animation has run without motion
  bool _FindEnemyProcess = false;  // a command started the repeating target search
  float _TargetTimer = 0;          // lost-target check timer
  bool _MeleeCombat = false;
  bool _EnemySawFPS = false;
  std::vector<eng::Ref<Bone>> _Bones;  // hit colliders of the skeleton
  int _LevelOfDanger = 1;              // 0 calm .. 4 prone
  int _MoraleBoost = 0;                // earned with time, Ally only
  float _DangerTimer = 0;
  float _TimeToRestoration = 30;
  float _TimeToDestroyBones = 6;
  eng::Ref<eng::Object> _PlaceOfExplosion;  // the last blast the unit was told of
  eng::Ref<eng::Object> _Head;              // aim point and voice anchor
  eng::Vec3 _StartPosition{};
  eng::Vec3 _StartRotation{};  // forward direction at start
  bool _IsStartPositon = false;  // turning back to the start facing
  eng::LayerMask _TerrainLayer = 0;
  eng::Ref<eng::Object> _RightHand;
  eng::Ref<eng::Object> _LeftHand;
  eng::Ref<eng::Object> _Gun;  // the rifle
  std::vector<eng::Ref<eng::Object>> _RifleTransformPositions;  // rifle poses by WeaponPositionState
  bool _IsDeadFromBeginning = false;  // placed as a corpse
  eng::Ref<eng::Object> _GrenadeInRightHand;
  float _ContinuousDamageDurationTimer = 0.9f;  // barbed wire
  float _IntervalOfDamage = 2;
  bool _ContinuousDamageDuration = false;
  float _CommandBlockedTimer = 0;
  bool _GasMaskEquipped = false;
  std::vector<eng::Ref<eng::Object>> _ObjectsToActivateOnGasMaskEquip;
  std::vector<eng::Ref<eng::Object>> _ObjectsToDestroyOnGasMaskEquip;
  bool _IsInGas = false;
  float _GasMaskWoundTimer = 0;
  int _RifleTransform = 0;  // current rifle pose index
  float _ProneCheckTimer = 0;
  eng::Quat proneTargetRotation = eng::Quat(1, 0, 0, 0);  // slope rotation of the visual
  float _DefaultShootingTimer = 0;  // the shot timer after late start
  bool _AwareEnemy = false;         // may run for a random cover when enemies come near
  float _EnemyCoverTimer = 0;
  float _EnemyCoverTresholdTime = 15;
  eng::Ref<ProEditingHeightCorrector> _SandboxHeightCorrector;  // keeps a sandbox unit on the terrain
  bool _WeaponMovingToWeaponTransform = true;  // the rifle glides to its pose
  bool _IsReloading = false;
  float _ReactionDelay = 1;
  float _ReactionDelayTimer = 0;
  bool _FpsPlayerInSight = false;
  bool _DeathCounted = false;
  eng::Ref<eng::Object> _TalkingReplica;  // the voice line now playing
  bool _AlreadyBeenHit = false;
  eng::Ref<FlyingRocket> _FlyingRocketTemplate;  // set on anti-tank soldiers only

  // --- Virtual operations ---------------------------------------------------------------------------------
  void LateStart() override;
  void TakeDamage(int pDamage, GlobalEnums::TypeOfDamage typeOfDamage) override;
  void FindNearestEnemy() override;
  void Die(GlobalEnums::TypeOfDamage typeOfDamage) override;
  void SetStartCommand() override;
  void UpdateBehavior() override;
  void UpdateShooting() override;
  void Shoot() override;
  void ChangeIntoSoldier() override;
  void EnemyDistance() override {}  // privates and officers decide when to fire
  // The command transition: refusals (a blocked unit takes only Died), then the reset of whatever the
  // previous command started, then the new command's own start.
  virtual void SetCommand(GlobalEnums::Command command);

  // --- Movement ---------------------------------------------------------------------------------------------
  void Moving();
  void WalkingAnim();
  void StopAgent();
  void ResetAgent();
  void ResetAnimations();
  void ResetAllProcess();
  void MoonWalkinkEliminate(GlobalEnums::Command pCommand);
  void SetSpeed(float pSpeed);
  void CommandBlocked();
  void CommandUnblocked();
  void SetRifleTransform(int pIndexOfTransform);

  // --- Searches ---------------------------------------------------------------------------------------------
  void FindNearestEnemyReal();
  void StartFindNearestEnemy();
  void StopFindingNearestEnemy();
  void StartFindingNearestEnemyAfterSecond();
  void FindNearestCoverPosition();
  void StartFindNearestcoverPosition();
  void StopFindingNearestCoverPosition();
  // Within 65 degrees, seen from above, of the direction to the enemies' mean position; true when there is
  // no direction to compare (no living enemy, or the cover or the enemies right here).
  bool IsCoverTowardsEnemy(const CoverPosition* pCoverPosition) const;
  // Claims a free cover of the hub's enemy cover list at random, giving up the previous claim first.
  void FindRandomEnemyCover();

  // Writes this unit into every bone of its skeleton.
  void SetBonesParent();

  // --- Sandbox set-up -----------------------------------------------------------------------------------------
  void SandboxAddHeightCorrector();
  void SandboxBattleStartedUnitSetup();

  // Puts the mask on: the mask objects appear, the ones it replaces go.
  void EquipGasMask();

  // --- Combat (defined with the fighting code) ----------------------------------------------------------------
  void FallenAlly();
  void FinishReloading();
  void SetReloadFalse();
  void ActiveGrenadeInHand();
  void DeactiveGrenadeInHand();
  void ActiveRifle();
  void DectiveRifle();
  void RifleToLeftHand();
  void RifleToRighthand();
  void TurnToTheEnemy();
  void ChangeHand(eng::Object* pObject, eng::Object* pHand);
  void ImmediateSetRifleTransform(int pIndexOfTransform);
  void DestroyColliderWithAgent();
  void DestroyBones();

  // --- combat ---
  GlobalEnums::TypeOfDamage deathDamage() const { return deathDamage_; }
  GlobalEnums::TypeOfDamage deathDamage_{};
  // Where a unit's line-of-fire check aims at a target: the player's view, an infantry head, else 1 m up.
  static eng::Vec3 aimPointOf(const SoldierWW1& target);
  // The unit a ray's hit belongs to: on the hit object itself or a parent.
  static SoldierWW1* unitOf(const eng::Object* hitObject);
  // An anti-tank soldier's rocket; false when the target lies too far off the muzzle's line to fire.
  bool launchRocket();
  // --- end combat ---

  // The latest commands others gave the unit through SetCommand, oldest first (refused ones too); kept short.
  const std::vector<GlobalEnums::Command>& receivedCommands() const { return receivedCommands_; }
  void clearReceivedCommands() { receivedCommands_.clear(); }

  void onCreate() override;
  void onStart() override;

  static void describe(eng::Binder<SoldierWW1_Soldier>& b);

 private:
  // The living enemies' mean position, and whether a cover lies toward it (true without one).
  std::optional<eng::Vec3> enemiesMean() const;
  bool coverTowards(const CoverPosition& cover, const std::optional<eng::Vec3>& enemies) const;
  static constexpr size_t kReceivedCommandsKept = 64;

  FactionController* enemySide() const;
  bool sideShortCommandActive() const;
  bool sideHasBattleCommands() const;
  GlobalEnums::Command sideBattleCommand() const;  // None without a side or its battle commands
  // One level of danger traded for one morale point, when the unit has both.
  void dangerMoraleStep();
  void startShooting();
  // The ray toward the player's body meets a unit.
  bool playerBodyInLineOfFire() const;
  float agentSqrSpeed() const;
  bool agentEnabled() const;
  void setDestination(const eng::Vec3& p);
  // Gives up the cover the unit occupies.
  void leaveActualCover();
  // Sends the unit home: BackToStartPosition and, with a live agent, the start position as destination.
  void walkHome();
  // Arrival at a cover: the unit takes it, the pose sets the danger level, and it fights from there.
  void occupy(CoverPosition& cover);
  void moveRifleToPose(float dt);
  // The prone body follows the slope; at other levels it stands upright.
  void followSlope(float dt);
  void turn(float dt);
  // The living bones serve as hit zones: kinematic bodies with trigger colliders.
  void makeBonesHitZones();
  // Plain scans over the enemy side's list.
  SoldierWW1* nearestEnemyInRange(float& bestDistance) const;
  bool anyEnemyWithin(float distance) const;

  // The unit's own command changes (its start, its searches, its timers), kept out of receivedCommands.
  void gets(GlobalEnums::Command command);

  std::vector<GlobalEnums::Command> receivedCommands_;
  bool selfIssued_ = false;
};

}  // namespace game
