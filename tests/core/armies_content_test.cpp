// The shipped armies, unit types and enemy script: what the line-up and the level set-up rely on.
#include <gtest/gtest.h>

#include <string>

#include "core/army.hpp"
#include "core/enemy_battle_comand.hpp"
#include "core/game_types.hpp"
#include "core/ranks.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/content/content.hpp"
#include "units/auto_shoot_target.hpp"
#include "units/soldier_ww1.hpp"

namespace game {
namespace {

class ArmiesContent : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every type and layer the templates use, so that loading them reports nothing but real faults.
    eng::registerEngineTypes();
    registerGameTypes();
    ASSERT_TRUE(content_.loadProject());
  }
  eng::Runtime runtime_;
  eng::Content content_{runtime_, WW_SOURCE_DIR "/content", eng::ContentOptions{true, false}};
};

TEST_F(ArmiesContent, EachArmyListsItsUnitTypesByRankWithTemplatesThatPointBack) {
  for (const char* path : {"records/armies/allied.rec.json", "records/armies/german.rec.json"}) {
    SCOPED_TRACE(path);
    eng::Asset<Army> army = content_.record<Army>(path);
    ASSERT_TRUE(army);
    ASSERT_GE(army->_AllRanks.size(), 7u);  // up to Tank1
    for (size_t i = 0; i < army->_AllRanks.size(); ++i) {
      const Ranks* type = army->_AllRanks[i].get();
      // Plane2 and Plane4_desert hold their places with nothing to buy.
      if (i == static_cast<size_t>(GlobalEnums::Rank::Plane2) || i == static_cast<size_t>(GlobalEnums::Rank::Plane4_desert)) {
        EXPECT_FALSE(type) << i;
        continue;
      }
      ASSERT_TRUE(type) << i;
      EXPECT_EQ(static_cast<size_t>(type->_Rank), i) << type->_Name;
      const SoldierWW1* unit = type->_TemplateSoldiersRank.get();
      ASSERT_TRUE(unit) << type->_Name;
      EXPECT_EQ(unit->_Rank.get(), type) << type->_Name;
      EXPECT_EQ(unit->_Faction, GlobalEnums::Faction::Neutral) << "the line-up and the build phase give the side";
      ASSERT_TRUE(unit->_MyAutoShootTarget) << type->_Name;
      EXPECT_EQ(unit->_MyAutoShootTarget->_Soldier.get(), unit);
    }
  }
  EXPECT_NE(content_.record<Army>("records/armies/allied.rec.json").get(),
            content_.record<Army>("records/armies/german.rec.json").get());
}

TEST_F(ArmiesContent, TheSampleEnemyScriptIsAChainThatEnds) {
  const EnemyBattleComand* step =
      content_.record<EnemyBattleComand>("records/enemy_scripts/sample_1_tanks.rec.json").get();
  int steps = 0;
  for (; step && steps < 10; step = step->_NextEnemyBattleComand.get()) {
    EXPECT_GE(step->_TimeToExecutiveEnemyBattleComand, 0.0f);
    ++steps;
  }
  EXPECT_EQ(steps, 2);
}

}  // namespace
}  // namespace game
