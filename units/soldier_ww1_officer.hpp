#pragma once
// SoldierWW1_Officer: an infantry officer or general. For now it carries only the general flag that the
// build slots' badges read; the officer work fills in its orders and bonuses.
#include "units/soldier_ww1_soldier.hpp"

namespace game {

class SoldierWW1_Officer : public SoldierWW1_Soldier {
 public:
  bool _IsGeneral = false;

  static void describe(eng::Binder<SoldierWW1_Officer>& b);
};

}  // namespace game
