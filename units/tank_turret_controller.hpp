#pragma once
// TankTurretController: the gunner of a tank's secondary gun. For now it only says whether it is firing,
// which the tank reads (TankTurretsShooting); its searching, turning and firing are still to come. A gunner
// never joins its side's list and takes no damage.
#include "units/soldier_ww1.hpp"

namespace game {

class TankTurretController : public SoldierWW1 {
 public:
  bool _IsShooting = false;  // the gun is on a target

  void LateStart() override {}
  void TakeDamage(int, GlobalEnums::TypeOfDamage) override {}
  void FindNearestEnemy() override {}
  void Die(GlobalEnums::TypeOfDamage) override {}

  static void describe(eng::Binder<TankTurretController>& b);
};

}  // namespace game
