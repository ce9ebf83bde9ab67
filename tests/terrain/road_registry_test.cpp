// Road points, their checkpoint texts, the road registry, the editing cursor and the handle visibility.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/runtime/runtime.hpp"
#include "road_world.hpp"
#include "terrain/roads/road_waypoint_visibility_manager.hpp"

namespace game {
namespace {

using testing_roads::Road;
using testing_roads::RoadWorld;

// Field order matters: the rows below fill this by position, and three ints in the wrong order
// would still compile. The defaulted comparison checks all three fields, so one expectation covers
// a whole point.
struct PointData {
  int road, index, style;
  bool operator==(const PointData&) const = default;
};
// Reads the point's fields and not its text, so a test can tell a parse that went wrong from a
// text that was not written back.
PointData dataOf(const RoadWaypoint* p) { return {p->RoadId, p->Index, p->RoadStyleId}; }

// Each row is parsed onto a point whose fields were preset, which separates a field written as 0
// from one left alone: "5_2" gives style 0, while "7" leaves all three as they were.
TEST(RoadWaypoint, CheckpointTextsParseIntoRoadIndexAndStyle) {
  const struct {
    const char* text;
    PointData data;
  } cases[] = {
      {"3_0_1", {3, 0, 1}},
      {"5_2", {5, 2, 0}},
      {"x_1_2", {0, 1, 2}},         // belongs to no road
      {"7", {9, 9, 9}},             // too few parts: unchanged
      {"4_1_2_8", {4, 1, 2}},       // further parts ignored
      {"2147483647_-2_+3", {2147483647, -2, 3}},
      {"2147483648_1_1", {0, 1, 1}},  // past the int range reads as no number
      {"-2147483649_1_1", {0, 1, 1}},
      {"1.5_2e1_ 4", {0, 0, 4}},
      {"+-1__", {0, 0, 0}},
  };
  RoadWorld w;
  for (const auto& c : cases) {
    RoadWaypoint* p = w.point("");
    // 9 differs from the 0 that stands for an unreadable or missing number. Starting from 0 would
    // hide whether the parse wrote the field at all.
    p->RoadId = p->Index = p->RoadStyleId = 9;
    // The point was created with an empty text, so the row's text goes straight into the item and
    // the parse is called by hand.
    p->getComponent<Item>()->_CheckpointText = c.text;
    p->ParseCheckpointText();
    EXPECT_EQ(dataOf(p), c.data) << c.text;
  }
  // Parsed as the point is created, and written back by SetData.
  RoadWaypoint* p = w.point("6_3_2");
  EXPECT_EQ(dataOf(p), (PointData{6, 3, 2}));
  p->SetData(8, 4, 1);
  EXPECT_EQ(RoadWorld::text(p), "8_4_1");
  // Leaving out the style resets it to 0 and does not keep the 1 set just before.
  p->SetData(2, 7);
  EXPECT_EQ(RoadWorld::text(p), "2_7_0");
  EXPECT_EQ(dataOf(p), (PointData{2, 7, 0}));
}

// Points are created out of order on purpose. Road 2 is met first through a, so it leads the list,
// yet its points come out as c (index 0), then a and d (both index 1).
TEST(RoadRegistry, GathersRoadsByIdInFirstMetOrderWithPointsStablySortedByIndex) {
  RoadWorld w;
  RoadWaypoint* a = w.point("2_1_0");
  RoadWaypoint* b = w.point("1_0_3");
  RoadWaypoint* c = w.point("2_0_1");
  RoadWaypoint* d = w.point("2_1_0");  // the same index as a: after it, as met
  w.point("0_0_0");                    // no road
  RoadWaypoint* ghost = w.point("1_1_0", {}, true);
  RoadWaypoint* hidden = w.point("1_2_0");
  hidden->object().setActive(false);

  // By default the gathering leaves out both the placing point 1_1_0 and the inactive point 1_2_0,
  // so road 1 keeps b alone.
  w.roads().CacheRoadsFromScene();
  ASSERT_EQ(w.roads()._Roads.size(), 2u);
  EXPECT_EQ(w.roads()._Roads[0]->_RoadId, 2);
  EXPECT_EQ(w.roads()._Roads[1]->_RoadId, 1);
  EXPECT_EQ(w.pointsOf(2), (std::vector<RoadWaypoint*>{c, a, d}));
  EXPECT_EQ(w.pointsOf(1), (std::vector<RoadWaypoint*>{b}));
  // First means first after sorting: c has index 0 and style 1, whereas a, met earlier, has style
  // 0.
  EXPECT_EQ(w.roads().GetRoad(2)->_RoadStyleId, 1);  // from the first point
  EXPECT_EQ(w.roads().GetRoad(1)->_RoadStyleId, 3);

  // The flag lets in placing points only; the inactive point still stays out.
  w.roads().CacheRoadsFromScene(true);
  EXPECT_EQ(w.pointsOf(1), (std::vector<RoadWaypoint*>{b, ghost}));
  EXPECT_EQ(w.roads().GetFirstFreeRoadId(), 3);
}

TEST(RoadRegistry, TwoRoadsOfOneIdResolveToTheFrontOne) {
  RoadWorld w;
  auto front = std::make_shared<Road>();
  auto back = std::make_shared<Road>();
  front->_RoadId = back->_RoadId = 4;
  // The list is filled by hand to get a duplicate id and an empty entry in front, which the
  // lookups have to get past without dereferencing it.
  w.roads()._Roads = {nullptr, front, back};
  EXPECT_EQ(w.roads().GetRoad(4), front);
  EXPECT_EQ(w.roads().GetOrCreateRoad(4), front);
  EXPECT_EQ(w.roads()._Roads.size(), 2u);  // the empty entry went
  // A plain lookup of an unknown id returns null and adds nothing; the creating lookup after it is
  // what takes the list from 2 to 3.
  EXPECT_EQ(w.roads().GetRoad(5), nullptr);
  EXPECT_EQ(w.roads().GetOrCreateRoad(5)->_RoadId, 5);
  EXPECT_EQ(w.roads()._Roads.size(), 3u);
}

// Two lookups with different fallbacks are compared. GetRoadStyle returns a style object or null,
// while GetRoadStyleIdForBuild returns an index that is limited to the list only once there are
// styles.
TEST(RoadRegistry, StyleLookupsFallBackAsTheBuildAndTheStampNeedThem) {
  RoadWorld w;
  Road road;
  road._RoadId = 3;
  road._RoadStyleId = 5;
  EXPECT_EQ(w.roads().GetRoadStyle(0), nullptr);
  EXPECT_EQ(w.roads().GetRoadStyleIdForBuild(&road), 5);  // no styles: only raised to 0
  road._RoadStyleId = -2;
  EXPECT_EQ(w.roads().GetRoadStyleIdForBuild(&road), 0);
  // Both styles are compared by address below, so the first must stay where it is when the second
  // is added.
  auto& first = w.addStyle();
  auto& second = w.addStyle();
  road._RoadStyleId = 5;
  // Past the list: the stamp takes style 0, the mesh the last style.
  EXPECT_EQ(w.roads().GetRoadStyle(5).get(), &first);
  EXPECT_EQ(w.roads().GetRoadStyle(-1).get(), &first);
  EXPECT_EQ(w.roads().GetRoadStyle(1).get(), &second);
  EXPECT_EQ(w.roads().GetRoadStyleIdForBuild(&road), 1);
  EXPECT_EQ(w.roads().GetRoadStyleIdForBuild(nullptr), 0);
  // While placing, the cursor's road shows the cursor's style.
  road._RoadStyleId = 1;
  // The cursor's style replaces the road's own only if three things hold: the cursor is on this
  // road, the preview profile is on, and the switch allows it. The result goes from 1 to 0 when
  // the profile comes on, and back to 1 when the switch goes off.
  w.roads()._ActualRoadId = 3;
  w.roads()._ActualRoadStyleId = 0;
  EXPECT_EQ(w.roads().GetRoadStyleIdForBuild(&road), 1);
  w.roads()._UseEditPreviewRoadProfile = true;
  EXPECT_EQ(w.roads().GetRoadStyleIdForBuild(&road), 0);
  w.roads().roadPreviewActiveRoadUsesActualStyle = false;
  EXPECT_EQ(w.roads().GetRoadStyleIdForBuild(&road), 1);
}

TEST(RoadRegistry, PlacingPointsExtendTheCursorsRoadWithTheCursorsStyle) {
  RoadWorld w;
  w.roads()._ActualRoadStyleId = 2;
  RoadWaypoint* first = w.point("");
  first->RoadStyleId = 1;  // the cursor's style wins by default
  // Registering gives the point the cursor's index and then moves the cursor one on, so two
  // registrations leave it at 2.
  w.roads().RegisterNewRoadWaypoint(first);
  RoadWaypoint* second = w.point("");
  w.roads().RegisterNewRoadWaypoint(second);
  EXPECT_EQ(RoadWorld::text(first), "1_0_2");
  EXPECT_EQ(RoadWorld::text(second), "1_1_2");
  EXPECT_EQ(w.roads()._ActualRoadId, 1);
  EXPECT_EQ(w.roads()._ActualRoadWaypointIndex, 2);
  EXPECT_EQ(w.pointsOf(1), (std::vector<RoadWaypoint*>{first, second}));

  // With the point's own style preferred, and a placing point, which never registers.
  w.roads().roadPlacementPreferActualStyleId = false;
  RoadWaypoint* third = w.point("");
  // With the switch off, this 0 beats the cursor's 2, and registering spreads it over the road:
  // the first point's text changes from 1_0_2 to 1_0_0.
  third->RoadStyleId = 0;
  w.roads().RegisterNewRoadWaypoint(third);
  EXPECT_EQ(RoadWorld::text(first), "1_0_0");
  EXPECT_EQ(RoadWorld::text(third), "1_2_0");
  RoadWaypoint* ghost = w.point("", {}, true);
  w.roads().RegisterNewRoadWaypoint(ghost);
  EXPECT_EQ(RoadWorld::text(ghost), "");
  EXPECT_EQ(w.roads()._ActualRoadWaypointIndex, 3);
}

TEST(RoadRegistry, ACopyGoesInFrontOfAFirstPointOrRightBehindItsSourceAndTheRoadTakesOneStyle) {
  const struct {
    int sourceIndex;
    int insertedAt;
  } cases[] = {{0, 0}, {2, 3}, {3, 4}};
  // Source 0 puts the copy at 0, ahead of its source; source 2 puts it at 3; source 3, the last
  // point, puts it at 4, which appends it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sourceIndex);
    RoadWorld w;
    std::vector<RoadWaypoint*> points;
    // Styles alternate 0, 1, 0, 1, so after the insertion the single style of the road shows which
    // point it came from.
    for (int i = 0; i < 4; ++i) points.push_back(w.point("6_" + std::to_string(i) + "_" + std::to_string(i % 2)));
    // Only notes where the next point belongs. The registration that follows uses the note up and
    // clears the flag, so the two calls must come in this order.
    w.roads().PrepareRoadWaypointInsertAfter(points[static_cast<size_t>(c.sourceIndex)]);
    EXPECT_TRUE(w.roads()._HasPendingRoadWaypointInsert);
    EXPECT_EQ(w.roads()._PendingInsertIndex, c.insertedAt);
    RoadWaypoint* copy = w.point("");
    w.roads().RegisterNewRoadWaypoint(copy);
    EXPECT_FALSE(w.roads()._HasPendingRoadWaypointInsert);

    std::vector<RoadWaypoint*> expected = points;
    // For source 2 the order becomes 0, 1, 2, copy, 3, so the old point 3 must be renumbered to 4.
    expected.insert(expected.begin() + c.insertedAt, copy);
    EXPECT_EQ(w.pointsOf(6), expected);
    const std::string style = std::to_string(c.sourceIndex % 2);  // the copied point's
    for (size_t k = 0; k < expected.size(); ++k)
      EXPECT_EQ(RoadWorld::text(expected[k]), "6_" + std::to_string(k) + "_" + style);
    // The cursor stands right behind the copy, not at the road's end: after copying point 0 it is
    // 1 on a road of five points.
    EXPECT_EQ(w.roads()._ActualRoadWaypointIndex, c.insertedAt + 1);
  }
}

TEST(RoadRegistry, NextWaypointIndexIsOnePastTheHighestRealPoint) {
  RoadWorld w;
  w.point("1_0_0");
  // Leaves a gap in the numbering, so the answer 6 can come only from the highest index and not
  // from the count of three points.
  w.point("1_5_0");
  w.point("1_1_0");
  w.point("1_9_0", {}, true);  // the placing point does not count
  // A road with nothing but a placing point counts as empty and starts at 0, just like the unknown
  // road 3.
  w.point("2_3_0", {}, true);
  EXPECT_EQ(w.roads().GetNextWaypointIndex(1), 6);
  EXPECT_EQ(w.roads().GetNextWaypointIndex(2), 0);
  EXPECT_EQ(w.roads().GetNextWaypointIndex(3), 0);
  // One past the largest int would overflow, which is undefined for signed numbers, so the result
  // has to stop at the maximum.
  w.point("4_" + std::to_string(std::numeric_limits<int>::max()) + "_0");
  EXPECT_EQ(w.roads().GetNextWaypointIndex(4), std::numeric_limits<int>::max());  // saturates

  w.roads()._ActualRoadId = 1;
  RoadWaypoint* ghost = w.point("", {}, true);
  w.roads().ContinueActualRoadFromEnd();
  EXPECT_EQ(w.roads()._ActualRoadWaypointIndex, 6);
  EXPECT_EQ(RoadWorld::text(ghost), "1_6_0");  // the ghost follows the cursor
}

TEST(RoadRegistry, DeletingEveryPointDropsTheRoadAndItsObjectAndFreesTheId) {
  RoadWorld w;
  std::vector<RoadWaypoint*> road1 = {w.point("1_0_0", {0, 0, 0}), w.point("1_1_0", {0, 0, 10})};
  RoadWaypoint* middle = w.point("1_2_0", {0, 0, 20});
  road1.push_back(middle);
  w.point("2_0_0");
  w.roads().CacheRoadsFromScene();
  w.roads().BuildRoadMesh(w.roads().GetRoad(1).get());
  // Kept as a raw pointer because the registry entry disappears with the road. It may be read only
  // until the next step, since the destroyed object is freed at the end of the frame.
  eng::Object* roadObject = w.roads().GetRoad(1)->_RoadObject.get();
  ASSERT_NE(roadObject, nullptr);

  // One point gone: the rest close up and the cursor moves to the end.
  w.roads()._ActualRoadId = 1;
  eng::destroy(&road1[1]->object());
  // Runs in the same frame as the destruction, so points already being destroyed must be left out.
  // Index 2 closes up to 1, and the cursor lands on 2.
  w.roads().ReindexRoadCheckpointTexts(1);
  EXPECT_EQ(RoadWorld::text(middle), "1_1_0");
  EXPECT_EQ(w.roads()._ActualRoadWaypointIndex, 2);

  eng::destroy(&road1[0]->object());
  eng::destroy(&middle->object());
  w.roads().ReindexRoadCheckpointTexts(1);
  EXPECT_EQ(w.roads().GetRoad(1), nullptr);
  EXPECT_EQ(w.roads()._ActualRoadWaypointIndex, 0);
  EXPECT_TRUE(roadObject->isDestroying());
  // Lets the destroyed objects go before an id is chosen. Road 2 still exists, yet the new road
  // gets 1, the lowest id that is free.
  w.step();
  w.roads().StartNewRoad();
  EXPECT_EQ(w.roads()._ActualRoadId, 1);
}

TEST(RoadRegistry, GatheringDropsRoadsWhosePointsAreGone) {
  RoadWorld w;
  RoadWaypoint* a = w.point("3_0_0", {0, 0, 0});
  w.point("3_1_0", {0, 0, 10});
  w.roads().CacheRoadsFromScene();
  w.roads().BuildRoadMesh(w.roads().GetRoad(3).get());
  eng::Object* roadObject = w.roads().GetRoad(3)->_RoadObject.get();
  // Moves both points to road 4 with their indices kept. Nothing tells the registry, so road 3
  // lingers until the next gathering finds no points for it.
  for (RoadWaypoint* p : w.pointsOf(3)) p->SetData(4, p->Index);
  w.roads().CacheRoadsFromScene();
  EXPECT_EQ(w.roads().GetRoad(3), nullptr);
  EXPECT_TRUE(roadObject->isDestroying());
  ASSERT_NE(w.roads().GetRoad(4), nullptr);
  EXPECT_EQ(w.pointsOf(4).front(), a);
}

TEST(RoadRegistry, TheStyleButtonChangesTheCursorThePendingCopyAndTheGhost) {
  RoadWorld w;
  w.point("1_0_0");
  RoadWaypoint* source = w.point("1_1_0");
  RoadWaypoint* ghost = w.point("", {}, true);
  w.roads().CacheRoadsFromScene();
  w.roads().PrepareRoadWaypointInsertAfter(source);
  // Set by hand, with no cache built, just to see the style change clear it.
  w.roads()._SharedRoadConnectionCacheValid = true;
  w.roads().ContinueWithRoadStyleId(-3);
  EXPECT_EQ(w.roads()._ActualRoadStyleId, 0);
  w.roads().ContinueWithRoadStyleId(2);
  EXPECT_EQ(w.roads()._PendingRoadStyleId, 2);
  EXPECT_EQ(w.roads().GetRoad(1)->_RoadStyleId, 2);
  EXPECT_EQ(RoadWorld::text(ghost), "1_2_2");
  EXPECT_EQ(RoadWorld::text(source), "1_1_0");  // the road's points keep theirs until the next registration
  EXPECT_FALSE(w.roads()._SharedRoadConnectionCacheValid);
  EXPECT_EQ(w.meshOf(1), nullptr);  // no edit in progress: nothing rebuilt
  EXPECT_FALSE(w.roads()._UseEditPreviewRoadProfile);
  // The flag alone decides whether the button also builds: the same call left road 1 without a
  // mesh a moment ago.
  w.roads()._RoadEdited = true;
  w.roads().ContinueWithRoadStyleId(1);
  EXPECT_TRUE(w.roads()._UseEditPreviewRoadProfile);  // the placing look, then a preview of the road
  ASSERT_NE(w.meshOf(1), nullptr);
  EXPECT_EQ(w.meshOf(1)->name(), "Generated Preview Road Mesh");
}

TEST(RoadWaypoint, APointWithoutTextRegistersOnlyWhenPlacedAfterTheSceneStarted) {
  RoadWorld w;
  // The sound serves as the counter of full rebuilds, so it has to be there before the first point
  // is made.
  w.giveRebuildSound();
  RoadWaypoint* scenePoint = w.point("");
  w.step();
  EXPECT_EQ(scenePoint->RoadId, 0);
  EXPECT_EQ(w.rebuildSounds(), 0);

  // Takes the world past its start-up, after which a new point without text counts as placed by
  // the player.
  w.stepFor(0.6f);
  for (const bool edited : {false, true}) {
    SCOPED_TRACE(edited);
    w.roads()._RoadEdited = edited;
    const int before = w.rebuildSounds();
    // The second point lies 10 m from the first, so the two do not coincide when road 1 is meshed.
    RoadWaypoint* placed = w.point("", {0, 0, edited ? 10.0f : 0.0f});
    w.step();
    EXPECT_EQ(placed->RoadId, 1);
    EXPECT_EQ(w.rebuildSounds(), before + (edited ? 0 : 1));  // a full rebuild unless an edit is running
  }
  EXPECT_EQ(w.pointsOf(1).size(), 2u);
  ASSERT_NE(w.meshOf(1), nullptr);
  EXPECT_EQ(w.meshOf(1)->name(), "Generated Profile Road Mesh");  // outside the placing look, the normal profile

  // The ghost mirrors the cursor and asks for a preview while an edit runs; a texted point keeps its data.
  const std::shared_ptr<eng::Mesh> mesh = w.meshOf(1);
  // The loop's last pass left the edit flag on, and the preview asked for by this ghost depends on
  // that.
  RoadWaypoint* ghost = w.point("", {0, 0, 20}, true);
  RoadWaypoint* loaded = w.point("5_2_1");
  // Clears only the field and leaves the text, so the point looks unregistered and its first frame
  // must restore road 5 from the text, not give it the cursor's road.
  loaded->RoadId = 0;
  const int before = w.rebuildSounds();
  w.step();
  EXPECT_EQ(RoadWorld::text(ghost), "1_2_0");
  // The old mesh is still held here, so its address cannot be reused and a different pointer
  // really means a new mesh.
  EXPECT_NE(w.meshOf(1), mesh);
  EXPECT_EQ(w.rebuildSounds(), before);
  EXPECT_EQ(dataOf(loaded), (PointData{5, 2, 1}));
}

TEST(RoadWaypointVisibilityManager, HidesEveryHandleOnItsFirstFrameAndOnRequest) {
  RoadWorld w;
  RoadWaypoint* shown = w.point("1_0_0");
  RoadWaypoint* asleep = w.point("1_1_0");
  // Handles of inactive points must be switched too, unlike in the registry's gathering, which
  // skips such points.
  asleep->object().setActive(false);
  auto* manager = w.object("Road points")->addComponent<RoadWaypointVisibilityManager>();
  EXPECT_EQ(RoadWaypointVisibilityManager::_I.get(), manager);
  w.step();
  EXPECT_FALSE(shown->_VisualObject->activeSelf());
  EXPECT_FALSE(asleep->_VisualObject->activeSelf());
  manager->ShowRoadWaypoints();
  EXPECT_TRUE(shown->_VisualObject->activeSelf());
  EXPECT_TRUE(asleep->_VisualObject->activeSelf());
  manager->HideRoadWaypoints();
  EXPECT_FALSE(shown->_VisualObject->activeSelf());
  EXPECT_FALSE(asleep->_VisualObject->activeSelf());
  // Counts the explicit request only; the hiding on the first frame is not included.
  EXPECT_EQ(manager->hideRequests(), 1);
  shown->_VisualObject = nullptr;  // a point without a handle is passed over
  manager->SetWaypointsVisibility(true);
  EXPECT_TRUE(asleep->_VisualObject->activeSelf());
}

}  // namespace
}  // namespace game
