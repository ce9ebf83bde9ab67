// A Terrain component as a navigation source: its live data, placed at its object's position.
#include "engine/terrain/terrain.hpp"
#include "tests/engine/nav/support.hpp"

namespace eng::test {
namespace {

using NavTerrainTest = NavTest;

TEST_F(NavTerrainTest, ATerrainObjectIsASourceAndARebuildTakesItsCurrentHeights) {
  TerrainData hill;
  hill.setHeightmapResolution(33);
  hill.setSize({48, 10, 48});
  hill.setHeights(0, 0, HeightGrid(33, 33, 0.2f));  // 2 m
  Object* o = createTerrainObject(rt, hill, 0, "Terrain", nullptr);
  o->transform().setPosition({-20, 3, -20});
  o->addComponent<NavSource>();
  NavBuilder* b = builder();
  auto hit = NavMesh::nearestOnMesh({0, 6, 0}, 2);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->position.y, 5, 0.15f);
  EXPECT_FALSE(NavMesh::nearestOnMesh({-25, 5, 0}, 1)) << "nothing beyond the terrain's low x edge";

  // A raised square: the next build walks on top of it.
  o->getComponent<Terrain>()->terrainData().setHeights(12, 12, HeightGrid(9, 9, 0.3f));
  b->object().setActive(false);
  b->object().setActive(true);
  hit = NavMesh::nearestOnMesh({0, 7, 0}, 2);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->position.y, 6, 0.15f);
}

}  // namespace
}  // namespace eng::test
