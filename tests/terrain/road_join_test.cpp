// Road-end joins: straight and blended extensions onto another road's side or end, the rows they are made
// of, and the road meshes built with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/geom/mesh.hpp"
#include "engine/render/mesh_holder.hpp"
#include "road_world.hpp"

namespace game {
namespace {

using eng::Vec3;
using testing_roads::Road;
using testing_roads::RoadSample;
using testing_roads::RoadStyle;
using testing_roads::RoadWorld;
using Row = RoadSystem::ProfileRow;

void road(RoadWorld& w, int id, const std::vector<Vec3>& points) {
  for (size_t i = 0; i < points.size(); ++i) w.point(std::to_string(id) + "_" + std::to_string(i) + "_0", points[i]);
}

// Samples along x = 20 from z = far down to z = end, one metre apart (the last step may be shorter).
std::vector<RoadSample> towardsTarget(float far, float end, float width = 1) {
  std::vector<RoadSample> curve;
  for (float z = far; z > end + 0.001f; z -= 1) curve.emplace_back(Vec3(20, 0, z), width);
  curve.emplace_back(Vec3(20, 0, end), width);
  return curve;
}

// A road the scene does not hold, so that the search never takes it for its own target.
std::shared_ptr<Road> outsideRoad(int id = 99) {
  auto r = std::make_shared<Road>();
  r->_RoadId = id;
  return r;
}

bool sameSamples(const std::vector<RoadSample>& a, const std::vector<RoadSample>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].position != b[i].position || a[i].widthMultiplier != b[i].widthMultiplier ||
        a[i].hasCustomProfile != b[i].hasCustomProfile || a[i].customProfileVertices != b[i].customProfileVertices)
      return false;
  return true;
}

void expectRowNear(const Row& got, const Row& want, float tolerance) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, tolerance) << i;
    EXPECT_NEAR(got[i].y, want[i].y, tolerance) << i;
    EXPECT_NEAR(got[i].z, want[i].z, tolerance) << i;
  }
}

// A straight target road on the x axis (its +z edge at z = 2.5) and no styles: the system's own values.
struct TJunction {
  RoadWorld w;
  std::shared_ptr<Road> source = outsideRoad();
  TJunction() {
    road(w, 1, {{0, 0, 0}, {20, 0, 0}, {40, 0, 0}});
    w.roads().CacheRoadsFromScene();
  }
  RoadSystem& r() { return w.roads(); }
  std::vector<RoadSample> join(const std::vector<RoadSample>& curve, bool preview = false) {
    return r().ApplyRoadEndProfileConnectionsToCurve(source.get(), nullptr, curve, preview);
  }
};

TEST(RoadJoin, CurvesWithoutAnythingToJoinComeBackAsTheyWere) {
  TJunction t;
  const std::vector<RoadSample> alone = {RoadSample({100, 0, 100}, 1), RoadSample({100, 0, 110}, 1)};
  EXPECT_TRUE(sameSamples(t.join(alone), alone));
  const std::vector<RoadSample> one = {RoadSample({20, 0, 4.5f}, 1)};
  EXPECT_TRUE(sameSamples(t.join(one), one));
  // Joins off, or no road to join from.
  const std::vector<RoadSample> near = towardsTarget(10, 4.5f);
  EXPECT_EQ(t.r().ApplyRoadEndProfileConnectionsToCurve(nullptr, nullptr, near, false).size(), near.size());
  t.r().useRoadEndProfileConnections = false;
  EXPECT_TRUE(sameSamples(t.join(near), near));
}

TEST(RoadJoin, AStraightSideJoinAddsSmoothstepRowsEndingOnTheTargetsEdge) {
  TJunction t;
  t.r().roadEndProfileConnectionBlendIntoSpline = false;
  t.r().centerCrownHeight = 0;                          // both row centres at the same height: a 2 m gap
  t.r().roadEndProfileConnectionMaxSegmentLength = 0.55f;  // ceil(2 / 0.55) = 4 rows
  const std::vector<RoadSample> input = towardsTarget(10, 4.5f);
  const std::vector<RoadSample> out = t.join(input);
  ASSERT_EQ(out.size(), input.size() + 4);
  for (size_t i = 0; i + 1 < input.size(); ++i) EXPECT_EQ(out[i].position, input[i].position);

  // The end sample re-made from its own detailed row, then the join rows.
  const size_t e = input.size() - 1;
  const Row own = t.r().BuildNormalProfileVerticesForSample(input[e], input[e - 1], nullptr, false, false, false);
  ASSERT_EQ(own.size(), 8u);
  EXPECT_EQ(out[e].customProfileVertices, own);
  const float fractions[] = {0.15625f, 0.5f, 0.84375f, 1};
  for (size_t j = 0; j < 4; ++j) {
    const RoadSample& s = out[e + 1 + j];
    EXPECT_EQ(s.customProfileVertices.size(), 8u);
    EXPECT_TRUE(s.hasCustomProfile);
    EXPECT_TRUE(s.forceTerrainStrideOne);
    EXPECT_EQ(s.widthMultiplier, 1);
    EXPECT_NEAR(s.position.z, 4.5f - 2 * fractions[j], 1e-4f) << j;
    EXPECT_EQ(s.position, RoadSystem::GetAveragePosition(s.customProfileVertices));
  }
  EXPECT_TRUE(out[e].forceTerrainStrideOne);

  // The last row lies on the edge line, laid along it in the joining road's own left-to-right order, its
  // points below the carriageway lowered by the joining road's profile heights.
  const Row& last = out.back().customProfileVertices;
  const RoadSystem::RoadProfileData profile = t.r().BuildRoadProfileData(nullptr, false, 1, false);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_NEAR(last[i].z, 2.5f, 1e-4f) << i;
    EXPECT_NEAR(last[i].x, 20 - profile.offsets[i], 1e-4f) << i;  // reversed: the row runs like the own one
    EXPECT_NEAR(last[i].y, 0.06f + std::min(0.0f, profile.heights[i]), 1e-5f) << i;
  }

  // The same join at the start of a road comes first, in reverse.
  std::vector<RoadSample> reversed(input.rbegin(), input.rend());
  const std::vector<RoadSample> atStart = t.join(reversed);
  ASSERT_EQ(atStart.size(), out.size());
  for (size_t j = 0; j < 4; ++j) EXPECT_NEAR(atStart[j].position.z, out[out.size() - 1 - j].position.z, 1e-4f);
  expectRowNear(atStart.front().customProfileVertices,
                Row(last.rbegin(), last.rend()), 1e-4f);  // left to right along the reversed road
}

TEST(RoadJoin, ABlendedSideJoinReplacesTheLastStretchOfTheRoad) {
  TJunction t;
  const std::vector<RoadSample> input = towardsTarget(11.5f, 4.5f);  // 8 samples, 1 m apart
  ASSERT_EQ(input.size(), 8u);
  const std::vector<RoadSample> out = t.join(input);
  // Samples 0..2 kept; from sample 3 (4 m from the end) on, a blend of 6 m in 8 intervals.
  ASSERT_EQ(out.size(), 3u + 9u);
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(sameSamples({out[i]}, {input[i]}));
  const Row from = t.r().BuildNormalProfileVerticesForSample(input[3], input[2], nullptr, false, false, false);
  expectRowNear(out[3].customProfileVertices, from, 1e-5f);
  for (size_t i = 3; i < out.size(); ++i) {
    EXPECT_EQ(out[i].customProfileVertices.size(), 8u);
    EXPECT_TRUE(out[i].forceTerrainStrideOne);
  }
  // The blend moves steadily towards the target and ends on its edge.
  for (size_t i = 4; i < out.size(); ++i) EXPECT_LT(out[i].position.z, out[i - 1].position.z);
  for (const Vec3& v : out.back().customProfileVertices) EXPECT_NEAR(v.z, 2.5f, 1e-4f);

  // The count range: a short blend keeps the least intervals, and at least two.
  t.r().roadEndProfileConnectionMaxSegmentLength = 100;
  EXPECT_EQ(t.join(input).size(), 3u + 5u);
  t.r().roadEndProfileConnectionMinBlendSubdivisions = 0;
  t.r().roadEndProfileConnectionMaxSubdivisions = 0;
  EXPECT_EQ(t.join(input).size(), 3u + 3u);

  // A road not longer than the blend distance from that end gets no join there.
  const std::vector<RoadSample> shortRoad = towardsTarget(8.5f, 4.5f);  // exactly 4 m: only its first sample
  EXPECT_TRUE(sameSamples(t.join(shortRoad), shortRoad));
  const std::vector<RoadSample> tooShort = {RoadSample({20, 0, 7}, 1), RoadSample({20, 0, 4.5f}, 1)};
  EXPECT_TRUE(sameSamples(t.join(tooShort), tooShort));
}

TEST(RoadJoin, AnEndToEndJoinEndsOnTheTargetsOwnEndRowNeverWidened) {
  RoadWorld w;
  road(w, 1, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
  w.roads().CacheRoadsFromScene();
  w.roads().roadEndProfileConnectionBlendIntoSpline = false;
  const std::shared_ptr<Road> source = outsideRoad();
  // Head on, twice as wide: the target's end row is narrower than the joining road.
  const std::vector<RoadSample> input = {RoadSample({40, 0, 0}, 2), RoadSample({30, 0, 0}, 2),
                                         RoadSample({22, 0, 0}, 2)};
  const std::vector<RoadSample> out = w.roads().ApplyRoadEndProfileConnectionsToCurve(source.get(), nullptr, input, false);
  ASSERT_GT(out.size(), input.size());

  const std::shared_ptr<Road> target = w.roads().GetRoad(1);
  const std::vector<RoadSample> mesh = w.roads().GenerateRoadCurveForMesh(target.get(), nullptr);
  const Row end = w.roads().BuildProfileVerticesForSampleWithProfileData(
      mesh.back(), mesh[mesh.size() - 2], nullptr, false, w.roads().BuildRoadProfileData(nullptr, false, 1, false));
  // The target's row runs the other way round and comes reversed.
  expectRowNear(out.back().customProfileVertices, Row(end.rbegin(), end.rend()), 1e-5f);

  // Without the exact seam the row is widened to the joining road's width.
  w.roads().roadEndProfileConnectionKeepExactEndSnapSeamProfile = false;
  const Row widened = w.roads().ApplyRoadEndProfileConnectionsToCurve(source.get(), nullptr, input, false)
                          .back()
                          .customProfileVertices;
  ASSERT_EQ(widened.size(), 8u);
  EXPECT_NEAR(std::abs(widened.front().z - widened.back().z), 2 * (5 + 1.3f), 1e-3f);
  EXPECT_NEAR(std::abs(end.front().z - end.back().z), 2 * (2.5f + 1.3f), 1e-4f);
}

TEST(RoadJoin, RowsLaidAlongATightBendAreWidenedAboutTheirCentreAtMostFourTimes) {
  RoadSystem::RoadProfileData profile;
  profile.offsets = {-4, -1, 1, 4};  // 8 m wide
  profile.heights = {-1, 0, 0, -1};
  struct Case {
    float rowWidth;
    float expectedWidth;
  } cases[] = {{8, 8}, {7.995f, 7.995f}, {4, 8}, {1, 4}};
  for (const Case& c : cases) {
    Row row;
    for (int i = 0; i < 4; ++i) row.emplace_back(3 + c.rowWidth * i / 3, 0.5f * i, 7);
    const Row out = RoadSystem::PreventTargetProfileNarrowing(row, profile);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_NEAR(out.back().x - out.front().x, c.expectedWidth, 1e-4f) << c.rowWidth;
    EXPECT_NEAR(RoadSystem::GetAveragePosition(out).x, RoadSystem::GetAveragePosition(row).x, 1e-4f);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(out[i].y, row[i].y);
      EXPECT_NEAR(out[i].z, 7, 1e-5f);
    }
  }
  // Rows that do not match the profile come back as they are.
  const Row three = {{0, 0, 0}, {0.1f, 0, 0}, {0.2f, 0, 0}};
  EXPECT_EQ(RoadSystem::PreventTargetProfileNarrowing(three, profile), three);
}

TEST(RoadJoin, RowArithmetic) {
  const Row a = {{0, 0, 0}, {4, 0, 0}};
  const Row b = {{0, 0, 10}, {4, 2, 10}};
  EXPECT_EQ(RoadSystem::GetAveragePosition({}), Vec3(0, 0, 0));
  EXPECT_EQ(RoadSystem::GetAveragePosition(b), Vec3(2, 1, 10));
  EXPECT_TRUE(RoadSystem::InterpolateProfileRows(a, {{0, 0, 0}}, 0.5f).empty());
  EXPECT_NEAR(RoadSystem::InterpolateProfileRows(a, b, 0.25f)[1].z, 1.5625f, 1e-6f);
  EXPECT_EQ(RoadSystem::InterpolateProfileRows(a, b, 7), b);
  // Hermite: the rows themselves at the ends, the tangents bending the middle.
  const Vec3 tangent(1, 0, 0);
  EXPECT_EQ(RoadSystem::InterpolateProfileRowsHermite(a, b, tangent, tangent, 0), a);
  EXPECT_EQ(RoadSystem::InterpolateProfileRowsHermite(a, b, tangent, tangent, 1), b);
  EXPECT_NEAR(RoadSystem::InterpolateProfileRowsHermite(a, b, tangent, tangent, 0.5f)[0].x, 0, 1e-6f);
  EXPECT_NEAR(RoadSystem::InterpolateProfileRowsHermite(a, b, tangent, -tangent, 0.5f)[0].x, 0.25f, 1e-6f);
  EXPECT_TRUE(RoadSystem::InterpolateProfileRowsHermite(a, {}, tangent, tangent, 0.5f).empty());
  // Flip test: crossed ends are cheaper.
  EXPECT_TRUE(RoadSystem::ShouldReverseProfileRow(a, {{4, 0, 1}, {0, 0, 1}}));
  EXPECT_FALSE(RoadSystem::ShouldReverseProfileRow(a, {{0, 0, 1}, {4, 0, 1}}));
  EXPECT_FALSE(RoadSystem::ShouldReverseProfileRow(a, {{4, 0, 1}}));

  // Blend indices over samples 1 m apart, and directions of increasing index.
  std::vector<RoadSample> curve;
  for (int i = 0; i < 6; ++i) curve.emplace_back(Vec3(0, 0, static_cast<float>(i)), 1);
  EXPECT_EQ(RoadSystem::FindBlendIndexFromEnd(curve, 2), 3);
  EXPECT_EQ(RoadSystem::FindBlendIndexFromEnd(curve, 5), 0);
  EXPECT_EQ(RoadSystem::FindBlendIndexFromEnd(curve, 9), 0);
  EXPECT_EQ(RoadSystem::FindBlendIndexFromStart(curve, 2), 2);
  EXPECT_EQ(RoadSystem::FindBlendIndexFromStart(curve, 9), 5);
  EXPECT_EQ(RoadSystem::FindBlendIndexFromStart({curve[0]}, 1), 0);
  for (int i : {-3, 0, 2, 5, 9})
    for (bool fromStart : {true, false})
      EXPECT_EQ(RoadSystem::GetCurveDirectionAtIndex(curve, i, fromStart), Vec3(0, 0, 1)) << i;
  const std::vector<RoadSample> rising = {RoadSample({0, 0, 0}, 1), RoadSample({0, 5, 0.001f}, 1)};
  EXPECT_EQ(RoadSystem::GetCurveDirectionAtIndex(rising, 0, true), Vec3(0, 0, 1));
  EXPECT_EQ(RoadSystem::GetCurveDirectionAtIndex({RoadSample({1, 0, 0}, 1), RoadSample({0, 0, 0}, 1)}, 1, false),
            Vec3(-1, 0, 0));
}

TEST(RoadJoin, PreviewJoinsUseThePreviewProfile) {
  TJunction t;
  t.r().roadEndProfileConnectionBlendIntoSpline = false;
  const std::vector<RoadSample> input = towardsTarget(10, 4.5f);
  const Row full = t.join(input)[input.size() - 1].customProfileVertices;
  const Row preview = t.join(input, true)[input.size() - 1].customProfileVertices;
  ASSERT_EQ(full.size(), 8u);
  ASSERT_EQ(preview.size(), 8u);
  EXPECT_NEAR(std::abs(full.back().x - full.front().x), 2 * (2.5f + 1.3f), 1e-4f);
  EXPECT_NEAR(std::abs(preview.back().x - preview.front().x), 2 * (2.5f + 1.3f * 0.15f), 1e-4f);
  EXPECT_NEAR(preview.front().y, 0.06f - 0.35f * 0.3f, 1e-5f);
  // The target row's lowered points follow the preview's smaller drop too.
  EXPECT_NEAR(t.join(input, true).back().customProfileVertices.front().y, 0.06f - 0.35f * 0.3f, 1e-5f);
}

TEST(RoadJoin, FarRoadsGiveOnlyFiniteSamples) {
  for (bool blend : {true, false}) {
    RoadWorld w;
    road(w, 1, {{-3e38f, 0, 0}, {3e38f, 0, 0}});
    road(w, 2, {{3e38f, 0, 10}, {3e38f, 0, 4}});
    w.roads().CacheRoadsFromScene();
    w.roads().roadEndProfileConnectionBlendIntoSpline = blend;
    const std::shared_ptr<Road> source = outsideRoad();
    for (const std::vector<RoadSample>& input :
         {towardsTarget(10, 4.5f), std::vector<RoadSample>{RoadSample({3e38f, 0, 20}, 1), RoadSample({3e38f, 0, 5}, 1)}}) {
      const std::vector<RoadSample> out =
          w.roads().ApplyRoadEndProfileConnectionsToCurve(source.get(), nullptr, input, false);
      for (const RoadSample& s : out) {
        EXPECT_TRUE(std::isfinite(s.position.x) && std::isfinite(s.position.y) && std::isfinite(s.position.z));
        for (const Vec3& v : s.customProfileVertices)
          EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
      }
    }
  }
}

TEST(RoadJoin, ATJunctionRoadIsMeshedOntoTheTargetsEdge) {
  RoadWorld w;
  w.addStyle();
  road(w, 1, {{0, 0, 0}, {20, 0, 0}, {40, 0, 0}});
  road(w, 2, {{20, 0, 20}, {20, 0, 10}, {20, 0, 4.5f}});
  road(w, 3, {{100, 0, 100}, {100, 0, 120}});
  w.roads().CacheRoadsFromScene();

  const std::shared_ptr<RoadStyle> style = w.roads().GetRoadStyle(0);
  // A road with nothing in reach is meshed exactly from its own curve.
  const std::shared_ptr<Road> lone = w.roads().GetRoad(3);
  w.roads().BuildRoadMesh(lone.get());
  const std::shared_ptr<eng::Mesh> plain =
      w.roads().GenerateRoadMesh(w.roads().GenerateRoadCurveForMesh(lone.get(), style.get()), style.get(), false);
  const eng::Mesh& loneMesh = *lone->_RoadObject->getComponent<eng::MeshHolder>()->sharedMesh();
  EXPECT_EQ(loneMesh.vertices(), plain->vertices());
  EXPECT_EQ(loneMesh.triangles(), plain->triangles());

  const std::shared_ptr<Road> joining = w.roads().GetRoad(2);
  w.roads().BuildRoadMesh(joining.get());
  const eng::Mesh& mesh = *joining->_RoadObject->getComponent<eng::MeshHolder>()->sharedMesh();
  const std::vector<Vec3>& v = mesh.vertices();
  ASSERT_GE(v.size(), 8u);
  for (size_t i = v.size() - 8; i < v.size(); ++i) EXPECT_NEAR(v[i].z, 2.5f, 0.001f) << i;

  // Stitched without gaps: every edge inside the surface is shared by two triangles, so the open border is
  // just the two side lines and the closing edge of each end cap.
  const std::vector<std::uint32_t>& tris = mesh.triangles();
  ASSERT_EQ(tris.size() % 3, 0u);
  std::set<std::uint32_t> used(tris.begin(), tris.end());
  EXPECT_EQ(used.size(), v.size());
  std::multiset<std::pair<std::uint32_t, std::uint32_t>> edges;
  for (size_t i = 0; i < tris.size(); i += 3)
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t a = tris[i + static_cast<size_t>(k)], b = tris[i + static_cast<size_t>((k + 1) % 3)];
      edges.insert({std::min(a, b), std::max(a, b)});
    }
  for (const auto& e : edges) EXPECT_LE(edges.count(e), 2u) << e.first << "-" << e.second;
  size_t open = 0;
  for (const auto& e : edges) open += edges.count(e) == 1 ? 1 : 0;
  const std::vector<RoadSample> curve = w.roads().ApplyRoadEndProfileConnectionsToCurve(
      joining.get(), style.get(), w.roads().GenerateRoadCurveForMesh(joining.get(), style.get()), false);
  EXPECT_GT(curve.size(), 3u);
  EXPECT_EQ(open, 2 * (curve.size() - 1) + 2);
}

}  // namespace
}  // namespace game
