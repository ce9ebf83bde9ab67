// The enemy line-up: the army choice, the replacement of every placed enemy by the enemy army's type of its
// rank with difficulty-scaled health and damage, and the units kept when their type is missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/army.hpp"
#include "core/build_enemy_formation.hpp"
#include "core/ranks.hpp"
#include "core/side_flag.hpp"
#include "engine/base/log.hpp"
#include "sides_fixture.hpp"
#include "units/soldier_ww1_soldier.hpp"
#include "units/soldier_ww1_tank.hpp"

namespace game {
namespace {

using namespace testing_sides;
using GlobalEnums::Command;
using GlobalEnums::Faction;
using GlobalEnums::Rank;

// Two armies of two types each (infantry, machine-gunner), unit templates in the scene named after army
// and type ("Ger Infantryman", ...), and the types the placed units were authored with.
struct Armies {
  Army british, continental;
  Ranks types[2][2];  // [army: 0 British, 1 Continental][rank]
  Ranks placedInfantry, placedGunner, placedSniper;

  Armies() {
    british._Name = "Allied";
    continental._Name = "German";
    const char* prefix[] = {"Uk", "Ger"};
    for (int a = 0; a < 2; ++a) {
      for (int r = 0; r < 2; ++r) {
        types[a][r]._Name = std::string(prefix[a]) + (r == 0 ? " Infantryman" : " Machinegunner");
        types[a][r]._Rank = static_cast<Rank>(r);
        types[a][r]._Health = 100;
        types[a][r]._Damage = 25;
        (a == 0 ? british : continental)._AllRanks.emplace_back(&types[a][r]);
      }
    }
    placedInfantry._Rank = Rank::Infantryman;
    placedGunner._Rank = Rank::Machinegunner;
    placedSniper._Rank = Rank::Sniper;  // neither army has one
  }

  // The scene's templates and placed enemies: "Placed rifleman" (Defense, at (10, 0, 5) facing +x),
  // "Placed gunner" (InFight), "Placed sniper" and "Placed nobody" (no type at all).
  void addTo(SidesOptions& o) {
    o.extra = [this](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      for (auto& army : types)
        for (Ranks& type : army) {
          eng::Object* t = batch.createObject(type._Name);
          objects[type._Name] = t;
          auto* soldier = t->addComponent<SoldierWW1_Soldier>();  // Neutral: it joins no side
          soldier->_Rank = eng::Asset<Ranks>(&type);
          type._TemplateSoldiersRank = soldier;
        }
      auto* formation = batch.createObject("BuildEnemyFormation")->addComponent<BuildEnemyFormation>();
      formation->_BritishArmy = eng::Asset<Army>(&british);
      formation->_ContinentalArmy = eng::Asset<Army>(&continental);
      objects["GameController"]->getComponent<GameController>()->_BuildEnemyFormation = formation;
      objects["BuildEnemyFormation"] = &formation->object();

      auto place = [&](const char* name, Ranks* type, Command command) {
        eng::Object* o = batch.createObject(name);
        objects[name] = o;
        auto* soldier = o->addComponent<SoldierWW1_Soldier>();
        soldier->_Faction = Faction::Enemy;
        soldier->_Rank = eng::Asset<Ranks>(type);
        soldier->_ActualCommand = command;
        return o;
      };
      eng::Object* rifleman = place("Placed rifleman", &placedInfantry, Command::Defense);
      rifleman->transform().setLocalPose({10, 0, 5}, eng::math::euler({0, 90, 0}));
      place("Placed gunner", &placedGunner, Command::InFight);
      place("Placed sniper", &placedSniper, Command::Offense);
      place("Placed nobody", nullptr, Command::Offense);
    };
  }
};

// The warning for a placed unit the line-up keeps.
std::string kept(const std::string& name) {
  return "BuildEnemyFormation - BuildFormation(): " + name +
         " keeps its place: the enemy army has no unit template of its type";
}

// Units of a side that are copies of a template (the copy carries the template's name).
std::vector<const SoldierWW1*> copiesOf(const SidesWorld& w, const FactionController& side, const std::string& name) {
  std::vector<const SoldierWW1*> out;
  for (const eng::Ref<SoldierWW1>& s : side._FactionSoldiersWW1)
    if (s && s->name() == name && &s->object() != w.object(name)) out.push_back(s.get());
  return out;
}

TEST(BuildEnemyFormation, EveryPlacedEnemyIsReplacedByTheEnemyArmysTypeOfItsRankAt004Seconds) {
  auto armies = std::make_unique<Armies>();
  SidesOptions o;
  armies->addTo(o);
  SidesWorld w(o);
  SavedValues::_SetArmy = eng::Asset<Army>(&armies->british);
  eng::LogCapture log;
  w.begin();
  EXPECT_EQ(SidesWorld::listed(*w.enemy()),
            (std::vector<std::string>{"Placed rifleman", "Placed gunner", "Placed sniper", "Placed nobody"}));

  // The line-up started in the first frame, at 1/64 s.
  w.step(2);  // 3 frames: 0.046875 s, 0.03125 s after the start
  EXPECT_TRUE(w.object("Placed rifleman"));
  EXPECT_FALSE(log.contains(eng::LogLevel::Warning, kept("Placed sniper")));
  w.step();  // 0.0625 s: replaced; the placed units go at the end of this frame
  EXPECT_FALSE(w.object("Placed rifleman"));
  EXPECT_FALSE(w.object("Placed gunner"));
  EXPECT_TRUE(w.object("Placed sniper"));
  EXPECT_TRUE(w.object("Placed nobody"));
  for (const char* name : {"Placed sniper", "Placed nobody"})
    EXPECT_TRUE(log.contains(eng::LogLevel::Warning, kept(name)));

  w.step();  // the new units started and registered
  EXPECT_EQ(SidesWorld::listed(*w.enemy()), (std::vector<std::string>{"Placed sniper", "Placed nobody",
                                                                     "Ger Infantryman", "Ger Machinegunner"}));
  const auto riflemen = copiesOf(w, *w.enemy(), "Ger Infantryman");
  ASSERT_EQ(riflemen.size(), 1u);
  const auto* rifleman = dynamic_cast<const SoldierWW1_AI*>(riflemen[0]);
  EXPECT_EQ(rifleman->_Faction, Faction::Enemy);
  EXPECT_EQ(rifleman->_FactionController.get(), w.enemy());
  // The copy's own start decides its command: it holds until its start command comes with the fight.
  EXPECT_EQ(rifleman->_ActualCommand, Command::HoldPosition);
  EXPECT_EQ(rifleman->_StartComand, Command::Defense);
  EXPECT_EQ(rifleman->_Rank.get(), &armies->types[1][0]);
  EXPECT_LT(eng::math::distance(rifleman->transform().position(), {10, 0, 5}), 1e-5f);
  EXPECT_LT(eng::math::distance(rifleman->transform().forward(), {1, 0, 0}), 1e-5f);
  const auto gunners = copiesOf(w, *w.enemy(), "Ger Machinegunner");
  ASSERT_EQ(gunners.size(), 1u);
  EXPECT_EQ(dynamic_cast<const SoldierWW1_AI*>(gunners[0])->_ActualCommand, Command::HoldPosition);
  EXPECT_EQ(w.component<BuildEnemyFormation>("BuildEnemyFormation")->_EnemyArmy.get(), &armies->continental);
}

TEST(BuildEnemyFormation, HealthAndDamageAreScaledByTheDifficultyAndRoundedHalfToEven) {
  struct Case {
    float multiplier;
    int difficulty, health, damage;
    int expectedHealth, expectedDamage;
  };
  const Case cases[] = {
      {0.5f, 0, 100, 25, 50, 12},    // 12.5 -> 12
      {0.5f, 1, 100, 25, 70, 22},    // 22.5 -> 22
      {0.25f, 2, 30, 18, 48, 24},    // 47.5 -> 48, 24.5 -> 24
      {0.75f, 1, 100, 30, 95, 32},   // 32.5 -> 32
      {1.0f, 2, 120, 45, 160, 65},
      {0.375f, 0, 4, 12, 2, 4},      // 1.5 -> 2, 4.5 -> 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.multiplier << " x, difficulty " << c.difficulty);
    auto armies = std::make_unique<Armies>();
    armies->types[1][0]._Health = c.health;
    armies->types[1][0]._Damage = c.damage;
    SidesOptions o;
    armies->addTo(o);
    SidesWorld w(o);
    SavedValues::_DifficultyMultiplier = c.multiplier;
    SavedValues::_Difficulty = c.difficulty;
    w.begin();
    w.step(3);  // replaced in this frame; the copies start in the next one
    // Infantry sets its own health and damage from its type when it starts, so the line-up's values are
    // read on the copy as it was made.
    const SoldierWW1* rifleman = nullptr;
    for (eng::Object* copy : w.runtime().objects()) {
      if (copy && copy->name() == "Ger Infantryman" && copy != w.object("Ger Infantryman"))
        rifleman = copy->getComponent<SoldierWW1>();
    }
    ASSERT_TRUE(rifleman);
    EXPECT_FALSE(rifleman->isStarted());
    EXPECT_EQ(rifleman->_Health, c.expectedHealth);
    EXPECT_EQ(rifleman->_MaxHealth, c.expectedHealth);
    EXPECT_EQ(rifleman->_Damage, c.expectedDamage);
  }
}

TEST(BuildEnemyFormation, TheEnemyArmyIsTheOneThePlayerDidNotChoose) {
  struct Case {
    const char* label;
    bool sandbox;
    int factionSandbox;
    int setArmy;  // -1 none, 0 British, 1 Continental
    bool enemyIsGerman;
  };
  const Case cases[] = {
      {"campaign, Allied player", false, 1, 0, true},
      {"campaign, German player", false, 0, 1, false},
      {"campaign, no army chosen", false, 1, -1, true},
      {"sandbox, Allied player", true, 0, 1, true},
      {"sandbox, German player", true, 1, 0, false},
  };
  // The player's build-slot flag shows the player's army, the one the enemy is not.
  auto allied = std::make_shared<eng::Material>("Standard");
  auto german = std::make_shared<eng::Material>("Standard");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto armies = std::make_unique<Armies>();
    SidesOptions o;
    armies->addTo(o);
    const auto placeUnits = o.extra;
    o.extra = [&](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      placeUnits(batch, objects);
      eng::Object* slot = batch.createObject("Infantry Flag");
      auto* flag = slot->addComponent<SideFlag>();
      flag->_AlliedMaterial = allied;
      flag->_GermanMaterial = german;
      objects["Infantry Flag"] = slot;
    };
    SidesWorld w(o);
    SavedValues::_FactionSandbox = c.factionSandbox;
    SavedValues::_SetArmy = c.setArmy < 0   ? eng::Asset<Army>()
                            : c.setArmy == 0 ? eng::Asset<Army>(&armies->british)
                                             : eng::Asset<Army>(&armies->continental);
    w.start("Scene_Battle");
    w.modes()->_Sandbox = c.sandbox;
    w.step(5);
    const auto* formation = w.component<BuildEnemyFormation>("BuildEnemyFormation");
    Army* enemy = c.enemyIsGerman ? &armies->continental : &armies->british;
    Army* own = c.enemyIsGerman ? &armies->british : &armies->continental;
    EXPECT_EQ(formation->_EnemyArmy.get(), enemy);
    EXPECT_EQ(formation->_AllyArmy.get(), own);
    EXPECT_EQ(copiesOf(w, *w.enemy(), c.enemyIsGerman ? "Ger Infantryman" : "Uk Infantryman").size(), 1u);
    EXPECT_EQ(w.component<SideFlag>("Infantry Flag")->sideMaterial, c.enemyIsGerman ? allied : german);
  }
}

}  // namespace
}  // namespace game
