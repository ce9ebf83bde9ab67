// The infantry command transition: what each command starts, what is refused, the short-command block and
// range cut, and the walking speed by danger level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.hpp"
#include "move_fixture.hpp"

namespace game {
namespace {

using namespace testing_move;

// Puts soldiers through SetCommand and Moving and checks the state each call leaves on the unit,
// its animator, its navigation agent and its scheduled calls. A test builds a MoveWorld, runs
// begin() so that the units start, writes the fields a transition reads, and only then gives the
// command. The list below names the bool parameters of soldierGraph(), and trueBools reads them
// back. A flag left on by mistake therefore shows up as an extra name, provided the list and the
// graph stay in step.
const char* const kBools[] = {"Walking", "Shooting", "Reload", "Victory", "Granade", "Extra"};

// Returns the flags that are on in the order of kBools, so a result can be compared directly with
// an expected list; with none on it is empty.
std::vector<std::string> trueBools(SoldierWW1_Soldier& s) {
  std::vector<std::string> out;
  for (const char* b : kBools)
    if (MoveWorld::animator(s).getBool(b)) out.push_back(b);
  return out;
}

// One world serves the whole table, with one soldier per row named "S" plus the command's number.
// Two rows with the same command would therefore clash over one name.
TEST(InfantryCommands, EveryCommandStartsItsOwnStateAndResetsTheRest) {
  struct Row {
    Command command;
    Command actual;  // after the command's own follow-ups
    const char* bools;
    bool walks;
    bool targetSearch;
    bool coverScan;
  };
  // The three walking rows expect no flag, because "Walking" comes on later, once the agent is in
  // motion. Defense and TakeCover end in the cover scan, so their final command differs from the
  // one given.
  const Row rows[] = {
      {Command::Defense, Command::FindNearestCoverPosition, "", false, false, true},
      {Command::Offense, Command::Offense, "", false, true, false},
      {Command::HoldPosition, Command::HoldPosition, "", false, true, false},
      {Command::InFight, Command::InFight, "", false, true, false},
      {Command::Load, Command::Load, "Reload", false, false, false},
      {Command::Died, Command::Died, "", false, false, false},
      {Command::Push, Command::Push, "", false, false, false},
      {Command::SeeFPS, Command::SeeFPS, "", false, true, false},
      {Command::Victory, Command::Victory, "Victory", false, false, false},
      {Command::None, Command::None, "", false, false, false},
      {Command::ShootFPS, Command::ShootFPS, "", false, false, false},  // no target: nothing to see
      {Command::Explosion, Command::Explosion, "", false, false, false},
      {Command::TakeCover, Command::FindNearestCoverPosition, "", false, false, true},
      {Command::FindNearestCoverPosition, Command::FindNearestCoverPosition, "", false, false, true},
      {Command::FollowNearestCoverPosition, Command::FollowNearestCoverPosition, "", true, false, false},
      {Command::FollowEnemyPosition, Command::FollowEnemyPosition, "", true, true, false},
      {Command::Shoot, Command::Shoot, "Shooting", false, false, false},
      {Command::ThrowGrenade, Command::ThrowGrenade, "Granade", false, false, false},
      {Command::BackToStartPosition, Command::BackToStartPosition, "", true, true, false},
      {Command::FindCoverTowardsEnemy, Command::FindCoverTowardsEnemy, "", false, false, true},
  };
  MoveOptions o;
  for (const Row& r : rows) o.soldiers.push_back({"S" + std::to_string(static_cast<int>(r.command))});
  MoveWorld w(o);
  w.begin();
  w.step();
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.command));
    SoldierWW1_Soldier* s = w.soldier("S" + std::to_string(static_cast<int>(r.command)));
    eng::Animator& animator = MoveWorld::animator(*s);
    // Starting with every flag on shows that the command clears the old ones. "Extra" is expected
    // by no row, so it has to go off each time.
    animator.setAllBools(true);
    s->_LevelOfDanger = 2;
    // One round left makes the refill to 5 by Load visible, while the other commands must leave
    // the 1 alone.
    s->_MagazineCapacity = 1;
    s->_IsShooting = true;
    // Starts the scan beforehand, so a row without coverScan shows that the command cancels it and
    // not merely that it never ran.
    s->StartFindNearestcoverPosition();
    // Rifle hidden and grenade shown is the reverse of what each command must leave behind, even
    // ThrowGrenade.
    s->_Gun->setActive(false);
    s->_GrenadeInRightHand->setActive(true);
    eng::LogCapture log;
    s->SetCommand(r.command);

    EXPECT_EQ(s->_ActualCommand, r.actual);
    // Tests the first character: an empty text must give an empty list, not a list holding one
    // empty name.
    const std::vector<std::string> expected =
        *r.bools ? std::vector<std::string>{r.bools} : std::vector<std::string>{};
    EXPECT_EQ(trueBools(*s), expected);
    EXPECT_EQ(animator.getInt("LevelOfDanger"), 2);
    EXPECT_EQ(s->_IsShooting, r.command == Command::Shoot);
    EXPECT_TRUE(s->_Gun->activeSelf());
    EXPECT_FALSE(s->_GrenadeInRightHand->activeSelf());
    const eng::NavAgent& agent = MoveWorld::agent(*s);
    if (r.walks) {
      EXPECT_FLOAT_EQ(agent.speed, 3.5f);  // danger level 2
      EXPECT_FLOAT_EQ(agent.angularSpeed, 300);
      EXPECT_FLOAT_EQ(animator.getFloat("Speed"), 3.5f);
    } else {
      EXPECT_FLOAT_EQ(agent.speed, 0);
    }
    EXPECT_EQ(s->_FindEnemyProcess, r.targetSearch);
    EXPECT_TRUE(s->isScheduled("FindNearestEnemyReal"));  // once started, the search goes on
    EXPECT_EQ(s->isScheduled("FindNearestCoverPosition"), r.coverScan);
    EXPECT_EQ(s->_MagazineCapacity, r.command == Command::Load ? 5 : 1);
    // Push and None are the two commands that must log the message; for the others it must be
    // absent.
    const bool silent = r.command != Command::Push && r.command != Command::None;
    EXPECT_EQ(log.contains(eng::LogLevel::Info, "Příkaz nemá execuci"), !silent);
  }
}

TEST(InfantryCommands, RefusalsHoldAndTheRetreatBlocksAllButDeathForASecond) {
  const struct {
    Command present, given;
    bool refused;
  } cases[] = {
      {Command::SeeFPS, Command::HoldPosition, true},  {Command::SeeFPS, Command::InFight, false},
      {Command::ThrowGrenade, Command::ThrowGrenade, true}, {Command::Load, Command::Shoot, true},
      {Command::Shoot, Command::Shoot, true},          {Command::InFight, Command::Shoot, false},
  };
  MoveWorld w({.soldiers = {{"A"}}});
  w.begin();
  SoldierWW1_Soldier* s = w.soldier("A");
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.given));
    // Written straight into the field, so that the starting command is not itself filtered by the
    // refusal rules under test.
    s->_ActualCommand = c.present;
    s->SetCommand(c.given);
    EXPECT_EQ(s->_ActualCommand, c.refused ? c.present : c.given);
  }

  // Retreating under a short command blocks the unit; an enemy unit is never blocked.
  w.allyCommands()->_IsShortCommandActive = true;
  s->SetCommand(Command::BackToStartPosition);
  EXPECT_TRUE(s->_IsCommandBlocked);
  s->SetCommand(Command::Offense);
  EXPECT_EQ(s->_ActualCommand, Command::BackToStartPosition);
  // stepFor turns 0.9 s into 58 steps of 1/64 s, just short of the second; the 13 steps of the
  // later 0.2 s carry it past.
  w.stepFor(0.9f);
  s->SetCommand(Command::Offense);
  EXPECT_EQ(s->_ActualCommand, Command::BackToStartPosition);
  w.stepFor(0.2f);
  EXPECT_FALSE(s->_IsCommandBlocked);
  s->SetCommand(Command::Offense);
  EXPECT_EQ(s->_ActualCommand, Command::Offense);

  s->SetCommand(Command::BackToStartPosition);
  // The new retreat has blocked the unit again, and death still gets through.
  s->SetCommand(Command::Died);
  EXPECT_EQ(s->_ActualCommand, Command::Died);
  // Cleared by hand, so that the last check sees only what the next retreat does.
  s->_IsCommandBlocked = false;

  // Without a short command the retreat blocks nothing.
  w.allyCommands()->_IsShortCommandActive = false;
  s->SetCommand(Command::BackToStartPosition);
  EXPECT_FALSE(s->_IsCommandBlocked);
}

// The cut happens only if the result is at least 5: 10 becomes 5, but 9.5 would become 4.5 and so
// stays whole instead of being clamped to 5.
TEST(InfantryCommands, OffenseOutOfShootingUnderAShortCommandShortensTheRangeBy5NeverBelow5) {
  const struct {
    float range;
    bool shortCommand;
    Command present;
    float expected;
  } cases[] = {
      {40, true, Command::Shoot, 35}, {10, true, Command::Shoot, 5},   {9.5f, true, Command::Shoot, 9.5f},
      {40, false, Command::Shoot, 40}, {40, true, Command::InFight, 40},
  };
  MoveWorld w({.soldiers = {{"A"}}});
  w.begin();
  SoldierWW1_Soldier* s = w.soldier("A");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    w.allyCommands()->_IsShortCommandActive = c.shortCommand;
    s->_Range = c.range;
    s->_ActualCommand = c.present;
    s->SetCommand(Command::Offense);
    EXPECT_FLOAT_EQ(s->_Range, c.expected);
  }
}

// Level 7 has no speed of its own, so the agent keeps the one it had.
TEST(InfantryCommands, WalkingSpeedFollowsTheDangerLevel) {
  const struct {
    int level;
    float speed;
  } cases[] = {{0, 5.5f}, {1, 5.5f}, {2, 3.5f}, {3, 5}, {4, 1.5f}, {7, 2.25f}};
  MoveWorld w({.soldiers = {{"A"}}});
  w.begin();
  SoldierWW1_Soldier* s = w.soldier("A");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    // A value none of the known levels uses, set anew for each case, so a speed left from the case
    // before cannot pass.
    MoveWorld::agent(*s).speed = 2.25f;
    s->_LevelOfDanger = c.level;
    s->Moving();
    EXPECT_FLOAT_EQ(MoveWorld::agent(*s).speed, c.speed);
  }
}

TEST(InfantryCommands, TheWalkAnimationWaitsForMotionWithOneTryPending) {
  MoveWorld w({.soldiers = {{"A"}}});
  w.begin();
  SoldierWW1_Soldier* s = w.soldier("A");
  // Repeating the command must not pile up tries: once the animation is on, none may still be
  // scheduled.
  for (int i = 0; i < 5; ++i) s->SetCommand(Command::FollowEnemyPosition);
  EXPECT_TRUE(s->isScheduled("WalkingAnim"));
  EXPECT_FALSE(MoveWorld::animator(*s).getBool("Walking"));
  // There is no enemy to walk to here, so the test gives the agent a destination to set it in
  // motion.
  ASSERT_TRUE(MoveWorld::agent(*s).setDestination({20, 0, 0}));
  w.stepFor(0.5f);
  EXPECT_TRUE(MoveWorld::animator(*s).getBool("Walking"));
  EXPECT_FALSE(s->isScheduled("WalkingAnim"));
}

}  // namespace
}  // namespace game
