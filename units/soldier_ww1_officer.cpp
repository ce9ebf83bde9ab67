#include "units/soldier_ww1_officer.hpp"

#include "engine/content/binder.hpp"

namespace game {

void SoldierWW1_Officer::describe(eng::Binder<SoldierWW1_Officer>& b) {
  b.base<SoldierWW1_Soldier>().field("_IsGeneral", &SoldierWW1_Officer::_IsGeneral);
}

}  // namespace game
