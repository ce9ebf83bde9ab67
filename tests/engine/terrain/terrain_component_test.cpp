// The terrain component: made at run time, its placement helpers, and its neighbour links.
#include <gtest/gtest.h>

#include <memory>

#include "engine/physics/physics_world.hpp"
#include "engine/render/material.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/terrain/terrain_collider.hpp"

namespace eng {
namespace {

TerrainData slope() {
  TerrainData t;
  t.setHeightmapResolution(5);
  t.setSize({40, 10, 40});
  HeightGrid h(5, 5);
  for (int z = 0; z < 5; ++z)
    for (int x = 0; x < 5; ++x) h.at(z, x) = x / 4.0f;  // rises 10 m along x
  t.setHeights(0, 0, h);
  return t;
}

TEST(TerrainObject, MadeWithItsColliderLayerTagAndMaterial) {
  Runtime rt;
  EXPECT_EQ(Terrain::active(rt), nullptr);
  auto material = std::make_shared<Material>("Terrain");
  Object* o = createTerrainObject(rt, slope(), 10, "Terrain", material);
  ASSERT_TRUE(o);
  o->transform().setPosition({100, 2, -40});
  EXPECT_EQ(o->name(), "Terrain");
  EXPECT_EQ(o->layer(), 10);
  EXPECT_TRUE(o->compareTag("Terrain"));
  auto* terrain = o->getComponent<Terrain>();
  auto* collider = o->getComponent<TerrainCollider>();
  ASSERT_TRUE(terrain && collider);
  EXPECT_EQ(terrain->materialTemplate, material);
  EXPECT_EQ(terrain->terrainData(), slope());
  EXPECT_EQ(collider->terrainData(), &terrain->terrainData());
  EXPECT_EQ(Terrain::active(rt), terrain);

  // World placement: a quarter of the way along x the ground stands 2.5 m above the terrain's origin.
  const Vec3 p(110, 50, -20);
  EXPECT_EQ(terrain->normalizedPosition(p), Vec2(0.25f, 0.5f));
  EXPECT_FLOAT_EQ(terrain->groundHeight(p), 4.5f);
  auto hit = PhysicsWorld::of(rt).raycast(p, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 4.5f, 1e-4f);
  EXPECT_EQ(hit->node, o);

  terrain->setDetailObjectDistance(-5);
  terrain->setDetailObjectDensity(1.5f);
  EXPECT_EQ(terrain->detailObjectDistance(), 0);
  EXPECT_EQ(terrain->detailObjectDensity(), 1);

  terrain->setEnabled(false);
  EXPECT_EQ(Terrain::active(rt), nullptr);
}

TEST(TerrainNeighbors, AutoConnectLinksEdgesOfOneGroupAndLetsGoOfDisabledOnes) {
  Runtime rt;
  // A 2 x 2 block of 40 m tiles, one tile of another group beside it, and one of a different size above.
  auto make = [&](const Vec3& at, int group = 0, float side = 40) {
    TerrainData d;
    d.setHeightmapResolution(3);
    d.setSize({side, 10, side});
    Object* o = rt.createObject("Tile");
    o->transform().setPosition(at);
    auto* t = o->addComponent<Terrain>();
    t->setTerrainData(d);
    t->groupingID = group;
    t->allowAutoConnect = true;
    t->setEnabled(false);
    t->setEnabled(true);  // connects with its final data and place
    return t;
  };
  Terrain* a = make({0, 0, 0});
  Terrain* b = make({40, 0, 0});
  Terrain* c = make({0, 0, 40});
  Terrain* d = make({40, 3, 40});  // height differences do not matter
  Terrain* other = make({-40, 0, 0}, 1);
  Terrain* odd = make({0, 0, -20}, 0, 20);

  EXPECT_EQ(a->rightNeighbor(), b);
  EXPECT_EQ(a->topNeighbor(), c);
  EXPECT_EQ(a->leftNeighbor(), nullptr);    // other group
  EXPECT_EQ(a->bottomNeighbor(), nullptr);  // other size
  EXPECT_EQ(b->leftNeighbor(), a);
  EXPECT_EQ(b->topNeighbor(), d);
  EXPECT_EQ(d->bottomNeighbor(), b);
  EXPECT_EQ(d->leftNeighbor(), c);
  EXPECT_EQ(c->bottomNeighbor(), a);
  EXPECT_EQ(other->rightNeighbor(), nullptr);
  EXPECT_EQ(odd->topNeighbor(), nullptr);

  b->setEnabled(false);
  EXPECT_EQ(a->rightNeighbor(), nullptr);
  EXPECT_EQ(d->bottomNeighbor(), nullptr);
  EXPECT_EQ(b->leftNeighbor(), nullptr);
  b->setEnabled(true);
  EXPECT_EQ(a->rightNeighbor(), b);

  // Links set by hand stay as set; a destroyed neighbour reads empty once it is gone.
  other->allowAutoConnect = false;
  other->setNeighbors(nullptr, nullptr, a, nullptr);
  b->setEnabled(false);
  EXPECT_EQ(other->rightNeighbor(), a);
  rt.destroy(&a->object());
  rt.step(0.02f);
  EXPECT_EQ(other->rightNeighbor(), nullptr);
}

}  // namespace
}  // namespace eng
