#pragma once
// SoldierWW1_Officer: an infantry officer or general. It fires without checking the line, and at the first
// frame of the fight it lifts the units it leads once: a general the whole side, an officer the whole side
// in sandbox battles and for the enemy, and only the units bought under its own flag in a campaign.
#include "units/soldier_ww1_soldier.hpp"

namespace game {

class SoldierWW1_Officer : public SoldierWW1_Soldier {
 public:
  bool _BonusLoaded = false;  // the one-time bonus was handed out
  int _DamageBonus = 0;
  int _HealthBonus = 0;
  bool _IsGeneral = false;  // read by the build phase's badges
  float _UpdateShootingTimer = 0;

  void onCreate() override;
  void UpdateBehavior() override;
  void EnemyDistance() override;

  static void describe(eng::Binder<SoldierWW1_Officer>& b);

 private:
  void applyGeneralBonus(const std::vector<eng::Ref<SoldierWW1>>& side) const;
  void applyOfficerBonus(const std::vector<eng::Ref<SoldierWW1>>& units) const;
  void giveBonus(SoldierWW1& unit, int grenades) const;
};

}  // namespace game
