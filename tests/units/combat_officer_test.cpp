// Officers and generals: firing without a line check, and the one-time bonuses at the first strategy frame.
#include <gtest/gtest.h>

#include "core/build_slot.hpp"
#include "core/ranks.hpp"
#include "tests/units/combat_fixture.hpp"

namespace game {
namespace {

using namespace testing_combat;

// The defaulted comparison goes over all six fields, so one EXPECT_EQ on a Stats also catches a
// change in a figure the test did not mean to touch.
struct Stats {
  int health, maxHealth, damage, grenades;
  bool officerBonus, generalBonus;
  bool operator==(const Stats&) const = default;
};

// A leader may be passed in too: the cast to SoldierWW1_Private is checked, and a soldier of
// another class reports -1 grenades, which can't be mistaken for a private with none.
Stats statsOf(const SoldierWW1_Soldier& s) {
  const auto* p = dynamic_cast<const SoldierWW1_Private*>(&s);
  return {s._Health, s._MaxHealth, s._Damage, p ? p->_NumberOfGranades : -1, s._HaveOfficerBonus,
          s._HaveGeneralBonus};
}

// Lets a failed comparison print the figures. The two flags come out as adjacent digits, officer
// first: a grenadier lifted by the officer alone reads {120/120, dmg 25, gren 1, 10}.
std::ostream& operator<<(std::ostream& os, const Stats& s) {
  return os << "{" << s.health << "/" << s.maxHealth << ", dmg " << s.damage << ", gren " << s.grenades << ", "
            << s.officerBonus << s.generalBonus << "}";
}

// Ranks records made in the test, shared by the leaders built from them.
struct Leaders {
  Ranks officer, general;
  Leaders() {
    officer._Rank = GlobalEnums::Rank::Officer;
    general._Rank = GlobalEnums::Rank::General;
  }
};

// The rank is captured by reference, so the caller's record has to outlive the spec and the world
// built from it. Health and damage are captured by value because these parameters are gone once
// the function returns. The `true` asks for an officer, which the unchecked cast to
// SoldierWW1_Officer relies on.
SoldierSpec leader(const char* name, Faction side, const Ranks& rank, int health, int damage) {
  return {name, side, {0, 0, -5}, 0, true, [&rank, health, damage](SoldierWW1_Soldier& s) {
            auto& o = static_cast<SoldierWW1_Officer&>(s);
            o._Rank = eng::Asset<Ranks>(const_cast<Ranks*>(&rank));
            o._HealthBonus = health;
            o._DamageBonus = damage;
          }};
}

// The flag decides who gains a grenade with a bonus: in the tests below a grenadier goes from 0 to
// 1 while a gunner stays at 0.
SoldierSpec private_(const char* name, Faction side, bool grenadier) {
  return {name, side, {0, 0, 0}, 0, false, [grenadier](SoldierWW1_Soldier& s) {
            static_cast<SoldierWW1_Private&>(s)._CanCarryGrenades = grenadier;
          }};
}

// The privates' own figures, set after their start (which may take them from their unit type).
void baseStats(CombatWorld& w, std::initializer_list<const char*> names) {
  // Names must exist in the world, as the result is used without a null check. Grenades are left
  // alone, so the expected counts start from 0.
  for (const char* n : names) {
    SoldierWW1_Soldier* s = w.soldier(n);
    s->_Health = s->_MaxHealth = 100;
    s->_Damage = 20;
  }
}

// The figures run 100 + 20 = 120 health and 20 + 5 = 25 damage under the officer, then 120 - 30 +
// 50 = 140 and 25 - 10 + 15 = 30 under the general.
TEST(OfficerBonus, AGeneralAfterAnOfficerFirstTakesTheFixedOfficerBonusBackThenGivesItsOwnOnce) {
  // Declared before the world so that it is destroyed after it; the leaders are given the
  // addresses of these records.
  Leaders ranks;
  CombatOptions o;
  o.mode = GlobalEnums::GameMode::Building;
  o.soldiers = {leader("Officer", Faction::Enemy, ranks.officer, 20, 5),
                private_("Grenadier", Faction::Enemy, true), private_("Gunner", Faction::Enemy, false)};
  CombatWorld w(o);
  w.begin();
  baseStats(w, {"Grenadier", "Gunner"});
  w.step();
  EXPECT_EQ(statsOf(*w.soldier("Grenadier")), (Stats{100, 100, 20, 0, false, false}));  // not before the fight

  // The mode is written directly, and the next frame is the first one in which the leader sees the
  // strategy mode.
  w.modes()->_GameMode = GlobalEnums::GameMode::Strategy;
  w.step();
  EXPECT_EQ(statsOf(*w.soldier("Grenadier")), (Stats{120, 120, 25, 1, true, false}));
  EXPECT_EQ(statsOf(*w.soldier("Gunner")), (Stats{120, 120, 25, 0, true, false}));
  w.step(3);
  EXPECT_EQ(statsOf(*w.soldier("Grenadier")), (Stats{120, 120, 25, 1, true, false}));  // once

  // A general arriving later: the officer's bonus goes back as a fixed 30/30/10, whatever it was.
  eng::Object* g = w.runtime().createObject("General");
  g->transform().setPosition(eng::Vec3{0, 0, -8});
  auto* general = g->addComponent<SoldierWW1_Officer>();
  general->_Faction = Faction::Enemy;
  general->_Rank = eng::Asset<Ranks>(&ranks.general);
  general->_HealthBonus = 50;
  general->_DamageBonus = 15;
  w.step(2);
  // Taking the officer's bonus back does not take the grenade: 1 stays and the general adds
  // another. The officer flag stays set as well, beside the general's.
  EXPECT_EQ(statsOf(*w.soldier("Grenadier")), (Stats{140, 140, 30, 2, true, true}));
  EXPECT_EQ(statsOf(*w.soldier("Gunner")), (Stats{140, 140, 30, 0, true, true}));
  EXPECT_TRUE(general->_HaveGeneralBonus);
  EXPECT_TRUE(general->_IsOfficer);
}

// Both privates are allies and grenadiers with the same base figures, so the flag's list is the
// one thing that can explain a difference between them.
TEST(OfficerBonus, AnAllyCampaignOfficerLiftsOnlyTheUnitsBoughtUnderItsFlag) {
  Leaders ranks;
  CombatOptions o;
  o.mode = GlobalEnums::GameMode::Building;
  o.soldiers = {leader("Officer", Faction::Ally, ranks.officer, 30, 10), private_("Under", Faction::Ally, true),
                private_("Elsewhere", Faction::Ally, true)};
  // Runs while the world is being built, after the soldiers are in the map, since it looks up
  // "Under" and "Officer" by name.
  o.extra = [](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    eng::Object* f = batch.createObject("Flag");
    objects["Flag"] = f;
    auto* flag = f->addComponent<BuildSlot>();
    // The link is needed from both ends: the flag lists the soldier and the officer points to the
    // flag. "Elsewhere" gets neither.
    flag->_SoldierUnderFlag.emplace_back(objects["Under"]->getComponent<SoldierWW1>());
    objects["Officer"]->getComponent<SoldierWW1>()->_BuildSlot = flag;
  };
  CombatWorld w(o);
  w.begin();
  baseStats(w, {"Under", "Elsewhere"});
  w.modes()->_GameMode = GlobalEnums::GameMode::Strategy;
  w.step(2);
  EXPECT_EQ(statsOf(*w.soldier("Under")), (Stats{130, 130, 30, 1, true, false}));
  EXPECT_EQ(statsOf(*w.soldier("Elsewhere")), (Stats{100, 100, 20, 0, false, false}));
}

// Wall Man, an ally, stands at z = 10, halfway between the officer at 0 and the target at 20.
TEST(OfficerFire, AnOfficerOpensFireInRangeWithoutLookingAtTheLine) {
  CombatOptions o;
  o.withAnimator = false;
  o.soldiers = {{"Officer", Faction::Ally, {0, 0, 0}, 0, true},
                {"Target", Faction::Enemy, {0, 0, 20}, 180},
                {"Wall Man", Faction::Ally, {0, 0, 10}, 0}};
  CombatWorld w(o);
  w.begin();
  auto* officer = w.soldier<SoldierWW1_Officer>("Officer");
  officer->_TargetEnemy = w.unit("Target");
  officer->_Range = 30;
  // Half a second past the shot delay, so the wait between shots can't be what holds the fire.
  officer->_UpdateShootingTimer = officer->_ShotDelay + 0.5f;
  officer->_ActualCommand = Command::HoldPosition;
  // Drops whatever was received during the start, so the list compared below holds just what
  // EnemyDistance gives.
  officer->clearReceivedCommands();
  officer->EnemyDistance();
  EXPECT_EQ(officer->receivedCommands(), std::vector<Command>{Command::Shoot});
  EXPECT_EQ(officer->_UpdateShootingTimer, 0);

  // The target at 20 m is now out of range. The timer has to be filled again below, because the
  // shot set it to 0 and a missing command would otherwise prove nothing about the range.
  officer->_Range = 15;
  officer->_ActualCommand = Command::HoldPosition;
  officer->clearReceivedCommands();
  officer->_UpdateShootingTimer = officer->_ShotDelay + 0.5f;
  officer->EnemyDistance();
  EXPECT_TRUE(officer->receivedCommands().empty());
}

}  // namespace
}  // namespace game
