#pragma once
// SoldierWW1_Private: a rifleman, the infantry kind that carries grenades. For now it carries only the
// grenade count, which a first-person take-over hands to the player's body and back.
#include "units/soldier_ww1_soldier.hpp"

namespace game {

class SoldierWW1_Private : public SoldierWW1_Soldier {
 public:
  int _NumberOfGranades = 0;

  static void describe(eng::Binder<SoldierWW1_Private>& b);
};

}  // namespace game
