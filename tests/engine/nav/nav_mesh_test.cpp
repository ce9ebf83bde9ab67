// Building from terrain and mesh sources, sampling the mesh and computing paths.
#include <gtest/gtest.h>

#include "engine/content/records.hpp"
#include "engine/nav/register.hpp"
#include "engine/render/mesh_holder.hpp"
#include "tests/engine/nav/support.hpp"

namespace eng::test {
namespace {

// The terrain, and a 10 x 10 m platform 2 m up standing apart from it (x 70..80): an island.
class NavMeshTest : public NavTest {
 protected:
  void SetUp() override {
    terrainSource();
    boxSource("Island", {75, 1.5f, 32}, {10, 1, 10});
    builder();
  }
};

TEST_F(NavMeshTest, NearestOnMeshFindsTheMeshWithinItsDistanceAndFailsBeyond) {
  struct Case {
    const char* what;
    Vec3 p;
    float maxDistance;
    bool found;
    Vec3 expect;
  };
  const Case cases[] = {
      {"above the terrain", {20, 1.5f, 20}, 2, true, {20, 0, 20}},
      {"too high above the terrain", {20, 3, 20}, 2, false, {}},
      {"off the terrain's side", {-3, 0, 20}, 5, true, {0.5f, 0, 20}},
      {"off the terrain's side, too far", {-3, 0, 20}, 3, false, {}},
      {"on the platform", {75, 2.5f, 32}, 1, true, {75, 2, 32}},
      {"between terrain and platform", {67, 0, 32}, 2, false, {}},
      {"zero distance above the mesh", {10, 0.5f, 10}, 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto hit = NavMesh::nearestOnMesh(c.p, c.maxDistance);
    ASSERT_EQ(hit.has_value(), c.found);
    if (!hit) continue;
    // The detail mesh follows the ground within a cell height; the eroded rim is a cell wide.
    EXPECT_NEAR(hit->position.x, c.expect.x, 0.3f);
    EXPECT_NEAR(hit->position.y, c.expect.y, 0.15f);
    EXPECT_NEAR(hit->position.z, c.expect.z, 0.3f);
    EXPECT_NEAR(hit->distance, math::distance(c.p, hit->position), 1e-4f);
    EXPECT_LE(hit->distance, c.maxDistance);
  }
}

TEST_F(NavMeshTest, PathOverOpenGroundIsCompleteFromStartToEnd) {
  const Vec3 a(5, 0, 5), b(50, 0, 40);
  const NavPath p = NavMesh::findPath(a, b);
  ASSERT_EQ(p.status, NavPathStatus::Complete);
  ASSERT_GE(p.corners.size(), 2u);
  EXPECT_LT(math::distance(p.corners.front(), a), 0.3f);
  EXPECT_LT(math::distance(p.corners.back(), b), 0.3f);
  EXPECT_NEAR(pathLength(p), math::distance(a, b), 0.5f);  // nothing in the way: straight
}

TEST_F(NavMeshTest, PathAroundAWallTurnsAtItsEnd) {
  // A wall across x = 32 from z = 8 to the far side: the way from one side to the other turns past z = 8.
  boxSource("Wall", {32, 1.5f, 36}, {1, 3, 56});  // before the first query, so the build takes it in
  const NavPath p = NavMesh::findPath({20, 0, 32}, {44, 0, 32});
  ASSERT_EQ(p.status, NavPathStatus::Complete);
  ASSERT_GE(p.corners.size(), 3u);
  float lowestZ = 64;
  for (const Vec3& c : p.corners) lowestZ = std::min(lowestZ, c.z);
  EXPECT_LT(lowestZ, 8.0f);
  EXPECT_GT(lowestZ, 6.5f);  // hugs the wall's end, one agent radius off it
}

TEST_F(NavMeshTest, TargetOnAnIslandGivesAPartialPathEndingAtTheNearestReachablePoint) {
  const Vec3 target(75, 2, 32);
  const NavPath p = NavMesh::findPath({10, 0, 32}, target);
  ASSERT_EQ(p.status, NavPathStatus::Partial);
  ASSERT_GE(p.corners.size(), 2u);
  // The terrain's rim nearest to the island: x = 64 less the agent radius, at the target's z.
  EXPECT_NEAR(p.corners.back().x, 63.5f, 0.3f);
  EXPECT_NEAR(p.corners.back().z, 32.0f, 1.0f);
}

TEST_F(NavMeshTest, EndsAwayFromTheMeshGiveAnInvalidPath) {
  EXPECT_EQ(NavMesh::findPath({10, 8, 10}, {20, 0, 20}).status, NavPathStatus::Invalid);
  EXPECT_EQ(NavMesh::findPath({10, 0, 10}, {20, 30, 20}).status, NavPathStatus::Invalid);
  EXPECT_TRUE(NavMesh::findPath({10, 8, 10}, {20, 0, 20}).corners.empty());
}

TEST_F(NavMeshTest, NearestPointAndPathQueriesAreCountedUntilTheReset) {
  NavMesh::resetQueryCounts();
  NavMesh::nearestOnMesh({20, 0, 20}, 1);
  NavMesh::nearestOnMesh({20, 30, 20}, 1);  // found or not, a query is a query
  NavMesh::findPath({5, 0, 5}, {50, 0, 40});
  EXPECT_EQ(NavMesh::queryCounts().nearestPoints, 2u);
  EXPECT_EQ(NavMesh::queryCounts().paths, 1u);
  NavMesh::resetQueryCounts();
  EXPECT_EQ(NavMesh::queryCounts().nearestPoints + NavMesh::queryCounts().paths, 0u);
}

TEST_F(NavMeshTest, ReEnablingTheBuilderTakesInANewSource) {
  ASSERT_TRUE(NavMesh::nearestOnMesh({20, 0, 20}, 1));
  boxSource("Platform", {30, 4.5f, 80}, {8, 1, 8});
  EXPECT_FALSE(NavMesh::nearestOnMesh({30, 5, 80}, 1)) << "a source that comes later waits for a rebuild";
  Object& b = rt.findObjectOfType<NavBuilder>()->object();
  b.setActive(false);
  EXPECT_FALSE(NavMesh::isBuilt()) << "a disabled builder drops the mesh";
  b.setActive(true);
  const auto hit = NavMesh::nearestOnMesh({30, 5, 80}, 1);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->position.y, 5.0f, 0.15f);
  EXPECT_TRUE(NavMesh::nearestOnMesh({20, 0, 20}, 1)) << "the old sources are still in";
  EXPECT_EQ(nav().stats().builds, 2);
}

TEST_F(NavMeshTest, AMeshHolderOnASourceObjectGivesItsMesh) {
  Object* roof = rt.createObject("Roof");
  roof->transform().setPosition({20, 6, 50});
  roof->transform().setLocalScale({6, 1, 6});
  roof->addComponent<MeshHolder>()->setSharedMesh(MeshHolder::builtIn("box"));
  roof->addComponent<NavSource>();
  const auto hit = NavMesh::nearestOnMesh({20, 7, 50}, 1);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->position.y, 6.5f, 0.15f);
}

TEST(NavSettingsContent, ProjectSettingsReadByFieldName) {
  registerNavTypes();
  const auto s =
      fromJson<NavBuildSettings>(R"({"cellSize": 0.3, "agentRadius": 0.4, "agentSlope": 40, "tileSize": 48})");
  ASSERT_TRUE(s);
  EXPECT_FLOAT_EQ(s->cellSize, 0.3f);
  EXPECT_FLOAT_EQ(s->agentRadius, 0.4f);
  EXPECT_FLOAT_EQ(s->agentSlope, 40.0f);
  EXPECT_EQ(s->tileSize, 48);
  EXPECT_FLOAT_EQ(s->agentHeight, NavBuildSettings{}.agentHeight) << "absent fields keep their defaults";
}

TEST(NavMeshWithoutBuild, QueriesFindNothing) {
  LogCapture logs;
  Runtime rt;
  EXPECT_FALSE(NavMesh::isBuilt());
  EXPECT_FALSE(NavMesh::nearestOnMesh({0, 0, 0}, 100));
  EXPECT_EQ(NavMesh::findPath({0, 0, 0}, {1, 0, 1}).status, NavPathStatus::Invalid);
  // A builder with no source has nothing to build, and says so.
  rt.createObject("NavBuilder")->addComponent<NavBuilder>();
  EXPECT_FALSE(NavMesh::isBuilt());
  EXPECT_TRUE(logs.contains(LogLevel::Warning,
                            "Navigation mesh: 0 sources, nothing to build: the scene has no navigation mesh"));
}

}  // namespace
}  // namespace eng::test
