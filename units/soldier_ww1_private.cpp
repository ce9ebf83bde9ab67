#include "units/soldier_ww1_private.hpp"

#include "engine/content/binder.hpp"

namespace game {

void SoldierWW1_Private::describe(eng::Binder<SoldierWW1_Private>& b) {
  b.base<SoldierWW1_Soldier>().field("_NumberOfGranades", &SoldierWW1_Private::_NumberOfGranades);
}

}  // namespace game
