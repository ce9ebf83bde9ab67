#pragma once
// TankTurretController: the gunner of one of a tank's secondary guns, on a small turret on top of the hull
// (a tower gun) or in a side mount of the hull. Once a second it picks the nearest enemy in range and in
// its field of view; each frame it turns the gun (the object it sits on) toward its target while the gun is
// inside its traverse arc, and fires hit-scan shots once it is within 30 degrees of it.
//
// It serves the AI tank and the player's tank body alike. It never joins a side's list, shrugs off damage
// and never dies by itself: it goes once its tank is no longer alive. The tank is held weakly, because the
// AI tank's component goes at its death and a player's body at hand-back while the gun's object remains.
#include "engine/math/math.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/runtime/ref.hpp"
#include "units/soldier_ww1.hpp"

namespace game {

class TankTurretController : public SoldierWW1 {
 public:
  // --- Fields, in declaration order ----------------------------------------------------------------------
  eng::Ref<SoldierWW1> _Tank;  // the AI tank or the player's tank body that carries the gun
  float _RotationSpeed = 0.2f;  // interpolation rate of the gun's turning, per second
  float _MaxRotation = 90;
  float _MinRotation = 0;
  eng::Vec3 _StartRotationVector{0, 0, 0};  // rest direction in the parent's frame; shifts a tower's view
  bool _RightCanon = true;                  // false: the gun on the left
  float _NearestEnemyDistance = 0;
  eng::Ref<SoldierWW1> _NearestEnemySoldier;
  eng::Ref<SoldierWW1> _TargetEnemy;
  float _EnemyTimer = 0;
  float _EnemyTimeDelay = 0.2f;
  bool _IsShooting = false;  // the gun is within its firing angle of the target this frame
  float _ShootTimer = 0;     // seconds since the last shot that hit something
  float _ShotDelay = 0.2f;
  eng::Ref<eng::Object> _ShootingTransform;  // the muzzle
  eng::LayerMask _ShootingLayerMask = 0;
  bool _Tower = false;  // on a top turret; false: in a side mount of the hull

  // --- Virtual operations, in slot order -------------------------------------------------------------------
  // Takes the controller of the tank's side (of neither side: none); the gunner is never listed.
  void LateStart() override;
  void TakeDamage(int, GlobalEnums::TypeOfDamage) override {}
  // The nearest enemy in range and in view becomes the target, on an AI tank only while it attacks or
  // fights. A target is never cleared by the search.
  void FindNearestEnemy() override;
  void Die(GlobalEnums::TypeOfDamage) override {}

  // --- Plain methods -------------------------------------------------------------------------------------------
  void UpdateShooting();
  void Shoot();
  // Whether the unit lies inside the mount's field of view (false while the tank is not alive).
  bool TurretFieldOfView(const SoldierWW1* pTargetEnemy) const;

  // An empty handle counts as a dead tank.
  bool tankAlive() const;

  void onStart() override;
  void onFrame() override;

  static void describe(eng::Binder<TankTurretController>& b);

 private:
  // Back toward the rest direction, in the parent's frame.
  void turnToRest(float dt);
  // The gun's local yaw lies strictly inside its mount's arc.
  bool insideArc() const;
};

}  // namespace game
