#pragma once
// Targets for first-person fire tests: a soldier and a machine that only note the damage they take, with no
// thinking and no death.
#include <vector>

#include "core/enums/global_enums.hpp"
#include "units/soldier_ww1_military_vehicle.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace game::testing_units {

struct Damage {
  int amount;
  GlobalEnums::TypeOfDamage kind;
};

struct RecordingSoldier : SoldierWW1_Soldier {
  std::vector<Damage> taken;
  void onCreate() override {}
  void onStart() override {}
  void onFrame() override {}
  void TakeDamage(int pDamage, GlobalEnums::TypeOfDamage type) override { taken.push_back({pDamage, type}); }
};

struct RecordingVehicle : SoldierWW1_MilitaryVehicle {
  std::vector<Damage> taken;
  void onStart() override {}
  void onFrame() override {}
  void TakeDamage(int pDamage, GlobalEnums::TypeOfDamage type) override { taken.push_back({pDamage, type}); }
  void FindNearestEnemy() override {}
  void Die(GlobalEnums::TypeOfDamage) override {}
  void SetStartCommand() override {}
  void UpdateBehavior() override {}
  void UpdateShooting() override {}
  void Shoot() override {}
};

}  // namespace game::testing_units
