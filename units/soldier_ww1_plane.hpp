#pragma once
// SoldierWW1_Plane: an AI fighter. It flies at a constant speed on a character controller at its own
// cruising height, takes the nearest enemy of any kind twice a second, steers at it (ahead of it when it is
// a plane), dives into attack runs and fires its two guns in turn, climbs out and breaks away, turns home
// when it strays beyond its leash, and turns away from other planes whose avoidance volumes it meets. A
// death is either an air explosion at once or a smoking fall that ends on the ground. The model under
// _VisualRoot banks with the turn rate and shakes with noise.
//
// The root needs a kinematic body beside its controller: a trigger only meets static ground when its side
// belongs to a body, and the ground contact is what ends a fall.
#include <vector>

#include "engine/math/math.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/runtime/ref.hpp"
#include "units/soldier_ww1_military_vehicle.hpp"

namespace eng {
class Terrain;
}

namespace eng {
class CharacterController;
class ParticleSystem;
}  // namespace eng

namespace game {

class SoldierWW1_Plane : public SoldierWW1_MilitaryVehicle, public eng::PhysicsListener {
 public:
  enum class PlaneState { Cruise = 0, AttackRun = 1, ClimbOut = 2, BreakOff = 3, ReturnToStart = 4, Falling = 5 };

  // --- Fields, in declaration order ----------------------------------------------------------------------
  eng::Ref<eng::Object> _Propeller;  // spun about its local forward axis
  eng::Ref<eng::CharacterController> _CharacterController;
  float _PlaneSpeed = 30;  // m/s
  eng::LayerMask _Terain = 0;
  eng::Vec3 _TargetPosition{0, 0, 0};  // the point the plane steers at
  float _NormalFlyHeight = 60;         // cruising height, drawn at start
  bool _IsAttacking = false;           // mirrors AttackRun
  bool _IsGoingUpAfterAttack = false;  // mirrors ClimbOut
  float _AbortAttackObstacleDistance = 40;
  float _ActualLerpingSpeed = 0.15f;
  float _AttackLerpingSpeed = 0.8f;
  float _NormalLerpingSpeed = 0.15f;  // drifts toward _NormalLerpingSpeedTarget
  float _NormalLerpingSpeedTarget = 0.2f;
  float _ChangeNormalLerpingSpeedTimer = 0;
  float _BreakTimer = 0;
  float _BreakTime = 5;
  bool _HaveBreak = false;        // the plane must first get away from its target
  float _ExitBreakDistance = 600;  // horizontal distance from the target that ends a break-away
  eng::LayerMask _StopAttackingLayermask = 0;
  float _CheckSpherecastTimer = 0;
  eng::Vec3 _HeightSpeedingVector{0, 0.35f, 0};  // y: the climb's vertical component; negated for a fall
  bool _FallingToGround = false;                 // mirrors Falling
  eng::Ref<eng::Object> _DeadTemplate;           // the wreck
  std::vector<eng::Ref<eng::ParticleSystem>> _ShootingParticles;  // the two guns' muzzle effects
  int _ActualShootingParticle = 0;                                  // the gun that fires next
  bool _DeathCounted = false;                                       // an Ally loss was counted
  bool _TargetIsPlane = false;
  eng::Vec3 _StartPosition{0, 0, 0};  // home
  eng::Ref<eng::Object> _VisualRoot;  // the model that banks and shakes
  float _MaxBankAngle = 45;
  float _BankResponsiveness = 12;
  float _TurbulenceAngle = 9;
  float _TurbulenceSpeed = 0.7f;
  float _BankWhileFallingMultiplier = 2;
  float _CurrentBank = 0;
  float _BankNoiseSeed = 0;
  eng::Vec3 _PrevForward{0, 0, 1};
  eng::Ref<eng::Object> _BeingShotAtTransform;  // where the guns aim when the target is a plane
  PlaneState _State = PlaneState::Cruise;
  float _MaxDistanceFromStart = 600;  // horizontal leash
  float _ReturnArriveDistance = 120;
  float _ReturnLerpSpeed = 0.35f;
  bool _ClearTargetOnReturnArrive = true;
  float _PlaneChaseTimeout = 8;            // seconds of a stalled chase before breaking off
  float _PlaneChaseMinDistanceDelta = 4;   // metres of change that count as progress
  bool _PlaneChaseForceReturnToStart = false;
  float _PlaneChaseTimer = 0;
  float _LastPlaneDistance = -1;  // -1: unset
  bool _UsePlaneLeadPursuit = true;
  float _PlaneLeadFactor = 0.5f;
  eng::Vec2 _PlaneLeadClamp{20, 120};  // shortest and longest lead, metres
  bool _UseLeadAim = false;
  float _BulletSpeedForLead = 120;
  bool _AvoidingToRight = false;  // side of the avoidance turn
  bool _AvoidingLock = false;     // an avoidance turn is under way
  float _AvoidingLockTimer = 0;
  float _AvoidingSpeed = 60;  // degrees per second
  eng::LayerMask _ExplodeOnHitLayermask = 0;
  float _CruisingTime = 0;
  float _SmoothedTurnRate = 0;  // degrees per second

  // --- Virtual operations, in slot order -------------------------------------------------------------------
  // The side's controller and the type's health and damage (an Enemy plane by difficulty, an own plane
  // with its upgrades), then it joins the side's list.
  void LateStart() override;
  void TakeDamage(int pDamage, GlobalEnums::TypeOfDamage typeOfDamage) override;
  // Every 0.5 s: the nearest living enemy of any kind. A plane never lets go of a target by searching.
  void FindNearestEnemy() override;
  void Die(GlobalEnums::TypeOfDamage typeOfDamage) override;
  void SetStartCommand() override {}
  void UpdateBehavior() override;
  void UpdateShooting() override;
  void Shoot() override;
  void EnemyDistance() override {}

  // --- Plain methods -------------------------------------------------------------------------------------------
  void SwitchState(PlaneState state);
  void UpdateFalling();
  void UpdateForwardMovement();
  void UpdateNormalLerpJitter();
  float DistanceFromStart2D() const;
  void UpdateReturnToStart();
  void DropCurrentTargetAndReset();
  void UpdateCruise_NoTarget();
  void ResetPlaneChaseFailSafe();
  float GetDistanceToTarget2D() const;
  void UpdatePlaneChaseFailSafe(float distanceToTarget2D);
  void UpdateStateMachine(float distanceToTarget2D);
  void UpdateSteering(float distanceToTarget2D);
  void UpdateVisualBankAndTurbulence();
  bool ShouldStartAttack(float distanceToTarget2D) const;
  bool ShouldAbortAttackBecauseObstacle();
  bool ShouldAbortAttackBecauseTooLow() const;
  bool IsTargetInFront(float dotThreshold) const;
  void AvoidingPlanesCheck();
  static float NormalizeAngle(float angle);

  // Seconds the plane has been falling; a fall that finds no ground ends after a limit.
  float fallingTime() const { return fallingTime_; }

  void onCreate() override;
  void onStart() override;
  void onLateStep() override;
  void onTriggerEnter(eng::Collider& other) override;

  static void registerNames();
  static void describe(eng::Binder<SoldierWW1_Plane>& b);

 protected:
  // The air explosion and the wreck at the plane's pose, once; the plane's object goes. The smoke of a fall
  // stays where it was, stopped.
  void crash();

 private:
  // A fall also ends when the plane reaches the ground without meeting an explode layer, or after the
  // time limit where no ground lies under it.
  void checkFallEnd();
  float fallingTime_ = 0;
  // The ground a fall ends on, kept while it stays: looking it up every frame walks every object of the scene.
  eng::Ref<eng::Terrain> fallTerrain_;
};

}  // namespace game
