#pragma once
// SoldierWW1_Tank: an AI tank. A machine from its creation on; the AI steps do nothing until its own work
// fills them in.
#include "units/soldier_ww1_military_vehicle.hpp"

namespace game {

class SoldierWW1_Tank : public SoldierWW1_MilitaryVehicle {
 public:
  eng::Ref<eng::Object> _TankTurret;  // the main turret, turned about its own y axis

  void TakeDamage(int, GlobalEnums::TypeOfDamage) override {}
  void FindNearestEnemy() override {}
  void Die(GlobalEnums::TypeOfDamage) override {}
  void SetStartCommand() override {}
  void UpdateBehavior() override {}
  void UpdateShooting() override {}
  void Shoot() override {}

  void onCreate() override;

  static void describe(eng::Binder<SoldierWW1_Tank>& b);
};

}  // namespace game
