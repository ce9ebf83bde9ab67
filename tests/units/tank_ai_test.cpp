// The tank's target search and commands, its driving, the once-a-second look ahead and the steering.
#include <gtest/gtest.h>

#include <cmath>

#include "core/battle_commands.hpp"
#include "core/faction_controller.hpp"
#include "tests/units/tank_fixture.hpp"
#include "battlefield/artillery_unit.hpp"
#include "units/soldier_ww1_plane.hpp"
#include "units/spatial_index.hpp"

namespace game {
namespace {

using namespace testing_tank;

constexpr float kDt = TankWorld::kDt;

// Multiplying by (1, 0, 1) drops the height, so a hull that settles or rides above the ground adds
// nothing: (0, 5, 30) and (0, 0, 0) are 30 apart.
float flatDistance(const eng::Vec3& a, const eng::Vec3& b) {
  return eng::math::distance(a * eng::Vec3{1, 0, 1}, b * eng::Vec3{1, 0, 1});
}

// --- Target search --------------------------------------------------------------------------------------------

TEST(TankSearch, PlanesAndFieldGunsAreNeverTargetsADeadNearestIsNoneAndBothRoadsAgree) {
  // Four runs: the nearest target alive or dead, each with the grid and with the plain walk. Every
  // expectation below is the same on both roads.
  for (bool dead : {false, true}) {
    for (bool grid : {true, false}) {
      SCOPED_TRACE(std::string(dead ? "dead nearest, " : "") + (grid ? "grid" : "plain walk"));
      // This switch is shared by the whole process, so it is turned back on after the loops;
      // otherwise later tests would run on the plain walk.
      SpatialIndexSettings::enabled = grid;
      TankOptions o;
      o.tanks = {{"Panzer", Faction::Enemy, {0, 0, 0}}};
      // Enough entries for the grid to be used.
      for (int i = 0; i < 10; ++i)
        o.targets.push_back({"Far " + std::to_string(i), Faction::Ally, {0, 0, 60.0f + 5 * static_cast<float>(i)}});
      // At 30 m it is nearer than the far row, which stands from 60 to 105 m, but farther than the
      // field gun at 5 m and the plane at 8 m. If either of those were accepted, it would win the
      // search.
      o.targets.push_back({"Nearest", Faction::Ally, {-30, 0, 0}});
      o.extra = [](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
        eng::Object* gun = batch.createObject("Field Gun");
        gun->transform().setPosition({5, 0, 0});
        auto* g = gun->addComponent<ArtilleryUnit>();
        g->_Faction = Faction::Ally;
        // With these flags set the gun looks like a tank, so a search that went by the flags alone
        // would pick it.
        g->_IsTank = g->_IsMilitaryEquipment = true;  // listed as a tank, as side-wide orders want it
        eng::Object* plane = batch.createObject("Plane");
        plane->transform().setPosition({0, 0, 8});
        plane->addComponent<SoldierWW1_Plane>()->_Faction = Faction::Ally;
        objects["Field Gun"] = gun;
      };
      TankWorld w(o);
      w.begin();
      // Marked dead only after the scene has started, then searched again by hand, so the result
      // does not depend on when the tank's own next search falls.
      if (dead) w.target("Nearest")->_IsAlive = false;
      SoldierWW1_Tank* t = w.tank("Panzer");
      t->FindNearestEnemy();
      // Taken from the tank's real position, since the lifted hull makes the distance slightly
      // more than 30.
      const float d = eng::math::distance(t->transform().position(), eng::Vec3{-30, 0, 0});
      EXPECT_EQ(t->_NearestEnemySoldier.get(), w.target("Nearest"));
      EXPECT_FLOAT_EQ(t->_NearestEnemyDistance, d);
      // A dead nearest unit is still recorded as nearest with its distance, but it gives no
      // target: the search does not fall back to the living unit at 60 m.
      EXPECT_EQ(t->_TargetEnemy.get(), dead ? nullptr : w.target("Nearest"));
      // The tank's side notes which of its units stands nearest to the enemy, and how near.
      EXPECT_EQ(w.enemy()->_NearestAllySoldierToEnemy.get(), t);
      EXPECT_FLOAT_EQ(w.enemy()->_NearestAllySoldierToEnemyDistance, d);
      // Nearer entries cannot lower a record already below them.
      w.enemy()->_NearestAllySoldierToEnemyDistance = 10;
      // The reference is emptied so that any write would show. The nearest enemy is about 30 m
      // away, more than the recorded 10, so both values must stay.
      w.enemy()->_NearestAllySoldierToEnemy = nullptr;
      t->FindNearestEnemy();
      EXPECT_EQ(w.enemy()->_NearestAllySoldierToEnemy.get(), nullptr);
      EXPECT_FLOAT_EQ(w.enemy()->_NearestAllySoldierToEnemyDistance, 10);
    }
  }
  SpatialIndexSettings::enabled = true;
}

// The distances lie on either side of the 100 m shooting distance. Only the enemy tank changes its
// command with range; the allied one is still attacking at 90 m, where the enemy one holds.
TEST(TankSearch, AnEnemyTankWithAWayDrivesBeyondTheShootingDistanceAndHoldsInsideItAnAllyKeepsItsCommand) {
  struct Case {
    const char* name;
    Faction side;
    float targetAt;
    Command expected;
  };
  const Case cases[] = {{"enemy, 120 m", Faction::Enemy, 120, Command::Offense},
                        {"enemy, 90 m", Faction::Enemy, 90, Command::HoldPosition},
                        {"ally, 120 m", Faction::Ally, 120, Command::Offense},
                        {"ally, 90 m", Faction::Ally, 90, Command::Offense}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Faction them = c.side == Faction::Enemy ? Faction::Ally : Faction::Enemy;
    TankOptions o;
    o.tanks = {{"Tank", c.side, {0, 0, 0}}};
    o.targets = {{"Foe", them, {0, 0, c.targetAt}}};
    TankWorld w(o);
    w.begin();
    SoldierWW1_Tank* t = w.tank("Tank");
    // The way ends at 400 m, well beyond both target distances, so a hold can't come from having
    // arrived.
    w.giveWay(*t, {0, 0, 400});
    t->FindNearestEnemy();
    EXPECT_EQ(t->_TargetEnemy.get(), w.target("Foe"));
    EXPECT_EQ(t->_ActualCommand, c.expected);
  }
}

// Of the side orders tried without a target, only defence makes the tank hold; a hold order still
// gives an attack. A foe at 150 m is out of reach, so the order decides as if there were none,
// while one at 50 m makes the tank hold even under an attack order.
TEST(TankSearch, AnEnemyTankWithoutAWayFollowsItsSidesOrderOnlyWhenItHasNoTargetInReach) {
  struct Case {
    const char* name;
    Command sideOrder;
    float targetAt;  // 0: no target
    Command expected;
  };
  const Case cases[] = {{"attack order, no target", Command::Offense, 0, Command::Offense},
                        {"hold order, no target", Command::HoldPosition, 0, Command::Offense},
                        {"defence order, no target", Command::Defense, 0, Command::HoldPosition},
                        {"defence order, target far", Command::Defense, 150, Command::HoldPosition},
                        {"attack order, target in reach", Command::Offense, 50, Command::HoldPosition}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TankOptions o;
    o.tanks = {{"Panzer", Faction::Enemy, {0, 0, 0}}};
    if (c.targetAt > 0) o.targets = {{"Foe", Faction::Ally, {0, 0, c.targetAt}}};
    TankWorld w(o);
    w.begin();
    // The order has to be in place before the search below, which turns it into the tank's own
    // command.
    w.enemyCommands()->_ActualCommand = c.sideOrder;
    w.tank("Panzer")->FindNearestEnemy();
    EXPECT_EQ(w.tank("Panzer")->_ActualCommand, c.expected);
  }
}

// --- Driving ---------------------------------------------------------------------------------------------------

TEST(TankDriving, AnEnemyTankDrivesUpToItsShootingDistanceAndHolds) {
  TankOptions o;
  o.tanks = {{"Panzer", Faction::Enemy, {0, 0, 0}}};
  o.targets = {{"Foe", Faction::Ally, {0, 0, 125}}};
  TankWorld w(o);
  w.begin();
  w.enemyCommands()->_ActualCommand = Command::Offense;  // a side told to hold stops its attacking tanks
  SoldierWW1_Tank* t = w.tank("Panzer");
  w.giveWay(*t, {0, 0, 400});
  const eng::Vec3 foe = w.target("Foe")->transform().position();
  // Allows 1920 frames, or 30 seconds, for the 25 m or so from the start at 125 m to the shooting
  // distance. A negative result means that the tank never held.
  ASSERT_GT(w.stepUntil([&] { return t->_ActualCommand == Command::HoldPosition; }, 64 * 30), 0);
  const float atHold = eng::math::distance(t->transform().position(), foe);
  EXPECT_LT(atHold, 100);
  // At the top speed of 7.5 m a second, the half second between searches covers 3.75 m, so the
  // hold comes at about 96 m at the closest.
  EXPECT_GT(atHold, 95);  // the search looks twice a second
  w.stepSeconds(8);
  // Braking takes off a share of the remaining speed each frame, so the speed only nears zero and
  // needs a tolerance, while the tracks must be exactly still.
  EXPECT_LT(t->_TankSpeed, 0.01f);
  EXPECT_EQ(t->Tread_L->scrollSpeed, 0);
  // The tank rolls on while it brakes, but by less than 8 m.
  EXPECT_GT(eng::math::distance(t->transform().position(), foe), atHold - 8);
}

TEST(TankDriving, WithoutATargetATankBrakesToAStopWithItsTracksStillWhateverItsCommand) {
  for (Command command : {Command::Offense, Command::Defense, Command::HoldPosition}) {
    SCOPED_TRACE(static_cast<int>(command));
    TankOptions o;
    o.tanks = {{"Tank", Faction::Ally, {0, 0, 0}}};
    TankWorld w(o);
    w.begin();
    SoldierWW1_Tank* t = w.tank("Tank");
    t->_ActualCommand = command;
    t->_TankSpeed = 10;
    w.step();
    // One frame without a target brakes at twice the normal rate. With an acceleration of 1 and
    // frames of 1/64 s, 10 would fall to 9.6875.
    EXPECT_FLOAT_EQ(t->_TankSpeed, eng::math::lerp(10, 0, 2 * kDt * t->_Acceleration));
    w.stepSeconds(6);
    EXPECT_LT(t->_TankSpeed, 0.01f);
    EXPECT_EQ(t->Tread_L->scrollSpeed, 0);
    EXPECT_EQ(t->Tread_R->scrollSpeed, 0);
    // The stop comes from having no target and must not rewrite the command, so that the tank can
    // go on with it once a target appears.
    EXPECT_EQ(t->_ActualCommand, command);
  }
}

// Without a target, the braking rule comes before the drive home: the tank stays 30 m away and its
// command never becomes a hold.
TEST(TankDriving, ADefendingTankGoesHomeOnlyWhileItHoldsATargetAndHoldsWithinThreeMetres) {
  for (bool withTarget : {false, true}) {
    SCOPED_TRACE(withTarget ? "with a target" : "without a target");
    TankOptions o;
    // The hull starts turned by 180 degrees because the tank is later put 30 m along +z from home,
    // which leaves home straight ahead of it.
    o.tanks = {{"Tank", Faction::Ally, {0, 0, 0}, 180, [](SoldierWW1_Tank& t) { t._ActualLerpingSpeed = 2; }}};
    // The foe stands 300 m off to the side, far out of shooting distance, so a hold can only mean
    // that the tank has come home.
    if (withTarget) o.targets = {{"Foe", Faction::Enemy, {300, 0, 0}}};
    TankWorld w(o);
    w.begin();
    SoldierWW1_Tank* t = w.tank("Tank");
    // The start position is read before the tank is moved, as the point that it must return to.
    const eng::Vec3 home = t->_StartPosition;
    t->transform().setPosition(home + eng::Vec3{0, 0, 30});
    t->_ActualCommand = Command::Defense;
    const int frames = w.stepUntil([&] { return t->_ActualCommand == Command::HoldPosition; }, 64 * 40);
    if (!withTarget) {
      // The full 40 seconds pass without a hold, which is what -1 stands for here.
      EXPECT_EQ(frames, -1);
      EXPECT_NEAR(flatDistance(t->transform().position(), home), 30, 0.01f);
      continue;
    }
    ASSERT_GT(frames, 0);
    EXPECT_LT(eng::math::distance(t->transform().position(), home), 3);
    w.stepSeconds(6);
    EXPECT_LT(t->_TankSpeed, 0.01f);
    // Checked again after the roll-out: the tank must come to rest inside the three metres, not
    // just pass through them.
    EXPECT_LT(flatDistance(t->transform().position(), home), 3);
  }
}

// --- Once-a-second probes --------------------------------------------------------------------------------------

TEST(TankProbes, AClearShotStopsAnAttackingTankToHoldButNotThroughAWall) {
  // An allied tank is used because the search leaves its command alone, so a change to hold has to
  // come from the probe. The foe at 60 m is within reach in both runs.
  for (bool wall : {false, true}) {
    SCOPED_TRACE(wall ? "behind a wall" : "in the open");
    TankOptions o;
    o.tanks = {{"Tank", Faction::Ally, {0, 0, 0}}};
    o.targets = {{"Foe", Faction::Enemy, {0, 0, 60}}};
    if (wall)
      o.extra = [](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>&) {
        eng::Object* w = batch.createObject("Wall");
        // Centred at height 2 and 4 m high, the wall stands on the ground and covers 15 m to each
        // side of the line from the tank to the foe.
        w->transform().setPosition({0, 2, 40});
        w->addComponent<eng::BoxCollider>()->setSize({30, 4, 1});
      };
    TankWorld w(o);
    w.begin();
    SoldierWW1_Tank* t = w.tank("Tank");
    w.giveWay(*t, {0, 0, 400});
    t->_TankSpeed = 5;
    // The probe runs once a second, so a timer already at 1 makes it due in the very next step.
    t->_CheckEnemyTimer = 1;
    w.step();
    EXPECT_EQ(t->_ActualCommand, wall ? Command::Offense : Command::HoldPosition);
    if (!wall) {
      // The probe sets the speed to zero at once; ordinary braking from 5 would leave most of it
      // after one frame.
      EXPECT_EQ(t->_TankSpeed, 0);
      EXPECT_EQ(t->Tread_L->scrollSpeed, 0);
    }
  }
}

// A turn to the right is positive. While the side is chosen afresh, an obstacle on the right gives
// -18 and one on the left gives 18; once it is kept, the stored side decides, even if that turns
// the heading toward the obstacle.
TEST(TankProbes, AnObstacleTurnsTheHeadingAwayBySideChosenDuringTheFirstSevenAndAHalfSecondsThenKept) {
  using Side = SoldierWW1_Tank::RotatingSide;
  struct Case {
    const char* name;
    float obstacleX;  // right of the hull when positive
    Command command;
    float obstacleFor;  // seconds the obstacle has been ahead
    Side stored;
    float turn;  // the heading's change of yaw
  };
  // In the rows where the side is chosen afresh, the stored side is the opposite of the expected
  // one, so a probe that failed to replace it would turn the wrong way. The row at 7.5 s has the
  // same obstacle as the first but turns by 18, toward its stored right.
  const Case cases[] = {{"on the right: pass on the left", 2.5f, Command::Offense, 0, Side::Right, -18},
                        {"on the left: pass on the right", -2.5f, Command::Offense, 0, Side::Left, 18},
                        {"still chosen afresh at 7 s", 2.5f, Command::Offense, 7, Side::Right, -18},
                        {"kept from 7.5 s", 2.5f, Command::Offense, 7.5f, Side::Right, 18},
                        {"kept: none turns nothing", 2.5f, Command::Offense, 8, Side::None, 0},
                        {"defending: always afresh", 2.5f, Command::Defense, 8, Side::Right, -18}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TankOptions o;
    o.tanks = {{"Tank", Faction::Ally, {0, 0, 0}}};
    // Straight ahead and out of shooting distance, the foe gives the tank a target without making
    // it stop to shoot.
    o.targets = {{"Foe", Faction::Enemy, {0, 0, 300}}};
    o.extra = [&c](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>&) {
      eng::Object* block = batch.createObject("Block");
      // The block is 1 m wide, so it covers 2 to 3 m to one side of the centre line, 12 m ahead.
      block->transform().setPosition({c.obstacleX, 1, 12});
      block->addComponent<eng::BoxCollider>()->setSize({1, 2, 1});
    };
    TankWorld w(o);
    w.begin();
    SoldierWW1_Tank* t = w.tank("Tank");
    t->_ActualCommand = c.command;
    t->_HaveObstacle = c.obstacleFor > 0;
    // In the 7.5 s row, the probe thus sees the limit itself, which already counts as kept; at 7 s
    // the side is still chosen anew.
    t->_HaveObstacleTimer = c.obstacleFor - kDt;  // the step adds its frame first
    t->_AvoidanceRotatingSide = c.stored;
    t->_CheckEnemyTimer = 1;
    const float before = TankWorld::yawOf(*w.heading("Tank"));
    w.step();
    EXPECT_TRUE(t->_HaveObstacle);
    // The heading object is measured, not the hull, which follows it only gradually. Taking the
    // difference as an angle keeps the result right across the wrap at 180 degrees.
    EXPECT_NEAR(eng::math::deltaAngle(before, TankWorld::yawOf(*w.heading("Tank"))), c.turn, 1e-3f);
  }
}

// With a way, the goal lies to the left while the foe is to the right, so the first row also shows
// that an attacking tank prefers its way to its target.
TEST(TankProbes, AClearWayPointsTheHeadingBackAtTheGoal) {
  struct Case {
    const char* name;
    Command command;
    bool way;
    eng::Vec3 goal;
  };
  const Case cases[] = {{"attacking along a way", Command::Offense, true, {-80, 0, 40}},
                        {"attacking without a way: the target", Command::Offense, false, {150, 0, 150}},
                        {"defending: home", Command::Defense, false, {0, 0.8f, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TankOptions o;
    o.tanks = {{"Tank", Faction::Ally, {0, 0, 0}}};
    o.targets = {{"Foe", Faction::Enemy, {150, 0, 150}}};
    TankWorld w(o);
    w.begin();
    SoldierWW1_Tank* t = w.tank("Tank");
    if (c.way) w.giveWay(*t, c.goal);
    // Moved 20 m back so that home is not the tank's own spot, which would leave no direction to
    // point in.
    t->transform().setPosition({0, kHullLift, -20});
    w.step();
    // Set after the settling step, so nothing that runs during that step can replace the command
    // or the obstacle flag before the probe.
    t->_ActualCommand = c.command;
    t->_HaveObstacle = true;
    // Seen from z -20, the three goals lie at yaws of about -53, 41 and 0 degrees. A heading at 50
    // is wrong for each by far more than the half degree allowed below.
    w.heading("Tank")->transform().setRotation(eng::math::euler(0, 50, 0));
    t->_CheckEnemyTimer = 1;
    w.step();
    EXPECT_FALSE(t->_HaveObstacle);
    // Worked out from where the tank stands after the step, as it may have moved during it.
    const eng::Vec3 want = eng::math::normalize(c.goal - t->transform().position());
    const eng::Vec3 got = w.heading("Tank")->transform().forward();
    EXPECT_LT(eng::math::angle(want, got), 0.5f);
  }
}

// --- Steering --------------------------------------------------------------------------------------------------

struct SteeringWorld {
  // Puts an attacking tank at yaw 0 with a foe far ahead, then turns only its heading, so
  // headingYaw is the angle that the hull still has to turn. A lerpingSpeed of 0 keeps the hull
  // from following the heading.
  explicit SteeringWorld(float headingYaw, float lerpingSpeed = 2) {
    TankOptions o;
    o.tanks = {{"Tank", Faction::Ally, {0, 0, 0}, 0, [lerpingSpeed](SoldierWW1_Tank& t) {
                  t._ActualLerpingSpeed = lerpingSpeed;
                }}};
    o.targets = {{"Foe", Faction::Enemy, {0, 0, 300}}};
    w = std::make_unique<TankWorld>(o);
    w->begin();
    t = w->tank("Tank");
    t->_ActualCommand = Command::Offense;
    t->_CheckEnemyTimer = -1000;  // no probe turns the heading back
    w->heading("Tank")->transform().setRotation(eng::math::euler(0, headingYaw, 0));
  }
  std::unique_ptr<TankWorld> w;
  // Belongs to the world above and is valid only as long as that lives.
  SoldierWW1_Tank* t = nullptr;
};

TEST(TankSteering, BeyondFifteenDegreesItTurnsOnTheSpotWithTracksAtPointFiveFiveWhileBraking) {
  for (float yaw : {40.0f, -40.0f}) {
    SCOPED_TRACE(yaw);
    SteeringWorld s(yaw);
    s.t->_TankSpeed = 10;
    const float acc = s.t->_Acceleration;
    s.w->step();
    // Two brakings act in the same frame, one at the double rate and one at the single rate. With
    // an acceleration of 1 and frames of 1/64 s, 10 would become about 9.54.
    const float braked = eng::math::lerp(eng::math::lerp(10, 0, 2 * kDt * acc), 0, kDt * acc);
    EXPECT_FLOAT_EQ(s.t->_TankSpeed, braked);
    // Driving forward scrolls a track negatively, so for a right turn the left track runs forward
    // and the right one backward, and the other way round for a left turn.
    EXPECT_FLOAT_EQ(s.t->Tread_L->scrollSpeed, yaw > 0 ? -0.55f : 0.55f);
    EXPECT_FLOAT_EQ(s.t->Tread_R->scrollSpeed, yaw > 0 ? 0.55f : -0.55f);
    // From rest it turns toward the heading in place.
    s.t->_TankSpeed = 0;
    // One more step passes before the start values are read, so the eight measured steps begin
    // with the tank already at rest.
    s.w->step();
    const eng::Vec3 start = s.t->transform().position();
    const float yawBefore = TankWorld::yawOf(s.t->object());
    s.w->step(8);
    const float yawAfter = TankWorld::yawOf(s.t->object());
    // Multiplying by the wanted yaw makes one check serve both directions: a turn toward 40 grows
    // the yaw, one toward -40 lowers it, and both products are positive.
    EXPECT_GT((yawAfter - yawBefore) * yaw, 0);
    // The hull must approach the heading without swinging past it.
    EXPECT_LT(std::abs(yawAfter), std::abs(yaw));
    EXPECT_EQ(s.t->_TankSpeed, 0);
    EXPECT_LT(flatDistance(s.t->transform().position(), start), 0.01f);
  }
}

TEST(TankSteering, AtExactlyFifteenDegreesItDoesNotTurnAndBrakesAtTheDoubleRate) {
  // The heading swept over the last few hundred representable yaws below and above 15 degrees, the hull
  // held still (it does not turn toward the heading here): below, it speeds up straight on; above, it
  // turns and brakes; at 15 degrees exactly, it brakes at the double rate without turning.
  SteeringWorld s(0, /*lerpingSpeed=*/0);
  eng::Transform& heading = s.w->heading("Tank")->transform();
  const float acc = s.t->_Acceleration;
  const float accelerated = eng::math::lerp(10, 20, kDt * acc);
  const float braked = eng::math::lerp(10, 0, 2 * kDt * acc);
  enum Regime { Speeding = 0, Braking = 1, Turning = 2 };
  std::vector<Regime> seen;
  int braking = 0;
  float yaw = 15;
  // Near 15, neighbouring floats are about a millionth of a degree apart, so 300 steps go back
  // only some 0.0003 degrees.
  for (int i = 0; i < 300; ++i) yaw = std::nextafter(yaw, 0.0f);
  // The sweep covers 300 values below 15, then 15 itself, then 299 above it. Speed and tracks are
  // reset on each pass so that every yaw starts from the same state.
  for (int i = 0; i < 600; ++i, yaw = std::nextafter(yaw, 90.0f)) {
    heading.setRotation(eng::math::euler(0, yaw, 0));
    s.t->_TankSpeed = 10;
    // A value that no regime produces, so a track reading of -0.55 must have been written by this
    // step and not left over from the last one.
    s.t->Tread_L->scrollSpeed = s.t->Tread_R->scrollSpeed = 0.3f;
    s.w->step();
    const bool turning = s.t->Tread_L->scrollSpeed == -0.55f;
    // Turning is tested first because a turning tank also loses speed and would otherwise pass for
    // one that only brakes.
    Regime r = turning ? Turning : (s.t->_TankSpeed > 10 ? Speeding : Braking);
    if (r == Speeding) {
      EXPECT_FLOAT_EQ(s.t->_TankSpeed, accelerated);
    } else if (r == Braking) {
      ++braking;
      EXPECT_FLOAT_EQ(s.t->_TankSpeed, braked);
      EXPECT_FLOAT_EQ(s.t->Tread_L->scrollSpeed, -braked / 10);  // driving straight on
      EXPECT_FLOAT_EQ(s.t->Tread_R->scrollSpeed, -braked / 10);
    }
    // Only changes of regime are stored, so the exact list expected below also rules out any
    // flicker back at the limit.
    if (seen.empty() || seen.back() != r) seen.push_back(r);
  }
  EXPECT_EQ(seen, (std::vector<Regime>{Speeding, Braking, Turning}));
  // At least one rather than exactly one, since rounding in the rotation can bring several
  // neighbouring yaws to the same measured angle.
  EXPECT_GE(braking, 1);
}

TEST(TankSteering, StraightAheadItAcceleratesTowardItsTopSpeedAndMovesAFixedDistanceEachPhysicsStep) {
  SteeringWorld s(0);
  const float acc = s.t->_Acceleration;
  s.w->step();
  EXPECT_FLOAT_EQ(s.t->_TankSpeed, eng::math::lerp(0, 20, kDt * acc));
  s.w->stepSeconds(10);
  EXPECT_GT(s.t->_TankSpeed, 19.9f);
  // Each frame closes a share of the gap to 20, so the speed comes close to its top but never
  // passes it.
  EXPECT_LE(s.t->_TankSpeed, 20);
  EXPECT_FLOAT_EQ(s.t->Tread_L->scrollSpeed, -s.t->_TankSpeed / 10);
  // At top speed: 0.15 m every 0.02 s step, 7.5 m a second.
  const eng::Vec3 before = s.t->transform().position();
  s.w->step(64);
  // The 64 frames last one second and hold 50 physics steps. The tolerance of 0.05 m is a third of
  // one step's 0.15 m, so a single step too many or too few fails.
  EXPECT_NEAR(s.t->transform().position().z - before.z, 50 * 20 * 0.0075f, 0.05f);
  EXPECT_NEAR(s.t->transform().position().x, before.x, 0.01f);
}

TEST(TankSteering, ItClimbsARiseAndStaysOnTheGround) {
  TankOptions o;
  o.tanks = {{"Tank", Faction::Ally, {0, 0, 0}, 0, [](SoldierWW1_Tank& t) {
                t._StartComand = Command::Offense;
                t._ObjectsToAvoidLayermask = 0;  // the rise is no obstacle
              }}};
  o.targets = {{"Foe", Faction::Enemy, {0, 3, 400}}};
  // A 10 degree ramp from z 10 up to a plateau 3 m high.
  const float slope = 10 * eng::math::kDeg2Rad;
  // The length along the slope: 3 m of height at 10 degrees takes about 17.3 m of ramp, or about
  // 17 m on the flat.
  const float rampLength = 3 / std::sin(slope);
  o.extra = [&](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>&) {
    eng::Object* ramp = batch.createObject("Ramp");
    ramp->setLayer(10);
    const float half = rampLength / 2;
    // The centre sits half the box's 1 m thickness below the middle of the slope, measured square
    // to it, so that the upper face starts at ground height at z 10 and ends 3 m up.
    ramp->transform().setPosition(
        {0, 1.5f - 0.5f * std::cos(slope), 10 + half * std::cos(slope) + 0.5f * std::sin(slope)});
    // A negative pitch lifts the far end, so the ramp rises along +z.
    ramp->transform().setRotation(eng::math::euler(-10, 0, 0));
    ramp->addComponent<eng::BoxCollider>()->setSize({20, 1, rampLength});
    eng::Object* plateau = batch.createObject("Plateau");
    plateau->setLayer(10);
    const float top = 10 + rampLength * std::cos(slope);
    // The plateau is 200 m long and begins where the ramp ends, at about z 27; its centre at 2.5
    // with a thickness of 1 puts its top at 3.
    plateau->transform().setPosition({0, 2.5f, top + 100});
    plateau->addComponent<eng::BoxCollider>()->setSize({20, 1, 200});
  };
  TankWorld w(o);
  w.begin();
  SoldierWW1_Tank* t = w.tank("Tank");
  // In these 20 seconds the tank covers at most 150 m, so it neither runs off the plateau, which
  // ends at about z 227, nor comes within shooting distance of the foe at 400.
  for (int frame = 0; frame < 64 * 20; ++frame) {
    w.step();
    const eng::Vec3 p = t->transform().position();
    // The ground under the hull's centre: flat, the ramp, the plateau.
    const float ground = eng::math::clamp((p.z - 10) * std::tan(slope), 0.0f, 3.0f);
    ASSERT_GT(p.y - ground, kHullLift - 0.3f) << "frame " << frame;
    ASSERT_LT(p.y - ground, kHullLift + 0.8f) << "frame " << frame;
  }
  // Far enough past the crest at about z 27 that the whole climb is behind the tank and the height
  // below is measured on the plateau.
  EXPECT_GT(t->transform().position().z, 10 + rampLength + 10);
  EXPECT_NEAR(t->transform().position().y, 3 + kHullLift, 0.1f);
}

}  // namespace
}  // namespace game
