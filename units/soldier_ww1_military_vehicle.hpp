#pragma once
// SoldierWW1_MilitaryVehicle: the base of the AI tank, the AI planes and the field gun.
#include "units/soldier_ww1_ai.hpp"

namespace game {

class SoldierWW1_MilitaryVehicle : public SoldierWW1_AI {
 public:
  void UpdateBehavior() override {}

  static void describe(eng::Binder<SoldierWW1_MilitaryVehicle>& b);
};

}  // namespace game
