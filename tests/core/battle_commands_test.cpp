// Side-wide battle commands: every order on a side with every unit kind, the player's order buttons, the
// retreat block and counter-attack, and the opposing side's timed script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battlefield/artillery_unit.hpp"
#include "core/enemy_battle_comand.hpp"
#include "engine/base/random.hpp"
#include "sides_fixture.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/soldier_ww1_plane.hpp"
#include "units/soldier_ww1_soldier.hpp"
#include "units/soldier_ww1_tank.hpp"

namespace game {
namespace {

using namespace testing_sides;
using GlobalEnums::BattleCommand;
using GlobalEnums::Command;
using GlobalEnums::Faction;
using GlobalEnums::GameMode;
using Commands = std::vector<Command>;

// A command no order gives, so that every write shows.
constexpr Command kBefore = Command::Load;

// Infantry aiming at the plane and at the tank, a tank, a field gun, a plane and the player's body, all on
// one side, every command slot at kBefore.
SidesOptions mixedSide(Faction side) {
  SidesOptions o;
  o.units = {unit<SoldierWW1_Soldier>("AtPlane", side), unit<SoldierWW1_Soldier>("AtTank", side),
             unit<SoldierWW1_Tank>("Tank", side),       unit<ArtilleryUnit>("Gun", side),
             unit<SoldierWW1_Plane>("Plane", side),     unit<SoldierWW1_FPS>("Body", side)};
  // The targets are set here because a unit can only point to another once both objects exist in
  // the batch.
  o.extra = [](eng::CreationBatch&, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    auto ai = [&](const char* name) { return objects[name]->getComponent<SoldierWW1_AI>(); };
    // The player's body is left out of this list, so only these five units start at the marker
    // command.
    for (const char* name : {"AtPlane", "AtTank", "Tank", "Gun", "Plane"}) ai(name)->_ActualCommand = kBefore;
    ai("AtPlane")->_TargetEnemy = objects["Plane"]->getComponent<SoldierWW1>();
    ai("AtTank")->_TargetEnemy = objects["Tank"]->getComponent<SoldierWW1>();
    // The plane gets a target as well, so the test can see that no order takes it away.
    ai("Plane")->_TargetEnemy = objects["Tank"]->getComponent<SoldierWW1>();
  };
  return o;
}

TEST(BattleCommands, EveryOrderReachesEachUnitKindItsOwnWay) {
  struct Case {
    BattleCommand order;
    Command side;       // the side's _ActualCommand afterwards
    // A list rather than a last value, so that an order delivered twice, or not at all, shows up.
    Commands infantry;  // what each infantry unit's SetCommand was given
    Command machines;   // tank and field gun
  };
  // The orders fall into groups. General ones reach the side, infantry and machines alike; tank
  // orders reach only the tank and the field gun; flag orders reach only infantry, as a plain
  // Offense or Defense. The columns that stay at the marker matter as much as the others.
  const Case cases[] = {
      {BattleCommand::Defense, Command::Defense, {Command::Defense}, Command::Defense},
      {BattleCommand::Offense, Command::Offense, {Command::Offense}, Command::Offense},
      {BattleCommand::InFight, Command::InFight, {Command::InFight}, Command::InFight},
      {BattleCommand::HoldPosition, Command::HoldPosition, {Command::HoldPosition}, Command::HoldPosition},
      {BattleCommand::Victory, Command::Victory, {Command::Victory}, Command::Victory},
      {BattleCommand::TakeCover, Command::TakeCover, {Command::TakeCover}, Command::TakeCover},
      {BattleCommand::FindCoverTowardsEnemy, Command::FindCoverTowardsEnemy, {Command::FindCoverTowardsEnemy},
       Command::FindCoverTowardsEnemy},
      {BattleCommand::TankOffence, kBefore, {}, Command::Offense},
      {BattleCommand::TankDefence, kBefore, {}, Command::Defense},
      {BattleCommand::FlagOffense, kBefore, {Command::Offense}, kBefore},
      {BattleCommand::FlagDefence, kBefore, {Command::Defense}, kBefore},
      {static_cast<BattleCommand>(2), kBefore, {}, kBefore},  // no order has the value 2
  };
  for (const Faction sideOf : {Faction::Ally, Faction::Enemy}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "side " << static_cast<int>(sideOf) << ", order "
                                      << static_cast<int>(c.order));
      // Each case gets its own world, since received commands pile up and a dropped target would
      // not come back for the next order.
      SidesWorld w(mixedSide(sideOf));
      w.begin();
      FactionController* side = sideOf == Faction::Ally ? w.ally() : w.enemy();
      ASSERT_EQ(side->_FactionSoldiersWW1.size(), 6u);
      BattleCommands* commands = side->BattleCommands();
      // Set after the scene has begun, because a side starts on HoldPosition. Without this a
      // HoldPosition order, or an order that must leave the side alone, could not be told from no
      // write at all.
      commands->_ActualCommand = kBefore;

      commands->SetBattleCommands(c.order, 3);

      EXPECT_EQ(commands->_ActualCommand, c.side);
      EXPECT_EQ(w.unit<SoldierWW1_Soldier>("AtPlane")->receivedCommands(), c.infantry);
      EXPECT_EQ(w.unit<SoldierWW1_Soldier>("AtTank")->receivedCommands(), c.infantry);
      EXPECT_EQ(w.unit<SoldierWW1_Tank>("Tank")->_ActualCommand, c.machines);
      EXPECT_EQ(w.unit<ArtilleryUnit>("Gun")->_ActualCommand, c.machines);
      // The plane has no column in the table: no order changes its command or removes its target.
      EXPECT_EQ(w.unit<SoldierWW1_Plane>("Plane")->_ActualCommand, kBefore);
      EXPECT_TRUE(w.unit<SoldierWW1_Plane>("Plane")->_TargetEnemy);
      // Only an attack makes infantry drop a plane target; ground targets always stay.
      EXPECT_EQ(w.unit<SoldierWW1_Soldier>("AtPlane")->_TargetEnemy.get() == nullptr,
                c.order == BattleCommand::Offense);
      EXPECT_EQ(w.unit<SoldierWW1_Soldier>("AtTank")->_TargetEnemy.get(), w.unit("Tank"));
      // The other side is untouched.
      FactionController* other = sideOf == Faction::Ally ? w.enemy() : w.ally();
      // HoldPosition is the command a side starts with, so finding it here shows that the order
      // did not cross over.
      EXPECT_EQ(other->BattleCommands()->_ActualCommand, Command::HoldPosition);
    }
  }
}

TEST(BattleCommands, TanksCommandOnlyWritesTanksWhoseCommandDiffers) {
  SidesWorld w(mixedSide(Faction::Ally));
  w.begin();
  // The tank already holds the ordered command while the field gun still has Load, so one call
  // meets a unit that matches and one that differs. Both must end on Offense.
  w.unit<SoldierWW1_Tank>("Tank")->_ActualCommand = Command::Offense;
  w.allyCommands()->TanksCommand(Command::Offense);
  EXPECT_EQ(w.unit<SoldierWW1_Tank>("Tank")->_ActualCommand, Command::Offense);
  EXPECT_EQ(w.unit<ArtilleryUnit>("Gun")->_ActualCommand, Command::Offense);
  EXPECT_TRUE(w.unit<SoldierWW1_Soldier>("AtTank")->receivedCommands().empty());
}

TEST(BattleCommands, ReactionsSendTheOpposingSideIntoTheFight) {
  struct Case {
    void (BattleCommands::*reaction)();
    Command expected;
  };
  // The reaction is called on the player's side but commands the other one. After
  // ReactionToDefensive the opposing side is on Offense, while the caller stays on HoldPosition
  // and its infantry hears nothing.
  for (const Case& c : {Case{&BattleCommands::ReactionToOffensive, Command::InFight},
                        Case{&BattleCommands::ReactionToDefensive, Command::Offense}}) {
    SidesOptions o;
    o.units = {unit<SoldierWW1_Soldier>("Mine", Faction::Ally), unit<SoldierWW1_Soldier>("Theirs", Faction::Enemy),
               unit<SoldierWW1_Tank>("TheirTank", Faction::Enemy)};
    SidesWorld w(o);
    w.begin();
    (w.allyCommands()->*c.reaction)();
    EXPECT_EQ(w.enemyCommands()->_ActualCommand, c.expected);
    EXPECT_EQ(w.unit<SoldierWW1_Soldier>("Theirs")->receivedCommands(), Commands{c.expected});
    EXPECT_EQ(w.unit<SoldierWW1_Tank>("TheirTank")->_ActualCommand, c.expected);
    EXPECT_EQ(w.allyCommands()->_ActualCommand, Command::HoldPosition);
    EXPECT_TRUE(w.unit<SoldierWW1_Soldier>("Mine")->receivedCommands().empty());
  }
}

TEST(BattleCommands, OffensiveAfterTimeRunsTheSidesOwnOffensive) {
  SidesOptions o;
  o.units = {unit<SoldierWW1_Soldier>("Mine", Faction::Ally)};
  SidesWorld w(o);
  w.begin();
  // The delay is 0.5 x 64 = 32 frames. As 1/64 is exact in binary, the frame times add up without
  // rounding, and the test can ask for nothing at frame 31 and the order at frame 32.
  w.allyCommands()->SetCommandOffensiveAfterTime(0.5f);
  w.step(31);
  EXPECT_EQ(w.allyCommands()->_ActualCommand, Command::HoldPosition);
  w.step();  // 32 frames of 1/64 s
  EXPECT_EQ(w.allyCommands()->_ActualCommand, Command::Offense);
  // Through the player's side's own form: with its tutorial step and voice line.
  EXPECT_EQ(w.tutorial()->reportedSteps(), std::vector<int>{9});
  EXPECT_EQ(w.voice()->_LastPressedCommandType, CommandType::Attack);
}

TEST(BattleCommands_Ally, EachOrderButtonGivesItsClickTutorialStepAndVoiceLine) {
  struct Case {
    const char* handler;  // bound by name, as the buttons call it
    Command order;
    int clicks;
    std::vector<int> steps;
    CommandType line;  // the order line the voiceover last got; None when it got none
  };
  // Steps are listed in the order reported, so a handler that reports one twice shows as {9, 9}.
  // The plain offensive gives no click and one report, its user-event form one click and two
  // reports.
  const Case cases[] = {
      {"SetCommandOffensive", Command::Offense, 0, {9}, CommandType::Attack},
      {"SetCommandOffensiveUserEvent", Command::Offense, 1, {9, 9}, CommandType::Attack},
      {"SetCommandHoldPosition", Command::HoldPosition, 1, {10}, CommandType::Stop},
      {"SetCommandDefensive", Command::Defense, 1, {}, CommandType::Retreat},
      {"SetCommandDefensiveUserEvent", Command::Defense, 2, {9}, CommandType::Retreat},
      {"SetCommandTakeCover", Command::TakeCover, 1, {8}, CommandType::TakeCover},
      {"SetCommandFindCoverTowardsEnemy", Command::FindCoverTowardsEnemy, 1, {}, CommandType::None},
  };
  for (const Case& c : cases) {
    // The second pass leaves out the tutorial and the voiceover. The order and the clicks must
    // come out the same, so the handlers may not depend on either helper.
    for (const bool withHelpers : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.handler << (withHelpers ? "" : " without tutorial and voiceover"));
      SidesOptions o;
      o.withTutorial = o.withVoiceover = withHelpers;
      o.units = {unit<SoldierWW1_Soldier>("Mine", Faction::Ally)};
      SidesWorld w(o);
      w.begin();
      // The name is resolved to a callable first. An empty result means that no handler answers to
      // that name, and calling it would throw, hence the assertion before the call.
      auto call = eng::Component::methodResolver()(*w.allyCommands(), c.handler);
      ASSERT_TRUE(call);
      call();
      EXPECT_EQ(w.allyCommands()->_ActualCommand, c.order);
      EXPECT_EQ(w.unit<SoldierWW1_Soldier>("Mine")->receivedCommands(), Commands{c.order});
      EXPECT_EQ(w.clicks(), c.clicks);
      if (withHelpers) {
        EXPECT_EQ(w.tutorial()->reportedSteps(), c.steps);
        EXPECT_EQ(w.voice()->_LastPressedCommandType, c.line);
      }
    }
  }
}

TEST(BattleCommands_Ally, ARetreatBlocksFurtherCommandsForExactlyOneSecondOfGameTime) {
  SidesWorld w;
  w.begin();
  BattleCommands_Ally* commands = w.allyCommands();
  commands->SetCommandDefensive();
  EXPECT_TRUE(commands->_IsShortCommandActive);
  // Half of the block, 32 of 64 frames, passes before the pause, so the test also shows that the
  // time already counted survives it.
  w.step(32);
  // Paused time does not count.
  w.runtime().setTimeScale(0);
  // More than three seconds of frames at time scale 0, well over the length of the block, must add
  // nothing to it.
  w.step(200);
  EXPECT_TRUE(commands->_IsShortCommandActive);
  w.runtime().setTimeScale(1);
  // 32 + 31 = 63 frames of game time: one short of the end.
  w.step(31);
  EXPECT_TRUE(commands->_IsShortCommandActive);
  w.step();  // 64 frames of 1/64 s of game time
  EXPECT_FALSE(commands->_IsShortCommandActive);
}

TEST(BattleCommands_Ally, ADrawOfEightSendsTheOpposingSideOnTheOffensive8To39SecondsLater) {
  // Seeds whose first draw in 0..9 is 8, and one whose draw is another value.
  int counterSeed = -1, quietSeed = -1, delay = -1;
  for (int seed = 0; seed < 1000 && (counterSeed < 0 || quietSeed < 0); ++seed) {
    // A generator of the test's own with the same seed yields the same numbers as the shared one
    // will later, so the outcome is known before the game draws.
    eng::Random probe(seed);
    if (probe.rangeIncl(0, 9) == 8) {
      // The draws are made in the order the retreat makes them: first 0 to 9, then the delay from
      // 8 to 39. Another draw added between the two in the game would make this delay wrong.
      if (counterSeed < 0) counterSeed = seed, delay = probe.rangeIncl(8, 39);
    } else if (quietSeed < 0) {
      quietSeed = seed;
    }
  }
  ASSERT_GE(counterSeed, 0);
  ASSERT_GE(delay, 8);
  ASSERT_LE(delay, 39);

  for (const bool counter : {true, false}) {
    SCOPED_TRACE(counter ? "draw of 8" : "other draw");
    SidesOptions o;
    o.units = {unit<SoldierWW1_Soldier>("Theirs", Faction::Enemy)};
    SidesWorld w(o);
    w.begin();
    // Seeded after the scene has begun and right before the order, so that nothing else uses up
    // the first draws.
    eng::Random::shared().seed(counter ? counterSeed : quietSeed);
    w.allyCommands()->SetCommandDefensive();
    EXPECT_EQ(w.allyCommands()->isScheduled("ReactionToDefensive"), counter);
    // One frame short of the delay: for 10 seconds that is 639 frames, and the step below is
    // number 640. The quiet seed runs equally long and must leave the opposing side alone.
    w.step(delay * 64 - 1);
    EXPECT_EQ(w.enemyCommands()->_ActualCommand, Command::HoldPosition);
    w.step();
    EXPECT_EQ(w.enemyCommands()->_ActualCommand, counter ? Command::Offense : Command::HoldPosition);
    EXPECT_EQ(w.unit<SoldierWW1_Soldier>("Theirs")->receivedCommands(),
              counter ? Commands{Command::Offense} : Commands{});
    EXPECT_EQ(w.allyCommands()->_ActualCommand, Command::Defense);
  }
}

// The opposing side with one infantry unit, its script set from `first` while still in the build phase.
struct ScriptWorld {
  explicit ScriptWorld(const EnemyBattleComand* first) : w(options()) {
    w.begin();
    // The side keeps pointers to the steps of the script, so the tests declare the steps before
    // this world and they outlive it.
    if (first) w.enemyCommands()->SetEnemyBattleCommand(first);
  }
  static SidesOptions options() {
    SidesOptions o;
    o.units = {unit<SoldierWW1_Soldier>("Theirs", Faction::Enemy)};
    return o;
  }
  const Commands& given() const { return w.unit<SoldierWW1_Soldier>("Theirs")->receivedCommands(); }
  SidesWorld w;
};

TEST(BattleCommands_Enemy, ATwoStepScriptFiresEachStepItsDelayAfterThePreviousOneNeverWhileBuilding) {
  EnemyBattleComand second;
  second._Command = BattleCommand::Offense;
  second._TimeToExecutiveEnemyBattleComand = 3;
  EnemyBattleComand first;
  first._Command = BattleCommand::Defense;
  first._FlagNumber = 4;
  first._TimeToExecutiveEnemyBattleComand = 2;
  // The asset only wraps the address of the local step, which is why the second step is declared
  // and filled before the first.
  first._NextEnemyBattleComand = eng::Asset<EnemyBattleComand>(&second);

  ScriptWorld s(&first);
  BattleCommands_Enemy* script = s.w.enemyCommands();
  EXPECT_EQ(script->_FlagNumber, 4);
  EXPECT_EQ(script->_NextEnemyBattleCommand.get(), &second);
  // 5 seconds of building against a first delay of 2. The timer must still read 0 afterwards, or
  // the first step would fire early once the fight begins.
  s.w.step(5 * 64);  // the build phase lasts longer than the first delay
  EXPECT_TRUE(s.given().empty());
  EXPECT_EQ(script->_Timer, 0.0f);

  s.w.modes()->_GameMode = GameMode::Strategy;
  // 127 frames bring nothing; the 128th completes the 2 seconds, counted from the end of the build
  // phase.
  s.w.step(2 * 64 - 1);
  EXPECT_TRUE(s.given().empty());
  s.w.step();
  EXPECT_EQ(s.given(), Commands{Command::Defense});
  EXPECT_EQ(script->_ActualCommand, Command::Defense);
  EXPECT_FALSE(script->_EnemyAttack);  // the second step is loaded and counting
  EXPECT_EQ(script->_TimeToEnemyAttack, 3.0f);

  // The 3 seconds count from the moment the first step fired, not from the start of the fight: 191
  // frames bring nothing and the 192nd fires.
  s.w.step(3 * 64 - 1);
  EXPECT_EQ(s.given().size(), 1u);
  s.w.step();
  EXPECT_EQ(s.given(), (Commands{Command::Defense, Command::Offense}));
  EXPECT_EQ(script->_ActualCommand, Command::Offense);

  // After the last step the script is over.
  EXPECT_TRUE(script->_EnemyAttack);
  s.w.step(10 * 64);
  EXPECT_EQ(s.given().size(), 2u);
}

TEST(BattleCommands_Enemy, AFlagStepLeavesTheSidesCommand) {
  EnemyBattleComand step;
  step._Command = BattleCommand::FlagOffense;
  ScriptWorld s(&step);
  s.w.modes()->_GameMode = GameMode::Strategy;
  // The step is given no delay, so one frame is enough. The infantry gets a plain Offense while
  // the side's own command stays what it was.
  s.w.step();
  EXPECT_EQ(s.given(), Commands{Command::Offense});
  EXPECT_EQ(s.w.enemyCommands()->_ActualCommand, Command::HoldPosition);
}

TEST(BattleCommands_Enemy, AStepWithDelayZeroFiresOnTheFirstFrameOutsideTheBuildPhaseInEveryMode) {
  for (const GameMode mode : {GameMode::Strategy, GameMode::Fps, GameMode::Sandbox}) {
    SCOPED_TRACE(static_cast<int>(mode));
    EnemyBattleComand step;
    step._Command = BattleCommand::TakeCover;
    ScriptWorld s(&step);
    // Even a delay of zero has to wait while the build phase lasts.
    s.w.step(3);
    EXPECT_TRUE(s.given().empty());
    s.w.modes()->_GameMode = mode;
    s.w.step();
    EXPECT_EQ(s.given(), Commands{Command::TakeCover});
  }
}

TEST(BattleCommands_Enemy, WithoutAScriptNothingEverActs) {
  ScriptWorld s(nullptr);
  // Without a script the delay stays at -1, which a timer resting at 0 must not take for a time
  // already reached.
  EXPECT_EQ(s.w.enemyCommands()->_TimeToEnemyAttack, -1.0f);
  s.w.modes()->_GameMode = GameMode::Strategy;
  s.w.step(20 * 64);
  EXPECT_TRUE(s.given().empty());
  EXPECT_EQ(s.w.enemyCommands()->_Timer, 0.0f);
  // A finished script leaves this flag true, as the two-step test shows. A side that never had a
  // script keeps it false.
  EXPECT_FALSE(s.w.enemyCommands()->_EnemyAttack);
}

}  // namespace
}  // namespace game
