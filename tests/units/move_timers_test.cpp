// The infantry behaviour step's timers: danger restoration, the moon-walk re-issue, the lost-target check,
// the way home and the prone body following the slope.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "move_fixture.hpp"

namespace game {
namespace {

using namespace testing_move;

// An enemy and an allied soldier start with the same danger level and a two-second period, so each
// step of about two seconds holds one restoration. The enemy's danger goes 2, 1, 0 and stays
// there. The ally keeps danger 2 and gains morale instead, from 3 to 4, where it stops.
TEST(InfantryTimers, DangerFadesForTheEnemyWhileAlliesGainMoraleUpTo4) {
  MoveWorld w({.soldiers = {{"Foe", Faction::Enemy, {0, 0, 90}}, {"Own"}}});
  w.begin();
  SoldierWW1_Soldier* foe = w.soldier("Foe");
  SoldierWW1_Soldier* own = w.soldier("Own");
  for (SoldierWW1_Soldier* s : {foe, own}) {
    s->_TimeToRestoration = 2;
    s->_DangerTimer = 0;
  }
  foe->_LevelOfDanger = 2;
  own->_LevelOfDanger = 2;
  own->_MoraleBoost = 3;
  // The extra 0.05 s carries the timer clearly past its period, so the later steps of exactly 2 s
  // each catch one more restoration.
  w.stepFor(2.05f);
  EXPECT_EQ(foe->_LevelOfDanger, 1);
  EXPECT_EQ(own->_LevelOfDanger, 2);
  EXPECT_EQ(own->_MoraleBoost, 4);
  w.stepFor(2);
  EXPECT_EQ(foe->_LevelOfDanger, 0);
  EXPECT_EQ(own->_MoraleBoost, 4);
  w.stepFor(2);
  EXPECT_EQ(foe->_LevelOfDanger, 0);  // nothing below calm

  // Offense trades a morale point for a danger level.
  own->SetCommand(Command::Offense);
  EXPECT_EQ(own->_LevelOfDanger, 1);
  EXPECT_EQ(own->_MoraleBoost, 3);
  EXPECT_EQ(own->_OccupancyIndex, 0);
}

TEST(InfantryTimers, AWalkAnimationWithoutMotionGivesTheCommandAgainAfter06s) {
  MoveWorld w({.soldiers = {{"Own"}}});
  w.begin();
  SoldierWW1_Soldier* own = w.soldier("Own");
  own->SetCommand(Command::BackToStartPosition);
  // The warp, the stopped agent and the forced flag together fake a unit that plays its walk
  // without getting anywhere.
  ASSERT_TRUE(MoveWorld::agent(*own).warp({6, 0, 0}));  // away from home, so it does not arrive
  MoveWorld::agent(*own).stop();
  MoveWorld::animator(*own).setBool("Walking", true);
  // At 0.55 s the walk must still be untouched; 0.1 s later the total is 0.65 s, just past the 0.6
  // s limit.
  w.stepFor(0.55f);
  EXPECT_TRUE(MoveWorld::animator(*own).getBool("Walking"));
  w.stepFor(0.1f);
  // Given again: the command's reset clears the walk until the agent moves.
  EXPECT_EQ(own->_ActualCommand, Command::BackToStartPosition);
  EXPECT_FALSE(MoveWorld::animator(*own).getBool("Walking"));
}

TEST(InfantryTimers, AFollowerWithoutTargetTakesTheSidesCommandWithinASecond) {
  MoveWorld w({.soldiers = {{"Own"}}});
  w.begin();
  // The side's command must differ from the follower's own, or the change at the end could not be
  // seen.
  w.allyCommands()->_ActualCommand = Command::InFight;
  SoldierWW1_Soldier* own = w.soldier("Own");
  // The timer starts from zero so that 0.9 s falls short of the one-second check and 1.1 s lies
  // beyond it.
  own->_TargetTimer = 0;
  own->SetCommand(Command::FollowEnemyPosition);
  w.stepFor(0.9f);
  EXPECT_EQ(own->_ActualCommand, Command::FollowEnemyPosition);
  w.stepFor(0.2f);
  EXPECT_EQ(own->_ActualCommand, Command::InFight);
}

TEST(InfantryTimers, BackHomeTheUnitIsCalmAndTurnsToItsStartFacing) {
  MoveWorld w({.soldiers = {{"Own"}}});
  w.begin();
  SoldierWW1_Soldier* own = w.soldier("Own");
  // The unit already stands at its start and is only turned 120 degrees away, so arrival comes at
  // once and the turning remains.
  own->transform().setRotation(eng::math::euler(0, 120, 0));
  own->_LevelOfDanger = 3;
  own->SetCommand(Command::BackToStartPosition);
  w.stepFor(0.55f);
  EXPECT_EQ(own->_LevelOfDanger, 0);
  EXPECT_EQ(own->_ActualCommand, Command::InFight);
  // The flag stays up while the unit turns back toward +z and drops once that is done.
  EXPECT_TRUE(own->_IsStartPositon);
  w.stepFor(3);
  EXPECT_FALSE(own->_IsStartPositon);
  EXPECT_LT(eng::math::angle(own->transform().forward(), eng::Vec3{0, 0, 1}), 5);
}

TEST(InfantryTimers, AProneUnitFollowsTheSlopeAndStandsUprightOtherwise) {
  MoveOptions o{.soldiers = {{"Own"}}};
  o.extra = [](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    eng::Object* slope = batch.createObject("Slope");
    objects["Slope"] = slope;
    // The slope is put on the Terrain layer and its centre raised to 0.3 m, so the tilted box lies
    // under the soldier at the origin.
    slope->setLayer(eng::Layers::layer("Terrain"));
    slope->transform().setPosition({0, 0.3f, 0});
    slope->transform().setRotation(eng::math::euler(0, 0, 20));
    slope->addComponent<eng::BoxCollider>()->setSize({6, 0.2f, 6});
  };
  MoveWorld w(o);
  w.begin();
  SoldierWW1_Soldier* own = w.soldier("Own");
  eng::Transform& visual = own->_Visual->transform();
  own->_LevelOfDanger = 4;
  w.stepFor(4);
  // The expected normal is the world's up vector put through the same 20 degree roll as the box.
  const eng::Vec3 normal = eng::math::rotate(eng::math::euler(0, 0, 20), eng::Vec3{0, 1, 0});
  EXPECT_LT(eng::math::angle(visual.up(), normal), 2);
  // The tilt must not turn the body about its own axis; deltaAngle makes a reading just under 360
  // count as almost 0.
  EXPECT_NEAR(eng::math::deltaAngle(visual.localEulerAngles().y, 0), 0, 1e-3f);

  own->_LevelOfDanger = 1;
  // Getting up is immediate: a single step must remove the whole tilt, whereas lying down was
  // given 4 s to settle.
  w.step();
  EXPECT_LT(eng::math::angle(visual.up(), eng::Vec3{0, 1, 0}), 1e-3f);
}

}  // namespace
}  // namespace game
