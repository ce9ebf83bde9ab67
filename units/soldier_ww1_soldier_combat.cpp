// The infantry's fighting: shooting, damage, death, reload and grenade events, gas and the rifle's hands.
#include "units/soldier_ww1_soldier.hpp"

namespace game {

void SoldierWW1_Soldier::TakeDamage(int, GlobalEnums::TypeOfDamage) {}

// Until the fighting code comes, a death is immediate: the unit is no longer alive and keeps the kind.
void SoldierWW1_Soldier::Die(GlobalEnums::TypeOfDamage typeOfDamage) {
  _IsAlive = false;
  deathDamage_ = typeOfDamage;
}

void SoldierWW1_Soldier::UpdateShooting() {}
void SoldierWW1_Soldier::Shoot() {}
void SoldierWW1_Soldier::ChangeIntoSoldier() {}
void SoldierWW1_Soldier::FallenAlly() {}
void SoldierWW1_Soldier::FinishReloading() {}
void SoldierWW1_Soldier::SetReloadFalse() {}
void SoldierWW1_Soldier::ActiveGrenadeInHand() {}
void SoldierWW1_Soldier::DeactiveGrenadeInHand() {}
void SoldierWW1_Soldier::ActiveRifle() {}
void SoldierWW1_Soldier::DectiveRifle() {}
void SoldierWW1_Soldier::RifleToLeftHand() {}
void SoldierWW1_Soldier::RifleToRighthand() {}
void SoldierWW1_Soldier::TurnToTheEnemy() {}
void SoldierWW1_Soldier::ChangeHand(eng::Object*, eng::Object*) {}
void SoldierWW1_Soldier::ImmediateSetRifleTransform(int) {}
void SoldierWW1_Soldier::DestroyColliderWithAgent() {}
void SoldierWW1_Soldier::DestroyBones() {}

}  // namespace game
