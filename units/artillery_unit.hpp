#pragma once
// ArtilleryUnit: a field gun, which side-wide commands treat as a tank. A machine from its creation on; the
// AI steps do nothing until its own work fills them in.
#include <vector>

#include "units/soldier_ww1_military_vehicle.hpp"

namespace game {

class SoldierWW1_ArtilleryCrew;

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
  // The gun takes over a crew that served it in first person; for now it only holds them.
  void SetCrewMembers(const std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>>& crew) { crewMembers_ = crew; }
  const std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>>& crewMembers() const { return crewMembers_; }
  std::vector<eng::Ref<eng::Object>> _PlaceholderSoldiers;  // figures shown before the battle

  void onCreate() override;

  static void describe(eng::Binder<ArtilleryUnit>& b);

 private:
  int crewSpawns_ = 0;
  std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>> crewMembers_;
};

}  // namespace game
