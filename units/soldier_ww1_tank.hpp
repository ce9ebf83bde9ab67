#pragma once
// SoldierWW1_Tank: an AI tank. It drives on a rigid body, moved by position a fixed distance every physics
// step, toward the current point of its way, its target or (defending) its start position, and steers
// around what sphere casts find ahead by turning a heading object: an object detached from the hull whose
// forward is the wanted heading. The turret turns toward an aim point, the gun lifts within its limits, and a
// shot is a ray that spawns the shell's blast where it hits. Bullets hurt it by half and make it look
// further for a while; heavier hits make it look much further.
//
// Commands it acts on: Defense (back to the start position, holding within 3 m of it), Offense (drive on)
// and HoldPosition; any other command stops it. It only moves while it holds a target.
#include <vector>

#include "engine/math/math.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/runtime/ref.hpp"
#include "units/soldier_ww1_military_vehicle.hpp"

namespace eng {
class RigidBody;
class UiGroup;
class UiImage;
}  // namespace eng

namespace game {

class TankTurretController;
class VehicleTrack;
class WayPoint;

class SoldierWW1_Tank : public SoldierWW1_MilitaryVehicle, public eng::PhysicsListener {
 public:
  enum class RotatingSide { None = 0, Left = 1, Right = 2 };

  // --- Fields, in declaration order ----------------------------------------------------------------------
  float _TankSpeed = 0;     // forward speed value; the physics step moves the tank by it
  float _MaxTankSpeed = 0;  // approached when driving straight
  eng::Ref<eng::RigidBody> _RB;
  eng::Vec3 _StartPosition{0, 0, 0};  // where a defending tank returns to
  float _ActualLerpingSpeed = 0.02f;  // rate of turning the hull toward the heading
  float _Acceleration = 0.4f;         // halved at late start
  eng::Ref<VehicleTrack> Tread_L;
  eng::Ref<VehicleTrack> Tread_R;
  std::vector<eng::Ref<eng::Object>> _Wheels_L;  // turned with the left track
  std::vector<eng::Ref<eng::Object>> _Wheels_R;
  bool _HasRotationCannon = false;
  bool _TurretShooting = false;  // a secondary gun is firing (TankTurretsShooting)
  std::vector<eng::Ref<TankTurretController>> _TankTurrets;
  int _GroundCheckFailedDeletions = 0;
  eng::Ref<eng::UiImage> _HealthBar;  // fill = health / max health
  eng::Ref<eng::UiGroup> _HealthCanvasGroup;
  eng::Ref<eng::Object> _HealthCanvas;  // destroyed at death
  float _CheckEnemyTimer = 0;           // seconds since the last obstacle probe
  bool _TankIsMoving = false;
  eng::Ref<eng::Object> _TankDirectionTransform;  // the heading object
  eng::LayerMask _ObjectsToAvoidLayermask = 0;    // obstacles and the clear-shot ray
  bool _HaveObstacle = false;
  RotatingSide _AvoidanceRotatingSide = RotatingSide::Left;
  float _TankAiRadius = 3;
  float _AiObstacleAvoidanceSpherecastLength = 15.5f;
  float _HaveObstacleTimer = 0;  // how long _HaveObstacle has been set
  bool _TankDeathCalled = false;
  eng::Ref<eng::Object> _TankTurret;        // the main turret, turned about its own y axis
  eng::LayerMask _HittingLayers = 0;        // what the shell ray hits
  eng::Ref<eng::Object> _TankTurretCannon;  // the gun, lifted about its local x axis
  float _TankTurretSpeed = 16;              // degrees per second
  float _TankTurretCannonSpeed = 1;         // gun elevation interpolation rate
  float _TreadSpeedMultiplier = 0.08f;
  float _WheelSpeedMultiplier = 80;
  bool _TankHoldPositionMissionToggle = false;  // an attacking Enemy tank met its side's hold order
  float _ActualShootingDistance = 70;           // stops to shoot and may fire within it

  // --- Virtual operations, in slot order -------------------------------------------------------------------
  // The side's controller and the type's health and damage (an Enemy tank by difficulty, an own tank with
  // its upgrades), then it joins the side's list.
  void LateStart() override;
  void TakeDamage(int pDamage, GlobalEnums::TypeOfDamage typeOfDamage) override;
  // Every 0.5 s: the nearest listed enemy (never a plane or a field gun) becomes the target while alive; an
  // Enemy tank also picks its command.
  void FindNearestEnemy() override;
  void Die(GlobalEnums::TypeOfDamage typeOfDamage) override;
  void SetMyWay(std::shared_ptr<Way> pWay) override;
  void SetStartCommand() override;
  void UpdateBehavior() override;
  void UpdateShooting() override;
  void Shoot() override;
  void ChangeIntoSoldier() override;
  void EnemyDistance() override;

  // --- Plain methods -------------------------------------------------------------------------------------------
  void UpdateHealthBar();
  // 0 straight on, 1 turning left, 2 turning right: the tracks' scroll and the wheels follow.
  void Drive(int rot_dir);
  void DecreaseActualShootingDistance();
  void DecreaseActualShootingDistanceToDefault();
  void DriveAgain();
  void TankTurretsShooting();

  // The current point of the way, when the way network exists and the way has one.
  WayPoint* pathGoal() const;

  void onCreate() override;
  void onStart() override;
  void onPhysicsStep() override;
  void onTriggerEnter(eng::Collider& other) override;
  void onTriggerExit(eng::Collider& other) override;
  // The heading object goes with the tank's object.
  void onDestroy() override;

  static void registerNames();
  static void describe(eng::Binder<SoldierWW1_Tank>& b);

 private:
  void aimTurretAndGun(float dt);
  // The once-a-second look ahead: true when it ended the behaviour step (a clear shot).
  bool probe(bool defending);
  void steer(float dt, bool defending);
  void brakeToStop(float dt);
};

}  // namespace game
