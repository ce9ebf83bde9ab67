// The infantry skeleton's bones: who they belong to and how they serve as hit zones while the unit lives.
#include "units/soldier_ww1_soldier.hpp"

namespace game {

void SoldierWW1_Soldier::SetBonesParent() {}

void SoldierWW1_Soldier::makeBonesHitZones() {}

}  // namespace game
