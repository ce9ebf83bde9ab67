#pragma once
// ArtilleryUnit: a field gun, which side-wide commands treat as a tank. A machine from its creation on; the
// AI steps do nothing until its own work fills them in.
#include "units/soldier_ww1_military_vehicle.hpp"

namespace game {

class ArtilleryUnit : public SoldierWW1_MilitaryVehicle {
 public:
  void TakeDamage(int, GlobalEnums::TypeOfDamage) override {}
  void FindNearestEnemy() override {}
  void Die(GlobalEnums::TypeOfDamage) override {}
  void SetStartCommand() override {}
  void UpdateBehavior() override {}
  void UpdateShooting() override {}
  void Shoot() override {}

  // Puts the gun's crew next to it. Until the field-gun work comes, it only counts the calls.
  void SpawnCrew() { ++crewSpawns_; }
  int crewSpawns() const { return crewSpawns_; }

  void onCreate() override;

  static void describe(eng::Binder<ArtilleryUnit>& b);

 private:
  int crewSpawns_ = 0;
};

}  // namespace game
