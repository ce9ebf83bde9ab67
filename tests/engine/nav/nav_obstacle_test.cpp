// Obstacles carve their tiles while enabled and give them back when disabled or destroyed.
#include <gtest/gtest.h>

#include "tests/engine/nav/support.hpp"

namespace eng::test {
namespace {

// A wall across x = 32 from z = 8 to the far side with a 4 m gap at z 30..34: through the gap from (20, 32) to
// (44, 32) is 24 m, round the wall's end well over 50.
class NavObstacleTest : public NavTest {
 protected:
  void SetUp() override {
    terrainSource();
    boxSource("WallSouth", {32, 1.5f, 19}, {1, 3, 22});
    boxSource("WallNorth", {32, 1.5f, 49}, {1, 3, 30});
    builder();
  }
  float way() {
    const NavPath p = NavMesh::findPath(from, to);
    EXPECT_EQ(p.status, NavPathStatus::Complete);
    return pathLength(p);
  }
  const Vec3 from{20, 0, 32}, to{44, 0, 32};
};

TEST_F(NavObstacleTest, AnObstacleBlocksTheGapAndDestroyingItOpensTheWay) {
  EXPECT_LT(way(), 25.0f);
  NavObstacle* block = obstacle({32, 1, 32}, {2, 2, 5});
  const float around = way();
  EXPECT_GT(around, 50.0f) << "the query right after enabling sees the carve";
  EXPECT_FALSE(NavMesh::nearestOnMesh({32, 0, 32}, 0.5f)) << "nothing left under the box";

  destroy(&block->object());
  EXPECT_GT(way(), 50.0f) << "a destroy takes effect at the end of the frame";
  rt.step(kDt);
  EXPECT_LT(way(), 25.0f);
  EXPECT_GT(nav().stats().tileRebuilds, 0);
  EXPECT_EQ(nav().stats().builds, 1) << "carving rebuilds tiles, not the mesh";
}

TEST_F(NavObstacleTest, DisablingRestoresAndEnablingCarvesAgain) {
  NavObstacle* block = obstacle({32, 1, 32}, {2, 2, 5});
  EXPECT_GT(way(), 50.0f);
  block->setEnabled(false);
  EXPECT_LT(way(), 25.0f);
  block->setEnabled(true);
  EXPECT_GT(way(), 50.0f);
  block->object().setActive(false);
  EXPECT_LT(way(), 25.0f);
}

TEST_F(NavObstacleTest, AMovedObstacleCarvesItsNewPlaceByTheNextFrame) {
  NavObstacle* block = obstacle({32, 1, 10}, {2, 2, 2});  // off the way
  EXPECT_LT(way(), 25.0f);
  block->transform().setPosition({32, 1, 32});
  rt.step(kDt);
  EXPECT_GT(way(), 50.0f);
  block->size = {2, 2, 0.5f};  // a thin post leaves room on both sides in the 4 m gap
  rt.step(kDt);
  EXPECT_LT(way(), 25.0f);
}

TEST_F(NavObstacleTest, AnObstacleHighAboveTheGroundLeavesItWalkable) {
  obstacle({32, 4, 32}, {2, 1, 5});  // bottom at 3.5 m, above an agent's 2 m height
  EXPECT_LT(way(), 25.0f);
}

TEST_F(NavObstacleTest, AnObstacleEnabledBeforeTheBuildIsCutByIt) {
  // A second scene: the obstacle exists first, then the builder.
  Runtime other;
  TerrainData flat = ground;
  other.createObject("Terrain")->addComponent<NavSource>()->setTerrain(&flat);
  Object* o = other.createObject("Obstacle");
  o->transform().setPosition({32, 1, 32});
  o->addComponent<NavObstacle>()->size = {4, 2, 4};
  other.createObject("NavBuilder")->addComponent<NavBuilder>();
  EXPECT_FALSE(NavMesh::nearestOnMesh({32, 0, 32}, 1.5f));
  EXPECT_TRUE(NavMesh::nearestOnMesh({32, 0, 36}, 1.5f));
}

}  // namespace
}  // namespace eng::test
