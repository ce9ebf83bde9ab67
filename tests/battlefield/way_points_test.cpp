// Unit paths: checkpoint texts, loading and copying points into their slots, removal and clean-up, reach
// and contact progress, the start-area selector and the link lines.
#include <gtest/gtest.h>

#include "battlefield/way_point.hpp"
#include "battlefield/way_points_manager.hpp"
#include "battlefield/waypoint_unit_selector.hpp"
#include "engine/base/log.hpp"
#include "engine/render/line_renderer.hpp"
#include "sandbox/item.hpp"
#include "tests/battlefield/path_fixture.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace game {
namespace {

using GlobalEnums::Command;
using GlobalEnums::Faction;
using GlobalEnums::GameMode;
using testing_field::PathWorld;

TEST(CheckpointText, ReadsWayOrderAndModeAndRefusesWhatNamesNoSlot) {
  struct Case {
    const char* text;
    bool valid;
    int way, order, mode;  // mode -1: none
    bool warns;
  };
  // Way runs up to 255 and order from 0 to 4095. Numbers that can be read but lie outside give a
  // warning; text that is no number, or too big for an int like 99999999999, is refused silently.
  // A bad mode never refuses the text: it is just left out, with a warning if it was a number.
  // Anything after the third part is ignored.
  const Case cases[] = {
      {"4_2_1", true, 4, 2, 1, false},      {"7_0", true, 7, 0, -1, false},
      {"+3_1_2", true, 3, 1, 2, false},     {"1_2_1_9", true, 1, 2, 1, false},
      {"1_2_x", true, 1, 2, -1, false},     {"1_2_", true, 1, 2, -1, false},
      {"1_2_7", true, 1, 2, -1, true},      {"1_2_-1", true, 1, 2, -1, true},
      {"-3_2_0", true, -3, 2, 0, false},    {"255_4095", true, 255, 4095, -1, false},
      {"", false, 0, 0, 0, false},          {"12", false, 0, 0, 0, false},
      {"_1", false, 0, 0, 0, false},        {"1_", false, 0, 0, 0, false},
      {"a_1_0", false, 0, 0, 0, false},     {"1_ 2", false, 0, 0, 0, false},
      {"1_99999999999", false, 0, 0, 0, false},
      {"1_-1_0", false, 0, 0, 0, true},     {"1_4096", false, 0, 0, 0, true},
      {"256_0", false, 0, 0, 0, true},      {"2_2000000000_0", false, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new capture for each text, so a warning from one row cannot count for the next.
    eng::LogCapture log;
    const auto read = CheckpointText::parse(c.text);
    ASSERT_EQ(read.has_value(), c.valid);
    bool warned = false;
    // Looks for this one kind of message, so other log lines do not disturb the result.
    for (const auto& line : log.lines()) warned |= line.text.starts_with("Path point text");
    EXPECT_EQ(warned, c.warns);
    if (!c.valid) continue;
    EXPECT_EQ(read->wayIndex, c.way);
    EXPECT_EQ(read->orderIndex, c.order);
    // A text without a usable mode leaves it empty, which the table writes as -1.
    EXPECT_EQ(read->mode ? static_cast<int>(*read->mode) : -1, c.mode);
  }
  EXPECT_EQ(CheckpointText::format(4, 2, 1), "4_2_1");
}

// A point takes a place when its first frame runs. One whose text names no slot is appended to the
// active way of its side, and its text is then rewritten to the slot it got.
TEST(WayPoints, TheManagerMakesTheBaseWaysAndNewPointsJoinTheirSidesActiveWay) {
  PathWorld w(GameMode::Sandbox);
  ASSERT_EQ(w.manager()._Ways.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(w.way(i)._WayIndex, i);
    EXPECT_EQ(static_cast<int>(w.way(i)._WayType), i);
  }
  // With the Allied active way set to 0, Allied and FPS points share that way, which is why f0
  // stands between a0 and a1 below.
  w.manager()._ActiveAllyWayIndex = 0;  // a side's active way, whichever it is
  WayPoint* a0 = w.point(WayType::Ally, "");
  WayPoint* e0 = w.point(WayType::Enemy, "junk");
  WayPoint* f0 = w.point(WayType::FPS, "");
  // Order 100000 is over the limit of 4095. Were it accepted, the way would have to be filled up
  // with empty slots to reach it; instead the point lands third, as "0_2_0".
  WayPoint* a1 = w.point(WayType::Ally, "1_100000_0");  // hostile: no text, and no padding
  w.step();
  EXPECT_EQ(w.order(0), (std::vector<WayPoint*>{a0, f0, a1}));
  EXPECT_EQ(w.order(2), (std::vector<WayPoint*>{e0}));
  EXPECT_EQ(w.text(a1), "0_2_0");
  EXPECT_EQ(w.text(e0), "2_0_0");
  EXPECT_EQ(a1->_PreviousPoint.get(), f0);
  EXPECT_EQ(f0->_NextPoint.get(), a1);
  EXPECT_EQ(w.manager()._Ways.size(), 3u);
}

// Each point goes into the slot its text names, however late it arrives, so the order of creation
// (2, 0, 3, 1) leaves no trace. The last part of the text, 1, is the Loop mode.
TEST(WayPoints, PointsLoadedInAnyOrderRebuildTheirWaysInSavedOrder) {
  PathWorld w(GameMode::Sandbox);
  WayPoint* p2 = w.point(WayType::Ally, "3_2_1");
  WayPoint* p0 = w.point(WayType::Ally, "3_0_1");
  WayPoint* p3 = w.point(WayType::Ally, "3_3_1");
  WayPoint* p1 = w.point(WayType::Ally, "3_1_1");
  w.step();
  EXPECT_EQ(w.order(3), (std::vector<WayPoint*>{p0, p1, p2, p3}));
  EXPECT_EQ(w.way(3)._WayMode, WayMode::Loop);
  EXPECT_EQ(w.text(p3), "3_3_1");
  EXPECT_EQ(p1->_PreviousPoint.get(), p0);
  EXPECT_EQ(p1->_NextPoint.get(), p2);
  EXPECT_EQ(p3->_NextPoint.get(), nullptr);  // a loop's last point links to nothing
  // Outlasts the half second after which ways with holes are closed up, and shows that a way
  // without holes is left alone.
  w.stepFor(1);
  EXPECT_EQ(w.order(3), (std::vector<WayPoint*>{p0, p1, p2, p3}));
}

TEST(WayPoints, AWayMissingAPointClosesUpHalfASecondAfterTheLastInsertThatLeftAHole) {
  PathWorld w(GameMode::Sandbox);
  WayPoint* a = w.point(WayType::Enemy, "5_0_0");
  WayPoint* c = w.point(WayType::Enemy, "5_2_2");
  w.step();
  // Two points but three slots: slot 1 is held open in case its point is still to load.
  EXPECT_EQ(w.way(5)._WayPoints.size(), 3u);
  EXPECT_EQ(w.way(5)._WayMode, WayMode::PingPong);
  w.stepFor(0.3f);
  WayPoint* late = w.point(WayType::Ally, "6_1_0");  // a hole in another way re-arms the wait
  w.step();
  // About 0.7 s after the first hole but 0.4 s after the second one, so the wait has indeed begun
  // anew; 0.15 s later it is over for both ways.
  w.stepFor(0.4f);
  EXPECT_EQ(w.way(5)._WayPoints.size(), 3u);
  w.stepFor(0.15f);
  EXPECT_EQ(w.order(5), (std::vector<WayPoint*>{a, c}));
  // Closing up moves the point from slot 2 to slot 1 and rewrites its text, while the mode at the
  // end, 2, stays.
  EXPECT_EQ(w.text(c), "5_1_2");
  EXPECT_EQ(a->_NextPoint.get(), c);
  EXPECT_EQ(c->_PreviousPoint.get(), a);
  EXPECT_EQ(w.order(6), (std::vector<WayPoint*>{late}));
  EXPECT_EQ(w.text(late), "6_0_0");
}

// Asking for way 7 when there are three creates ways 3 to 7, hence eight in all. The point's text
// then changes the way's type but, naming no mode, leaves Loop in place, and the point's own text
// gains it as "7_0_1".
TEST(WayPoints, ATextWithoutModeCreatesTheMissingWaysAndKeepsTheMode) {
  PathWorld w(GameMode::Sandbox);
  w.manager().EnsureWayExists(7, WayType::Ally);
  w.manager().SetWayMode(7, WayMode::Loop);
  WayPoint* p = w.point(WayType::Enemy, "7_0");
  WayPoint* q = w.point(WayType::Enemy, "-2_0_0");  // a negative way index is way 0
  w.step();
  ASSERT_EQ(w.manager()._Ways.size(), 8u);
  EXPECT_EQ(w.way(7)._WayType, WayType::Enemy);  // retyped by the point
  EXPECT_EQ(w.way(7)._WayMode, WayMode::Loop);
  EXPECT_EQ(w.order(7), (std::vector<WayPoint*>{p}));
  EXPECT_EQ(w.text(p), "7_0_1");
  EXPECT_EQ(w.order(0), (std::vector<WayPoint*>{q}));
}

TEST(WayPoints, CopiesLandBesideTheCopiedPoint) {
  struct Case {
    int copied;
    std::vector<int> order;  // -1 is the copy
  };
  // A copy of the first point goes in front of it, and a copy of any later one goes behind it.
  for (const Case& c : {Case{0, {-1, 0, 1, 2}}, Case{1, {0, 1, -1, 2}}, Case{2, {0, 1, 2, -1}}}) {
    SCOPED_TRACE(c.copied);
    PathWorld w(GameMode::Sandbox);
    std::vector<WayPoint*> points;
    for (int i = 0; i < 3; ++i) points.push_back(w.point(WayType::Ally, ""));
    w.step();
    // No step runs between this and DuplicateWayPoint, because in its first frame a point without
    // text would be appended to the active way by itself.
    WayPoint* copy = w.point(WayType::Ally, "");
    w.manager().DuplicateWayPoint(copy, 1, c.copied);
    std::vector<WayPoint*> expected;
    for (int i : c.order) expected.push_back(i < 0 ? copy : points[static_cast<size_t>(i)]);
    EXPECT_EQ(w.order(1), expected);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w.text(expected[static_cast<size_t>(i)]), "1_" + std::to_string(i) + "_0");
  }
}

// Ways are known by index, so dropping one shifts those after it, and with them the active index
// and the texts of their points.
TEST(WayPoints, RemovalRenumbersClampsTheGoalAndDropsEmptyInactiveWays) {
  PathWorld w(GameMode::Sandbox);
  WayPoint* a = w.point(WayType::Ally, "1_0_0");
  WayPoint* b = w.point(WayType::Ally, "1_1_0");
  WayPoint* c = w.point(WayType::Ally, "1_2_0");
  WayPoint* lone = w.point(WayType::Ally, "3_0_0");
  WayPoint* four = w.point(WayType::Ally, "4_0_1");
  WayPoint* five = w.point(WayType::Ally, "5_0_0");
  w.step();
  w.manager()._ActiveAllyWayIndex = 5;
  w.way(1)._CurrentWaypointIndex = 2;

  w.destroy(a);  // an earlier point: the index stays and is clamped
  EXPECT_EQ(w.order(1), (std::vector<WayPoint*>{b, c}));
  EXPECT_EQ(w.text(c), "1_1_0");
  EXPECT_EQ(b->_PreviousPoint.get(), nullptr);
  // The goal was index 2, the point c. Two points are left, so the index is clamped to 1, which is
  // where c now stands.
  EXPECT_EQ(w.way(1)._CurrentWaypointIndex, 1);

  const std::shared_ptr<Way> dropped = w.manager()._Ways[3];
  w.destroy(lone);
  // Way 3 was empty, not active and not one of the three base ways, so it went. Ways 4 and 5 moved
  // down by one, and the active index followed from 5 to 4.
  ASSERT_EQ(w.manager()._Ways.size(), 5u);
  EXPECT_EQ(w.manager()._ActiveAllyWayIndex, 4);
  EXPECT_EQ(w.order(3), (std::vector<WayPoint*>{four}));
  EXPECT_EQ(w.text(four), "3_0_1");
  EXPECT_EQ(w.text(five), "4_0_0");
  // A count of 1 means that the manager has let go and the test's own pointer is the last.
  EXPECT_EQ(dropped.use_count(), 1);  // still readable by whoever held it

  w.destroy(five);  // the active way stays even when empty
  EXPECT_EQ(w.manager()._Ways.size(), 5u);
  w.destroy(b);
  w.destroy(c);
  EXPECT_EQ(w.way(1)._CurrentWaypointIndex, 0);
  EXPECT_EQ(w.manager()._Ways.size(), 5u);  // base ways stay
}

TEST(WayPoints, ReachIsHorizontalStrictAndLargerForVehicles) {
  struct Case {
    bool tank;
    float distance;
    bool advances;
  };
  // The limit is 6 m for infantry and 14 m for a tank, and exactly at the limit does not count.
  // The units are placed 30 m below or 40 m above the point, so any use of height would make the
  // near rows fail.
  for (const Case c : {Case{false, 5.9f, true}, Case{false, 6.0f, false}, Case{false, 10, false},
                       Case{true, 10, true}, Case{true, 13.9f, true}, Case{true, 14.0f, false}}) {
    SCOPED_TRACE(testing::Message() << c.tank << " " << c.distance);
    PathWorld w(GameMode::Strategy);
    w.point(WayType::Ally, "", true, {0, 0, 0});
    // Far enough away that the unit cannot reach it too and move the index on to 2.
    w.point(WayType::Ally, "", true, {0, 0, 100});
    w.step();
    SoldierWW1* unit = c.tank ? static_cast<SoldierWW1*>(w.tank(Faction::Ally, {c.distance, 40, 0}))
                              : w.rifleman(Faction::Ally, {c.distance, -30, 0});
    w.way(1).RegisterSoldier(unit);
    w.step();
    EXPECT_EQ(w.way(1)._CurrentWaypointIndex, c.advances ? 1 : 0);
  }
}

TEST(WayPoints, OneWayLoopAndPingPongStepAndCommandAsTheirModeSays) {
  struct Case {
    WayMode mode;
    int points;
    std::vector<int> indices;
    std::vector<Command> commands;
  };
  // OneWay runs past its last point to index 3 and stays there, giving HoldPosition once. Loop
  // wraps from 2 to 0; PingPong turns round at both ends. With a single point both stay at 0 but
  // still give a command for each arrival.
  const Case cases[] = {
      {WayMode::OneWay, 3, {1, 2, 3, 3, 3}, {Command::Offense, Command::Offense, Command::HoldPosition}},
      {WayMode::Loop, 3, {1, 2, 0, 1}, std::vector<Command>(4, Command::Offense)},
      {WayMode::PingPong, 3, {1, 2, 1, 0, 1}, std::vector<Command>(5, Command::Offense)},
      {WayMode::Loop, 1, {0, 0, 0}, std::vector<Command>(3, Command::Offense)},
      {WayMode::PingPong, 1, {0, 0}, std::vector<Command>(2, Command::Offense)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " with " << c.points);
    PathWorld w(GameMode::Strategy);
    // Points 50 m apart and a unit that starts 100 m from the first one keep it from reaching a
    // goal before it is put there.
    for (int i = 0; i < c.points; ++i) w.point(WayType::Ally, "", true, {0, 0, 50.0f * static_cast<float>(i)});
    w.step();
    w.manager().SetWayMode(1, c.mode);
    SoldierWW1_Soldier* rifleman = w.rifleman(Faction::Ally, {100, 0, 0});
    w.way(1).RegisterSoldier(rifleman);
    // Registering already sets the command, yet it does not show in receivedCommands(): the lists
    // in the table hold just what arrivals cause.
    EXPECT_EQ(rifleman->_ActualCommand, Command::Offense);
    for (const int expected : c.indices) {
      // Null once a OneWay path is finished; the unit then stays where it is for the remaining
      // steps.
      WayPoint* goal = w.way(1).GetCurrentWaypoint();
      if (goal) rifleman->transform().setPosition(goal->transform().position());
      w.step();  // one advance a frame, however long the unit stands on the point
      EXPECT_EQ(w.way(1)._CurrentWaypointIndex, expected);
    }
    EXPECT_EQ(rifleman->receivedCommands(), c.commands);
    if (c.mode == WayMode::OneWay) {
      EXPECT_EQ(w.way(1).GetCurrentWaypoint(), nullptr);
    }
  }
}

TEST(WayPoints, NothingMovesWhileABattleIsBuiltAndNoUnitIsListedTwice) {
  for (const GameMode mode : {GameMode::Building, GameMode::Sandbox}) {
    PathWorld w(mode);
    w.point(WayType::Ally, "", true, {0, 0, 0});
    w.point(WayType::Ally, "", true, {0, 0, 50});
    w.step();
    // Stands right on the first point, so the index would move at once if progress were not held
    // back in these modes.
    SoldierWW1_Soldier* rifleman = w.rifleman(Faction::Ally, {0, 0, 0});
    w.way(1).RegisterSoldier(rifleman);
    // The second registration must be ignored, or the unit would get each command of the way
    // twice.
    w.way(1).RegisterSoldier(rifleman);
    EXPECT_EQ(w.way(1)._WayRegisteredSoldiers.size(), 1u);
    w.step(3);
    EXPECT_EQ(w.way(1)._CurrentWaypointIndex, 0);
    EXPECT_TRUE(rifleman->receivedCommands().empty());
  }
}

TEST(WayPoints, ContactBySameSideUnitOnItsOwnWayAdvancesIt) {
  struct Case {
    Faction side;
    WayType type;
    bool onWay;
    bool advances;
  };
  // Contact counts when the unit is of the way's side and registered on it. The last three rows
  // break one condition at a time: a neutral unit, one of the other side, and one of the right
  // side that was never registered.
  for (const Case c : {Case{Faction::Ally, WayType::Ally, true, true}, Case{Faction::Enemy, WayType::Enemy, true, true},
                       Case{Faction::Neutral, WayType::Ally, true, false},
                       Case{Faction::Enemy, WayType::Ally, true, false}, Case{Faction::Ally, WayType::Ally, false, false}}) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.side) << static_cast<int>(c.type) << c.onWay);
    PathWorld w(GameMode::Building);  // no reach checks: contact alone
    WayPoint* first = w.point(c.type, "", true, {0, 0, 0});
    w.point(c.type, "", true, {0, 0, 50});
    w.trigger(first->object(), 1);
    w.step();
    first->setEnabled(false);  // contact still counts with the point's steps off
    const int wayIndex = c.type == WayType::Ally ? 1 : 2;
    SoldierWW1_Soldier* unit = w.rifleman(c.side, {20, 0, 0}, true);
    if (c.onWay) w.way(wayIndex).RegisterSoldier(unit);
    w.step(2);
    // The unit is still 20 m away from a trigger of radius 1, so the advance below can come from
    // the contact alone.
    EXPECT_EQ(w.way(wayIndex)._CurrentWaypointIndex, 0);
    unit->transform().setPosition({0, 0, 0});
    w.step(2);
    EXPECT_EQ(w.way(wayIndex)._CurrentWaypointIndex, c.advances ? 1 : 0);
  }
}

// The area hangs under the first point and stays inactive until the battle starts. Once active it
// finds the units inside its trigger, puts the fitting ones on the point's way and later removes
// itself.
TEST(WayPoints, AnEnabledStartAreaRegistersTheLivingUnitsInsideOnceEachAndGoesAfterASecond) {
  PathWorld w(GameMode::Strategy);
  WayPoint* first = w.point(WayType::Ally, "", true, {0, 0, 0});
  eng::Object* area = w.object("StartArea", {0, 0, 0}, &first->object());
  // Switched off before the selector is added, so that it cannot begin its work during set-up.
  area->setActive(false);
  w.trigger(*area, 5);
  area->addComponent<WaypointUnitSelector>()->_MyWaypoint = first;
  first->_UnitAreaSelector = area;
  SoldierWW1_Soldier* inside = w.rifleman(Faction::Ally, {2, 0, 0}, true);
  SoldierWW1_Soldier* dead = w.rifleman(Faction::Ally, {-2, 0, 0}, true);
  dead->_IsAlive = false;
  SoldierWW1_Soldier* enemy = w.rifleman(Faction::Enemy, {0, 0, 2}, true);
  SoldierWW1_Soldier* outside = w.rifleman(Faction::Ally, {20, 0, 0}, true);
  w.step(3);
  EXPECT_TRUE(w.way(1)._WayRegisteredSoldiers.empty());  // nothing before the battle starts
  eng::Ref<eng::Object> areaRef = area;
  area->setActive(true);
  w.step(3);
  // Three steps inside the area and still one entry: the dead man and the enemy are passed over,
  // and the man at 20 m is outside the radius of 5.
  ASSERT_EQ(w.way(1)._WayRegisteredSoldiers.size(), 1u);
  EXPECT_EQ(w.way(1)._WayRegisteredSoldiers[0].get(), inside);
  // Taken onto the way it moves on, reaches the way's only point at once and holds there.
  EXPECT_EQ(inside->receivedCommands().back(), Command::HoldPosition);
  EXPECT_EQ(inside->_MyWay.get(), &w.way(1));
  for (const SoldierWW1_Soldier* s : {dead, enemy, outside}) EXPECT_EQ(s->_MyWay, nullptr);
  w.stepFor(1.1f);
  EXPECT_FALSE(areaRef);
}

TEST(WayPoints, LinkLinesRunAboveThePointsInTheTypeColourAndCloseALoop) {
  PathWorld w(GameMode::Strategy);
  WayPoint* a = w.point(WayType::Enemy, "", true, {0, 0, 0});
  WayPoint* b = w.point(WayType::Enemy, "", true, {10, 2, 0});
  WayPoint* c = w.point(WayType::Enemy, "", true, {10, 0, 10});
  w.step(2);
  const eng::LineRenderer* ab = a->_LineRenderer.get();
  ASSERT_NE(ab, nullptr);
  EXPECT_TRUE(ab->enabled());
  // Each end is raised by 1.5 m over its own point, so the second, at height 2, comes out at 3.5.
  EXPECT_EQ(ab->positions(), (std::vector<eng::Vec3>{{0, 1.5f, 0}, {10, 3.5f, 0}}));
  EXPECT_EQ(ab->startColor, (eng::Color{1, 0, 0, 0.75f}));
  EXPECT_FLOAT_EQ(ab->startWidth, 0.2f);
  EXPECT_EQ(ab->capVertices, 4);
  ASSERT_NE(WayPoint::_LineMaterial, nullptr);
  // The material is a static shared by the points, so changing it would change the lines of all
  // points that use it.
  EXPECT_EQ(ab->sharedMaterial(), WayPoint::_LineMaterial);
  EXPECT_EQ(WayPoint::_LineMaterial->shader(), "Legacy Shaders/Particles/Alpha Blended Premultiply");
  // The last point of a way that is not a loop has nothing to lead to, so its line is off.
  EXPECT_FALSE(c->_LineRenderer->enabled());
  w.manager().ToggleActiveEnemyWayMode();  // Loop
  w.step();
  EXPECT_TRUE(c->_LineRenderer->enabled());
  // The closing line runs from the last point back to the first, although a loop's last point has
  // no _NextPoint; it has to be worked out from the way.
  EXPECT_EQ(c->_LineRenderer->positions(), (std::vector<eng::Vec3>{{10, 1.5f, 10}, {0, 1.5f, 0}}));
  b->object().setActive(false);
  w.step();
  // With b inactive there is nothing to draw to, so the line that starts at a is switched off
  // although a itself is still active.
  EXPECT_FALSE(a->_LineRenderer->enabled());
}

}  // namespace
}  // namespace game
