/*
 * Binds the head flag and the owning soldier, which SoldierWW1_Soldier::SetBonesParent overwrites
 * with itself.
 */
#include "units/bone.hpp"

#include "engine/content/binder.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace game {

void Bone::describe(eng::Binder<Bone>& b) {
  b.base<eng::Component>().field("_IsHead", &Bone::_IsHead).field("_SoldierParent", &Bone::_SoldierParent);
}

}  // namespace game
