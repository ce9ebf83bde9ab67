// Navigation with physics: mesh colliders as sources, and an agent's walk seen by triggers.
#include <gtest/gtest.h>

#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "tests/engine/nav/support.hpp"

namespace eng::test {
namespace {

struct Gate : Component, PhysicsListener {
  int entries = 0, exits = 0;
  void onTriggerEnter(Collider&) override { ++entries; }
  void onTriggerExit(Collider&) override { ++exits; }
};

class NavPhysicsTest : public NavTest {
 protected:
  void SetUp() override {
    PhysicsWorld::of(rt);
    terrainSource();
  }
};

// The builder is created after the collider is set up, so the mesh it builds can include this
// crate.
TEST_F(NavPhysicsTest, MeshColliderSourcesArePlacedAsTheColliderIs) {
  // A 6 x 1 x 6 box collider mesh whose centre sits 3 m above its object (scaled 2 in y): top at 3 + 1 = 4 m.
  Object* o = rt.createObject("Crate");
  o->transform().setPosition({20, 0, 50});
  o->transform().setLocalScale({6, 2, 6});
  auto* c = o->addComponent<MeshCollider>();
  c->setMesh(Mesh::primitive(PrimitiveType::Box));
  c->setCenter({0, 1.5f, 0});
  o->addComponent<NavSource>();
  builder();
  // The query starts 0.5 m above the expected top and reaches 1 m, so the terrain at height 0 is
  // too far away to answer in the crate's place.
  const auto hit = NavMesh::nearestOnMesh({20, 4.5f, 50}, 1);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->position.y, 4.0f, 0.15f);
}

TEST_F(NavPhysicsTest, AnAgentsWalkFiresEntryOnATriggerItCrosses) {
  builder();
  Object* zone = rt.createObject("Zone");
  zone->transform().setPosition({32, 1, 32});
  auto* box = zone->addComponent<BoxCollider>();
  // Centred on (32, 1, 32), the box covers x 31 to 33, y 0 to 2 and z 22 to 42, right across the
  // straight line from x 10 to x 54.
  box->setSize({2, 2, 20});
  box->setTrigger(true);
  auto* gate = zone->addComponent<Gate>();

  NavAgent* a = agent({10, 0, 32});
  auto* body = a->object().addComponent<RigidBody>();
  body->setKinematic(true);
  auto* capsule = a->object().addComponent<CapsuleCollider>();
  capsule->setCenter({0, 1, 0});
  ASSERT_TRUE(a->setDestination({54, 0, 32}));
  // At most 20 simulated seconds. planning() keeps the loop alive while the agent has no path yet.
  for (int i = 0; i < 60 * 20 && (a->planning() || a->hasPath()); ++i) rt.step(kDt);
  EXPECT_LT(flatDistance(a->transform().position(), {54, 0, 32}), 0.05f);
  // Exactly one of each: flickering contact inside the box would count more.
  EXPECT_EQ(gate->entries, 1);
  EXPECT_EQ(gate->exits, 1);
}

}  // namespace
}  // namespace eng::test
