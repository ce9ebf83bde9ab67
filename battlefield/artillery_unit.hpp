#pragma once
// ArtilleryUnit: an AI field gun served by two crew members. Side-wide commands treat it as a tank, and it
// is a machine from its creation on. It picks a random enemy in range, lays its barrel by the flatter
// ballistic elevation and traverses its carriage toward it, turns the whole gun on its wheels when the target
// lies beyond the carriage's traverse, and fires a shell from its muzzle.
//
// At battle start it spawns its crew beside it and soon leaves its side's live list, so that the crew, not
// the gun, count as the side's units. Each gun state hands the crew their duties. It dies into a wreck
// (the crew fight on as infantry), turns into a crewless physics body once its last crewman is gone, and
// can be handed to the player as the first-person gun.
#include <optional>
#include <vector>

#include "battlefield/crew_posts.hpp"
#include "battlefield/hittable.hpp"
#include "engine/math/math.hpp"
#include "engine/runtime/layers.hpp"
#include "units/soldier_ww1_military_vehicle.hpp"

namespace game {

class ArtilleryProjectile;
class BoltMechanism;
class SoldierWW1_ArtilleryCrew;

class ArtilleryUnit : public SoldierWW1_MilitaryVehicle, public IHittable {
 public:
  // Laying and turning count as done within this many degrees.
  static constexpr float kAlignedWithin = 1;
  // Beyond this distance the launch spread is _VelocityAccuracy instead of 1 m/s per axis.
  static constexpr float kWideSpreadBeyond = 120;

  eng::Ref<eng::Object> destroyedTemplate;         // the wreck left in the gun's place at death
  eng::Ref<eng::Object> baseTransform;             // the traversing carriage, turned about its local up; required
  eng::Ref<eng::Object> barrelTransform;           // the elevating barrel, turned about its local x
  eng::Ref<eng::Object> horizontalRotationHandle;  // traverse hand wheel, spun while the carriage turns
  eng::Ref<eng::Object> verticalRotationHandle;    // elevation hand wheel, spun while the barrel turns
  eng::Ref<ArtilleryProjectile> projectileTemplate;
  eng::Ref<eng::Object> recoilingBarrelPart;  // when set, each shot springs it back (_BarrelBoltMechanism)
  float recoilDistance = 0.5f;                // the spring's own values move the part; these are kept only
  float recoilSpeed = 20;
  float returnSpeed = 5;
  float muzzleVelocity = 65;  // m/s; each target pick sets it from the target's distance
  float rotationSpeed = 20;   // degrees per second: barrel, carriage and the whole gun
  float handleRotationSpeed = 2400;
  bool isAntiAircraft = false;  // lays on a plane target's lead; the random pick never yields a plane
  bool canRotateBase = true;    // the whole gun may turn toward a target beyond horizontalAngleLimit
  float minVerticalAngle = 5;
  float maxVerticalAngle = 45;
  float horizontalAngleLimit = 45;  // degrees either side of the gun's forward
  eng::Ref<eng::Object> leftWheel;
  eng::Ref<eng::Object> rightWheel;
  float wheelRotationFactor = 20;  // wheel spin per degree of turn
  // The ground points under the wheels and the trail; the whole-gun turn settles the gun on them.
  std::vector<eng::Ref<eng::Object>> groundRaycastPoints = std::vector<eng::Ref<eng::Object>>(4);
  eng::LayerMask groundLayer = 0;
  float groundCheckDistance = 5;                                // ray length below a ground point, m
  float groundAdaptationSpeed = 10;                             // per second
  float heightOffset = 0.2f;                                    // gun root above the highest ground contact, m
  std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>> crewMembers;  // the serving crew, in list order
  eng::Ref<SoldierWW1_ArtilleryCrew> crewTemplate;
  eng::Ref<eng::Object> crewSpawnPoint1;
  eng::Ref<eng::Object> crewSpawnPoint2;
  // The crew posts, indexed as in crew_posts.
  std::vector<eng::Ref<eng::Object>> crewPositions = std::vector<eng::Ref<eng::Object>>(crew_posts::kCount);
  float reloadDuration = 0.1f;
  float defensePerimeter = 40;  // enemies this near send the crew to defend, m
  bool isDefending = false;
  GlobalEnums::CrewState crewState = GlobalEnums::CrewState::Idle;  // the gun's own state
  float reloadTimer = 0;
  bool isAligned = false;
  eng::Vec3 originalBarrelPosition{0, 0, 0};  // the recoiling part's local position at start
  bool isRecoiling = false;                   // never set; a shot springs the part back only while clear
  eng::Ref<BoltMechanism> _BarrelBoltMechanism;
  float RotationDirection = 0;
  std::vector<eng::Ref<eng::Object>> _PlaceholderSoldiers;  // figures shown before the battle
  int _FindingNearestEnemyCounter = 0;                      // random picks made in the current search
  float _VelocityAccuracy = 1;                              // half-width of the launch spread per axis far away, m/s
  float targetDist = 100;                                   // distance to the last non-plane unit picked, m
  bool hasMen = true;

  // --- Virtual operations, in slot order after SoldierWW1_AI's ----------------------------------------
  void TakeDamage(int pDamage, GlobalEnums::TypeOfDamage typeOfDamage) override;
  // A fresh search of up to 16 random picks (GetRandomEnemy); an existing target is kept.
  void FindNearestEnemy() override;
  // Once: out of the side's list, the crew to defend (and clickable), then the wreck in the gun's place.
  void Die(GlobalEnums::TypeOfDamage) override;
  // The gun's behaviour does not depend on the command; it is only recorded.
  void SetStartCommand() override;
  // One frame of the gun-state machine (see crewState).
  void UpdateBehavior() override;
  // Fires in the frame the gun reaches Firing, if the whole crew is ready; otherwise the shot is lost.
  void UpdateShooting() override;
  // One shell from the muzzle along its forward at muzzleVelocity, plus a random spread.
  void Shoot() override;
  virtual eng::Ref<eng::Object> get_DestroyedTemplate() const { return destroyedTemplate; }
  virtual void set_DestroyedTemplate(eng::Ref<eng::Object> value) { destroyedTemplate = value; }
  virtual void DestroyAndReplace();
  // The player takes the gun over as the first-person gun, with its crew (an Ally gun, in Strategy only).
  void ChangeIntoSoldier() override;

  // Rifle fire from the player hits the gun as ordinary damage.
  void OnHit(int pDmg) override { TakeDamage(pDmg, GlobalEnums::TypeOfDamage::Normal); }

  // Picks from the opposing side's live list until a pick is not a plane, at most 16 picks in a search
  // (_FindingNearestEnemyCounter). A pick strictly inside _Range becomes the target and sets muzzleVelocity
  // from its distance; one out of range ends the search. targetDist follows every non-plane pick.
  void GetRandomEnemy();

  // Elevation in degrees of the flatter shot from the muzzle at muzzleVelocity that passes through
  // targetPosition; none beyond reach or straight above the muzzle.
  std::optional<float> CalculateFiringAngle(const eng::Vec3& targetPosition) const;
  // The same for where the target will be after the straight-line flight time, by its body's velocity.
  std::optional<float> CalculatePredictiveFiringAngle(const eng::Vec3& targetPosition) const;

  // One frame of laying: the barrel toward the target's elevation (within the limits) and the carriage
  // toward its bearing, each by at most rotationSpeed x frame time. True once both are within 1 degree. A
  // target beyond the traverse limit moves the carriage not at all and asks for the whole-gun turn.
  bool AlignToTarget();
  // One frame of the whole-gun turn toward the target, settling the gun on its ground points as it goes.
  // True once the angle to the target before this frame's turn is below 1 degree (or without a target).
  bool RotateBaseToTarget();
  // Signed degrees about the gun's up from its forward to the target; 0 without a target. The crew reads it
  // to walk the trail round the right way.
  float GetRotationSide() const;

  // A new gun state and what it asks of the crew; the same state again changes nothing.
  void SetCrewState(GlobalEnums::CrewState newState);
  // Every present crew member, in list order, to newState.
  void SetCrewStateToSoldiers(GlobalEnums::CrewState newState);
  // A dying crew member leaves the gun.
  void UnregisterCrewMember(SoldierWW1_ArtilleryCrew* crewMember);

  // Creates the two crew members at the spawn points (free objects, not the gun's children: they outlive
  // it), replaces the placeholder figures and leaves the side's list a little later.
  void SpawnCrew();
  // Leaves the side's live list; scheduled by SpawnCrew.
  void Unregister();
  // The gun takes over a crew that served it in first person: every entry is appended, the present ones
  // attached.
  void SetCrewMembers(const std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>>& crew);

  // Crew queries. An empty entry is one whose member's object is gone.
  bool AreAllCrewMembersInPosition() const;
  bool AreAllCrewMembersInState(GlobalEnums::CrewState state) const;
  bool IsCrewReady() const;
  bool IsUnmanned() const;
  // A living enemy (planes too) within defensePerimeter, boundary included.
  bool CheckForNearbyEnemies() const;

  void onCreate() override;
  void onStart() override;

  static void describe(eng::Binder<ArtilleryUnit>& b);

 private:
  // The side the gun fights: the hub's enemy side for an Ally gun, the hub's own side for any other.
  FactionController* opposingSide() const;
  const eng::Transform& muzzle() const;
  bool targetLost() const;
  SoldierWW1_ArtilleryCrew* crewAt(size_t listPosition) const;
};

}  // namespace game
