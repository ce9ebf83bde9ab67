// The road-end connection search: side snaps onto another road's edge, end-to-end snaps, the blocks near
// target ends, tie order, and the target cache with its segment grid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "road_world.hpp"

namespace game {
namespace {

using eng::Vec3;
using testing_roads::Road;
using testing_roads::RoadSample;
using testing_roads::RoadStyle;
using testing_roads::RoadWorld;
using Connection = RoadSystem::RoadEndConnection;
using Cache = RoadSystem::RoadConnectionCache;

// Roads of the scene by id, each through its points in order.
void road(RoadWorld& w, int id, const std::vector<Vec3>& points) {
  // The name of each point carries the road's id and the point's index. A road placed here is seen
  // by the search only after CacheRoadsFromScene has run.
  for (size_t i = 0; i < points.size(); ++i) w.point(std::to_string(id) + "_" + std::to_string(i) + "_0", points[i]);
}

// A source road end: a two-sample curve from `from` to `end`, searched at its last sample.
std::vector<RoadSample> endAt(const Vec3& from, const Vec3& end) { return {RoadSample(from, 1), RoadSample(end, 1)}; }

// The order matters: roads are read from the scene, the target cache is built from them, and the
// search runs on that cache. With no source the curve belongs to no road. startEnd picks the
// curve's first sample as the searched end, otherwise the last.
Connection search(RoadWorld& w, const std::vector<RoadSample>& curve, const Road* source = nullptr,
                  bool startEnd = false) {
  w.roads().CacheRoadsFromScene();
  const Cache cache = w.roads().BuildRoadConnectionCache(source);
  return w.roads().FindRoadEndProfileConnection(source, nullptr, curve, startEnd, cache);
}

// Where on the target curve a side snap at x lies along a straight target road on the x axis.
struct CurvePlace {
  int segment;
  float t;
};
// Needs x to rise from sample to sample, since two samples at the same x would divide by zero. An
// x right on an inner sample gives the earlier segment with t = 1.
CurvePlace placeAtX(const std::vector<RoadSample>& curve, float x) {
  for (size_t i = 0; i + 1 < curve.size(); ++i)
    if (curve[i].position.x <= x && x <= curve[i + 1].position.x)
      return {static_cast<int>(i), (x - curve[i].position.x) / (curve[i + 1].position.x - curve[i].position.x)};
  return {-1, 0};
}

TEST(RoadConnection, AnEndShortOfAnotherRoadsSidePointingAtItSnapsToTheNearerEdge) {
  RoadWorld w;
  road(w, 1, {{0, 0, 0}, {20, 0, 0}, {40, 0, 0}});  // right vector -z: side +1 is the -z edge
  // The +z edge lies at 2.5, so an end at z = 4.5 is 2 short of it. That side is -1, hence the
  // negative offset.
  const Connection c = search(w, endAt({20, 0, 10}, {20, 0, 4.5f}));
  ASSERT_TRUE(c.valid);
  EXPECT_EQ(c.targetRoadId, 1);
  EXPECT_FALSE(c.targetIsRoadEnd);
  EXPECT_EQ(c.sideSign, -1);
  EXPECT_FLOAT_EQ(c.edgeOffset, -2.5f);
  EXPECT_EQ(c.edgeProfileY, 0);
  EXPECT_NEAR(c.distance, 2, 1e-4f);
  ASSERT_TRUE(c.targetCurve);
  const CurvePlace place = placeAtX(*c.targetCurve, 20);
  EXPECT_EQ(c.segmentIndex, place.segment);
  EXPECT_NEAR(c.segmentT, place.t, 1e-4f);

  // From below, the other edge; 3 m above, the same as in plan.
  const Connection below = search(w, endAt({20, 0, -10}, {20, 0, -4}));
  ASSERT_TRUE(below.valid);
  EXPECT_EQ(below.sideSign, 1);
  EXPECT_NEAR(below.distance, 1.5f, 1e-4f);
  const Connection above = search(w, endAt({20, 3, 10}, {20, 3, 4.5f}));
  ASSERT_TRUE(above.valid);
  // The height plays no part: counting the 3 m would give about 3.6, which is beyond the 3 m
  // search distance.
  EXPECT_NEAR(above.distance, 2, 1e-4f);

  // The outer shoulder edge, when chosen, lies further out and lower.
  w.roads().roadEndProfileConnectionUseOuterShoulderEdge = true;
  const Connection outer = search(w, endAt({20, 0, 10}, {20, 0, 4.5f}));
  ASSERT_TRUE(outer.valid);
  // The 2.5 m half width and the 1.3 m shoulder put this edge at 3.8, so 4.5 - 3.8 = 0.7 is left.
  EXPECT_FLOAT_EQ(outer.edgeOffset, -3.8f);
  EXPECT_FLOAT_EQ(outer.edgeProfileY, -0.35f);
  EXPECT_NEAR(outer.distance, 0.7f, 1e-4f);
}

TEST(RoadConnection, EndsThatDoNotLeadIntoTheTargetFindNothing) {
  RoadWorld w;
  road(w, 1, {{0, 0, 0}, {20, 0, 0}, {40, 0, 0}});
  // The parallel end is 2 m from the edge and so in reach, yet does not head for it; 2.505 is 5 mm
  // from the edge at 2.5; 5.6 is 3.1 m away against a search distance of 3; equal samples give no
  // heading.
  const struct {
    const char* what;
    Vec3 from, end;
  } cases[] = {
      {"parallel to the target", {10, 0, 4.5f}, {20, 0, 4.5f}},
      {"within 1 cm of the edge point", {20, 0, 10}, {20, 0, 2.505f}},
      {"pointing away", {20, 0, 3}, {20, 0, 4.5f}},
      {"too far", {20, 0, 10}, {20, 0, 5.6f}},
      {"no direction", {20, 0, 4.5f}, {20, 0, 4.5f}},
  };
  for (const auto& c : cases) {
    const Connection found = search(w, endAt(c.from, c.end));
    EXPECT_FALSE(found.valid) << c.what;
    // A failed search leaves the greatest float as the distance, so that a real one compares as
    // nearer, and no curve, so valid has to be read before targetCurve is used.
    EXPECT_EQ(found.distance, std::numeric_limits<float>::max()) << c.what;
    EXPECT_EQ(found.targetCurve, nullptr) << c.what;
  }
}

TEST(RoadConnection, SideSnapsKeepClearOfTheTargetsEndsAndNeedRoomForTheJoiningRoad) {
  // The end is 2 m off the edge with 3 m of reach. With the block, x = 1 has to move 3 m along to
  // arc length 4, which is sqrt(9 + 4) = 3.6 away. With the fit, x = 1.2 has to move 2.575 m to
  // 3.775, about 3.3 away, while x = 3 moves 0.775 m, is about 2.1 away and still snaps.
  const struct {
    float x;
    bool block, fit;
    bool snaps;
  } cases[] = {
      {1, true, false, false},  // beside the first 4 m: blocked, and the first open edge point is out of reach
      {1, false, false, true},
      {1.2f, false, true, false},  // the joining road's 3.8 m half width plus shoulder would pass the start
      {3, false, true, true},      // refused at 3 m, taken where the target has room
      {39, true, false, false},    // beside the last 4 m
      {39, false, false, true},
      {20, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    RoadWorld w;
    road(w, 1, {{0, 0, 0}, {20, 0, 0}, {40, 0, 0}});
    w.roads().roadEndProfileConnectionBlockSideSnapNearBridgeEnds = c.block;
    w.roads().roadEndProfileConnectionRequireFullTargetProfileFit = c.fit;
    const Connection found = search(w, endAt({c.x, 0, 10}, {c.x, 0, 4.5f}));
    EXPECT_EQ(found.valid, c.snaps);
    if (!found.valid) continue;
    EXPECT_FALSE(found.targetIsRoadEnd);
    const float s = RoadSystem::GetRoadArcPosition(*found.targetCurve, found.segmentIndex, found.segmentT).distance;
    const float length = RoadSystem::GetRoadCurveLength(*found.targetCurve);
    if (c.block) {
      EXPECT_TRUE(s > 4 && s < length - 4) << s;
    }
    if (c.fit) {
      EXPECT_TRUE(s >= 3.775f && s <= length - 3.775f) << s;
    }
  }
}

TEST(RoadConnection, TheBlockAndFitRulesReadArcLengths) {
  RoadWorld w;
  const std::vector<RoadSample> curve = {RoadSample({0, 0, 0}, 1), RoadSample({10, 0, 0}, 1)};
  // The joining road reaches 3.8 m either way; 2.5 cm past the target's end is tolerated.
  EXPECT_TRUE(w.roads().TargetCurveHasRoomForConnectionProfile(curve, 0, 0.378f, nullptr, 1));
  // On this 10 m straight, t times 10 is the arc length. 0.378 gives 3.78 m, just over 3.8 - 0.025
  // = 3.775, and 0.377 gives 3.77, just under it. The pair at 0.622 and 0.623 mirrors this at the
  // far end.
  EXPECT_FALSE(w.roads().TargetCurveHasRoomForConnectionProfile(curve, 0, 0.377f, nullptr, 1));
  EXPECT_TRUE(w.roads().TargetCurveHasRoomForConnectionProfile(curve, 0, 0.622f, nullptr, 1));
  EXPECT_FALSE(w.roads().TargetCurveHasRoomForConnectionProfile(curve, 0, 0.623f, nullptr, 1));
  EXPECT_FALSE(w.roads().TargetCurveHasRoomForConnectionProfile({curve[0]}, 0, 0, nullptr, 1));
  // The block distance is derived from the blend and search distances unless set.
  EXPECT_TRUE(w.roads().ShouldBlockSideSnapNearBridgeEnd(curve, 0, 0.39f));
  // The limit is 4 m here: 3.9 is blocked and 4.1 is free, and the same holds from the far end.
  EXPECT_FALSE(w.roads().ShouldBlockSideSnapNearBridgeEnd(curve, 0, 0.41f));
  EXPECT_FALSE(w.roads().ShouldBlockSideSnapNearBridgeEnd(curve, 0, 0.59f));
  EXPECT_TRUE(w.roads().ShouldBlockSideSnapNearBridgeEnd(curve, 0, 0.61f));
  w.roads().roadEndProfileConnectionBlendIntoSpline = false;  // then the 3 m search distance
  EXPECT_FALSE(w.roads().ShouldBlockSideSnapNearBridgeEnd(curve, 0, 0.31f));
  w.roads().roadEndProfileConnectionBridgeEndBlockDistance = 1;
  // A set distance replaces the derived one: 1.1 m from the start is free, 0.5 m from the end is
  // blocked.
  EXPECT_FALSE(w.roads().ShouldBlockSideSnapNearBridgeEnd(curve, 0, 0.11f));
  EXPECT_TRUE(w.roads().ShouldBlockSideSnapNearBridgeEnd(curve, 0, 0.95f));
  // The shoulder counts in full at 1.3 m, but 0.05 of the 2.5 m half width would be 0.125; the
  // 0.375 expected instead shows a lower bound on the half width.
  EXPECT_FLOAT_EQ(w.roads().GetConnectionProfileArcRadius(nullptr, 0.05f), 1.3f + 0.375f);
}

TEST(RoadConnection, TwoRoadsMeetingHeadOnGetOneBridgeOwnedByOneOfThem) {
  for (const bool newerOwns : {true, false}) {
    SCOPED_TRACE(newerOwns);
    RoadWorld w;
    // The ownership rule leaves one of the two searches empty, so a gap is not bridged twice. Road
    // 2 has the higher id and counts as the newer.
    w.roads().roadEndProfileConnectionNewerRoadOwnsEndBridge = newerOwns;
    road(w, 1, {{0, 0, 0}, {20, 0, 0}});
    road(w, 2, {{22, 0, 0}, {40, 0, 0}});
    w.roads().CacheRoadsFromScene();
    const Road* first = w.roads().GetRoad(1).get();
    const Road* second = w.roads().GetRoad(2).get();
    const Cache cache = w.roads().BuildRoadConnectionCache(first);
    const auto curveOf = [&](const Road* r) {
      return w.roads().GenerateRoadCurveForMesh(r, nullptr);
    };
    const Connection fromFirst = w.roads().FindRoadEndProfileConnection(first, nullptr, curveOf(first), false, cache);
    const Connection fromSecond =
        w.roads().FindRoadEndProfileConnection(second, nullptr, curveOf(second), true, cache);
    EXPECT_EQ(fromFirst.valid, !newerOwns);
    EXPECT_EQ(fromSecond.valid, newerOwns);
    const Connection& bridge = newerOwns ? fromSecond : fromFirst;
    ASSERT_TRUE(bridge.valid);
    EXPECT_TRUE(bridge.targetIsRoadEnd);
    EXPECT_EQ(bridge.targetEndIsStart, !newerOwns);
    EXPECT_EQ(bridge.targetRoadId, newerOwns ? 1 : 2);
    EXPECT_NEAR(bridge.distance, 2, 1e-5f);
    EXPECT_EQ(bridge.sideSign, 0);
    // A curve of n samples has its last segment at n - 2. A snap to the curve's end is that
    // segment with t = 1, a snap to its start is segment 0 with t = 0.
    const int last = static_cast<int>(bridge.targetCurve->size()) - 2;
    EXPECT_EQ(bridge.segmentIndex, newerOwns ? last : 0);
    EXPECT_EQ(bridge.segmentT, newerOwns ? 1.0f : 0.0f);
    // With reciprocal bridges allowed, both ends build one.
    w.roads().roadEndProfileConnectionPreventReciprocalEndBridges = false;
    EXPECT_TRUE(w.roads().FindRoadEndProfileConnection(first, nullptr, curveOf(first), false, cache).valid);
    EXPECT_TRUE(w.roads().FindRoadEndProfileConnection(second, nullptr, curveOf(second), true, cache).valid);
    w.roads().roadEndProfileConnectionAllowEndToEndSnap = false;
    EXPECT_FALSE(w.roads().FindRoadEndProfileConnection(first, nullptr, curveOf(first), false, cache).valid);
  }
}

TEST(RoadConnection, ARoadClosesALoopOnlyFromItsEndAndNeverSideSnapsOntoItself) {
  RoadWorld w;
  // The road goes round and ends at x = -2, heading for its own start at 0 across a gap of 2 m.
  // One bridge closes it, so the search from the start has to come back empty.
  road(w, 1, {{0, 0, 0}, {20, 0, 0}, {20, 0, 20}, {-20, 0, 20}, {-20, 0, 0}, {-2, 0, 0}});
  w.roads().CacheRoadsFromScene();
  const Road* loop = w.roads().GetRoad(1).get();
  const std::vector<RoadSample> curve = w.roads().GenerateRoadCurveForMesh(loop, nullptr);
  const Cache cache = w.roads().BuildRoadConnectionCache(loop);
  const Connection fromEnd = w.roads().FindRoadEndProfileConnection(loop, nullptr, curve, false, cache);
  ASSERT_TRUE(fromEnd.valid);
  EXPECT_TRUE(fromEnd.targetIsRoadEnd);
  EXPECT_TRUE(fromEnd.targetEndIsStart);
  EXPECT_EQ(fromEnd.targetRoadId, 1);
  EXPECT_FALSE(w.roads().FindRoadEndProfileConnection(loop, nullptr, curve, true, cache).valid);

  // An end pointing at the road's own side 2 m away: a side snap onto any other road, none onto itself.
  RoadWorld w2;
  // The last stretch comes down from z = 20 to 4.5, which is 2 m from the edge of the road's own
  // first stretch.
  road(w2, 1, {{0, 0, 0}, {10, 0, 0}, {30, 0, 0}, {40, 0, 0}, {40, 0, 20}, {20, 0, 20}, {20, 0, 4.5f}});
  w2.roads().CacheRoadsFromScene();
  const Road* hook = w2.roads().GetRoad(1).get();
  const std::vector<RoadSample> hookCurve = w2.roads().GenerateRoadCurveForMesh(hook, nullptr);
  const Cache hookCache = w2.roads().BuildRoadConnectionCache(hook);
  EXPECT_FALSE(w2.roads().FindRoadEndProfileConnection(hook, nullptr, hookCurve, false, hookCache).valid);
  // Same curve and cache, but without a source: what refused the snap above was the road being its
  // own target, not the geometry.
  EXPECT_TRUE(w2.roads().FindRoadEndProfileConnection(nullptr, nullptr, hookCurve, false, hookCache).valid);
}

TEST(RoadConnection, TiesKeepTheFirstEvaluated) {
  RoadWorld w;
  w.roads().roadEndProfileConnectionMaxApproachAngle = 179;
  // An end on the centre line, heading along it: both edges lie 2.5 m away; the left (-1) comes first.
  road(w, 1, {{0, 0, 0}, {20, 0, 0}, {40, 0, 0}});
  const Connection onLine = search(w, endAt({10, 0, 0}, {20, 0, 0}));
  ASSERT_TRUE(onLine.valid);
  EXPECT_EQ(onLine.sideSign, -1);
  EXPECT_NEAR(onLine.distance, 2.5f, 1e-4f);

  // A short road whose two ends lie equally far: its start comes first.
  RoadWorld w2;
  w2.roads().roadEndProfileConnectionMaxApproachAngle = 179;
  // Both ends are sqrt(4 + 1) = 2.24 away. The road is 2 m long, less than a side snap needs, so
  // just its ends compete.
  road(w2, 1, {{2, 0, 1}, {2, 0, -1}});
  const Connection ends = search(w2, endAt({-5, 0, 0}, {0, 0, 0}));
  ASSERT_TRUE(ends.valid);
  EXPECT_TRUE(ends.targetIsRoadEnd);
  EXPECT_TRUE(ends.targetEndIsStart);

  // A side snap already found keeps its place against an end snap exactly as far; a nearer one wins.
  RoadWorld w3;
  w3.roads().roadEndProfileConnectionMaxApproachAngle = 179;
  road(w3, 1, {{2, 0, 0}, {2, 0, -3}});
  w3.roads().CacheRoadsFromScene();
  const Cache cache = w3.roads().BuildRoadConnectionCache(nullptr);
  // The function compares with the result passed in and replaces it only by a strictly smaller
  // distance. The road starts exactly 2 away, so 2 stays, while the next float above 2 is beaten.
  Connection best;
  best.valid = true;
  best.sideSign = 1;
  best.distance = 2;
  w3.roads().TryEvaluateRoadEndConnectionEndCandidates(nullptr, nullptr, 1, {0, 0, 0}, {1, 0, 0}, false, cache, best);
  EXPECT_FALSE(best.targetIsRoadEnd);
  best.distance = std::nextafter(2.0f, 10.0f);
  w3.roads().TryEvaluateRoadEndConnectionEndCandidates(nullptr, nullptr, 1, {0, 0, 0}, {1, 0, 0}, false, cache, best);
  EXPECT_TRUE(best.targetIsRoadEnd);
  EXPECT_EQ(best.distance, 2);
}

TEST(RoadConnectionCache, GridKeysAndCellsOfNegativeAndUnboundedCoordinates) {
  // The x cell fills the upper 32 bits and the z cell the lower 32. A negative z must not spread
  // its sign into the upper half: (0, -1) would then get the key of (-1, -1).
  EXPECT_EQ(RoadSystem::MakeConnectionGridKey(0, 0), 0);
  EXPECT_EQ(RoadSystem::MakeConnectionGridKey(-1, -1), -1);
  EXPECT_EQ(static_cast<std::uint64_t>(RoadSystem::MakeConnectionGridKey(-1, 0)), 0xFFFFFFFF00000000ull);
  EXPECT_EQ(RoadSystem::MakeConnectionGridKey(0, -1), 0xFFFFFFFFll);
  EXPECT_EQ(RoadSystem::MakeConnectionGridKey(1, -2), 0x1FFFFFFFEll);
  EXPECT_EQ(static_cast<std::uint64_t>(RoadSystem::MakeConnectionGridKey(-2, 3)), 0xFFFFFFFE00000003ull);

  // Marks a coordinate with no usable cell: infinite, not a number or too large for an int, where
  // a plain conversion would be undefined.
  const int lowest = std::numeric_limits<int>::min();
  const float inf = std::numeric_limits<float>::infinity();
  // Cells come from rounding down, not towards zero, so -0.01 is in cell -1 rather than sharing
  // cell 0. A size below 0.5 is raised to it: 1 / 0.5 = 2, where 0.1 would give 10.
  const struct {
    float v, size;
    int cell;
  } cells[] = {{0, 8, 0},       {7.99f, 8, 0},  {8, 8, 1},        {-0.01f, 8, -1}, {-8, 8, -1},
               {-8.01f, 8, -2}, {1, 0.1f, 2},   {inf, 8, lowest}, {-inf, 8, lowest},
               {std::numeric_limits<float>::quiet_NaN(), 8, lowest}, {1e30f, 8, lowest}, {-1e30f, 8, lowest}};
  for (const auto& c : cells) EXPECT_EQ(RoadSystem::WorldToConnectionGridCell(c.v, c.size), c.cell) << c.v;

  const eng::Bounds box({0, 0, 0}, {2, 2, 2});
  EXPECT_TRUE(RoadSystem::IsPointInsideBoundsXZ({1, 50, -1}, box));  // faces count, heights do not
  EXPECT_FALSE(RoadSystem::IsPointInsideBoundsXZ({1.01f, 0, 0}, box));
}

TEST(RoadConnectionCache, HoldsEveryRoadOfTwoPointsWithGrownBoxesAndIsSharedUntilDropped) {
  RoadWorld w;
  road(w, 2, {{0, 0, 0}, {10, 0, 0}});
  road(w, 1, {{0, 0, 50}});  // one point: no candidate
  road(w, 3, {{0, 0, 30}, {0, 0, 40}});
  w.roads().CacheRoadsFromScene();
  const Cache cache = w.roads().BuildRoadConnectionCache(nullptr);
  ASSERT_EQ(cache.targetCandidates.size(), 2u);
  EXPECT_EQ(cache.targetCandidates[0].road->_RoadId, 2);
  EXPECT_EQ(cache.targetCandidates[1].road->_RoadId, 3);
  // Grown by the distance plus the widest influence: blend 4 + shoulder 1.3 + half width 2.5 + splat 0.5.
  EXPECT_NEAR(cache.targetCandidates[0].bounds.min().x, -11.3f, 1e-4f);
  EXPECT_NEAR(cache.targetCandidates[0].bounds.max().z, 11.3f, 1e-4f);
  // The order checked below matters because ties go to the first candidate evaluated: a cell
  // listing its segments otherwise could give another result than the plain scan.
  ASSERT_TRUE(cache.segmentGrid);
  // Every entry of one cell in order: candidate by candidate, segment by segment.
  for (const auto& [key, refs] : *cache.segmentGrid)
    for (size_t i = 1; i < refs.size(); ++i)
      EXPECT_TRUE(refs[i - 1].candidateIndex < refs[i].candidateIndex ||
                  (refs[i - 1].candidateIndex == refs[i].candidateIndex &&
                   refs[i - 1].segmentIndex < refs[i].segmentIndex));
  const std::vector<RoadSystem::RoadTargetConnectionSegmentRef>* refs = nullptr;
  ASSERT_TRUE(RoadSystem::TryGetConnectionGridSegmentRefs(cache, {5, 0, 0}, refs));
  EXPECT_EQ(refs->front().candidateIndex, 0);
  EXPECT_FALSE(RoadSystem::TryGetConnectionGridSegmentRefs(cache, {500, 0, 0}, refs));

  // Shared: the stored cache comes back, even after its roads changed, until it is dropped.
  EXPECT_TRUE(w.roads()._SharedRoadConnectionCacheValid);
  // The list is emptied without dropping the cache, so the two candidates still returned can come
  // only from the stored one.
  w.roads()._Roads.clear();
  EXPECT_EQ(w.roads().BuildRoadConnectionCache(nullptr).targetCandidates.size(), 2u);
  w.roads().ContinueWithRoadStyleId(0);
  EXPECT_FALSE(w.roads()._SharedRoadConnectionCacheValid);
  EXPECT_TRUE(w.roads().BuildRoadConnectionCache(nullptr).targetCandidates.empty());
  // The build just above stored an empty cache, which would be handed out again if it were not
  // dropped.
  w.roads().InvalidateRoadConnectionCache();
  w.roads().roadEndProfileConnectionUseSegmentGrid = false;
  w.roads().roadEndProfileConnectionSegmentGridCellSize = 0.1f;
  w.roads().CacheRoadsFromScene();
  const Cache plain = w.roads().BuildRoadConnectionCache(nullptr);
  EXPECT_FALSE(plain.segmentGrid);
  EXPECT_FLOAT_EQ(plain.segmentGridCellSize, 0.5f);
}

TEST(RoadConnectionCache, SearchesAgreeWithTheGridOnOrOffAndWithOrWithoutSharing) {
  std::mt19937 random(20240611);
  std::uniform_real_distribution<float> coordinate(-30, 30);
  std::uniform_int_distribution<int> pointCount(2, 4);
  int found = 0;
  for (int layout = 0; layout < 12; ++layout) {
    RoadWorld w;
    const int roads = 3 + layout % 4;
    for (int id = 1; id <= roads; ++id) {
      std::vector<Vec3> points;
      const int n = pointCount(random);
      Vec3 p(coordinate(random), 0, coordinate(random));
      for (int i = 0; i < n; ++i) {
        points.push_back(p);
        p += Vec3(coordinate(random) / 3, 0, coordinate(random) / 3);
      }
      road(w, id, points);
    }
    w.roads().CacheRoadsFromScene();
    w.roads().roadEndProfileConnectionSegmentGridCellSize = 2 + static_cast<float>(layout % 3) * 3;
    w.roads().roadEndProfileConnectionDistance = 3 + static_cast<float>(layout % 2) * 3;
    w.roads().roadEndProfileConnectionMaxApproachAngle = 90;
    // Runs over a copy of the list, which keeps the roads alive and the loop valid whatever the
    // calls do to _Roads.
    for (const auto& r : std::vector<std::shared_ptr<Road>>(w.roads()._Roads)) {
      const std::vector<RoadSample> curve = w.roads().GenerateRoadCurveForMesh(r.get(), nullptr);
      for (const bool startEnd : {true, false}) {
        const auto run = [&](bool grid, bool shared) {
          // Dropped first, as a cache stored under other settings would otherwise be handed back
          // and the two settings would not be compared at all.
          w.roads().InvalidateRoadConnectionCache();
          w.roads().roadEndProfileConnectionUseSegmentGrid = grid;
          w.roads().roadEndProfileConnectionUseSharedTargetCache = shared;
          w.roads().BuildRoadConnectionCache(r.get());  // a stored cache, when shared
          return w.roads().FindRoadEndProfileConnection(r.get(), nullptr, curve, startEnd,
                                                        w.roads().BuildRoadConnectionCache(r.get()));
        };
        const Connection a = run(true, true), b = run(false, true), c = run(true, false);
        // Floats are compared exactly: grid and sharing may change which segments are looked at,
        // but not the winner or its arithmetic.
        for (const Connection* other : {&b, &c}) {
          EXPECT_EQ(a.valid, other->valid);
          EXPECT_EQ(a.targetRoadId, other->targetRoadId);
          EXPECT_EQ(a.segmentIndex, other->segmentIndex);
          EXPECT_EQ(a.segmentT, other->segmentT);
          EXPECT_EQ(a.sideSign, other->sideSign);
          EXPECT_EQ(a.edgeOffset, other->edgeOffset);
          EXPECT_EQ(a.targetIsRoadEnd, other->targetIsRoadEnd);
          EXPECT_EQ(a.targetEndIsStart, other->targetEndIsStart);
          EXPECT_EQ(a.distance, other->distance);
        }
        if (a.valid) ++found;
      }
    }
  }
  // If nothing joined, the comparisons above would pass on empty results alone.
  EXPECT_GT(found, 5);  // the layouts do join somewhere
}

TEST(RoadConnectionCache, FarRoadsLeaveTheSearchBounded) {
  RoadWorld w;
  // A point near the greatest float would spread the road over far too many 0.5 m cells, so the
  // grid is left out for the whole cache and the search goes through the candidates directly.
  road(w, 1, {{0, 0, 0}, {3e38f, 0, 0}, {0, 0, 10}});
  road(w, 2, {{0, 0, 20}, {0, 0, 40}});
  w.roads().roadEndProfileConnectionSegmentGridCellSize = 0.5f;
  w.roads().CacheRoadsFromScene();
  EXPECT_FALSE(w.roads().BuildRoadConnectionCache(nullptr).segmentGrid);  // it would have no bound
  const Connection c = search(w, endAt({0, 0, 50}, {0, 0, 41}));
  EXPECT_TRUE(c.valid);  // the head-on end of road 2, found without the grid
  EXPECT_EQ(c.targetRoadId, 2);
}

}  // namespace
}  // namespace game
