// The terrain collider against the physics world: rays, Bullet's own shape, bodies, and following the data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/base/random.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/terrain/terrain_collider.hpp"

namespace eng {
namespace {

constexpr float kStep = 0.02f;

// Rough ground of 17 x 17 samples over 32 x 16 x 32 m, standing at (10, -5, 20).
TerrainData rough(float base = 0.25f) {
  TerrainData t;
  t.setHeightmapResolution(17);
  t.setSize({32, 16, 32});
  HeightGrid h(17, 17);
  for (int z = 0; z < 17; ++z)
    for (int x = 0; x < 17; ++x) h.at(z, x) = base + 0.1f * std::sin(x * 0.9f) * std::cos(z * 0.7f);
  t.setHeights(0, 0, h);
  return t;
}

class TerrainColliderTest : public ::testing::Test {
 protected:
  TerrainColliderTest() {
    Object* o = createTerrainObject(rt, rough(), 0, "Terrain", nullptr);
    o->transform().setPosition(kOrigin);
    terrain = o->getComponent<Terrain>();
    collider = o->getComponent<TerrainCollider>();
  }
  float groundUnder(float x, float z) {
    auto hit = world.raycast({x, 100, z}, {0, -1, 0});
    return hit ? hit->point.y : std::numeric_limits<float>::quiet_NaN();
  }

  static constexpr Vec3 kOrigin{10, -5, 20};
  Runtime rt;
  PhysicsWorld& world = PhysicsWorld::of(rt);
  Terrain* terrain = nullptr;
  TerrainCollider* collider = nullptr;
};

// The first hit of a ray against every front face of the terrain's mesh, the slow way.
std::optional<float> bruteForce(const TerrainData& data, const Vec3& at, const Vec3& origin, const Vec3& dir,
                                float maxDistance) {
  const Mesh mesh = data.toMesh();
  std::optional<float> best;
  const auto& v = mesh.vertices();
  const auto& t = mesh.triangles();
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
    const Vec3 a = v[t[i]] + at, b = v[t[i + 1]] + at, c = v[t[i + 2]] + at;
    const Vec3 e1 = b - a, e2 = c - a, n = glm::cross(e1, e2);
    if (glm::dot(n, dir) >= 0) continue;
    const float d = glm::dot(a - origin, n) / glm::dot(dir, n);
    if (d < 0 || d > maxDistance) continue;
    const Vec3 p = origin + dir * d;
    // Inside when p is on the inner side of all three edges.
    if (glm::dot(glm::cross(b - a, p - a), n) < -1e-4f || glm::dot(glm::cross(c - b, p - b), n) < -1e-4f ||
        glm::dot(glm::cross(a - c, p - c), n) < -1e-4f)
      continue;
    if (!best || d < *best) best = d;
  }
  return best;
}

TEST_F(TerrainColliderTest, RaysFindTheFirstFaceTheMeshHasAlongAnyRay) {
  // Seeded rays from all around, long and short, many crossing several hills: the walk must stop at the same
  // face a search of every triangle finds, and miss where that search misses.
  Random rng(7);
  int hits = 0, misses = 0;
  for (int i = 0; i < 300; ++i) {
    const Vec3 origin = kOrigin + Vec3(rng.rangeClosed(-10, 42), rng.rangeClosed(0, 15), rng.rangeClosed(-10, 42));
    const Vec3 dir = math::normalize(Vec3(rng.rangeClosed(-1, 1), rng.rangeClosed(-0.8f, 0.2f), rng.rangeClosed(-1, 1)));
    const float length = rng.rangeClosed(1, 80);
    const auto expected = bruteForce(terrain->terrainData(), kOrigin, origin, dir, length);
    const auto hit = world.raycast(origin, dir, length);
    ASSERT_EQ(hit.has_value(), expected.has_value()) << "ray " << i;
    if (!hit) {
      ++misses;
      continue;
    }
    ++hits;
    EXPECT_NEAR(hit->distance, *expected, 2e-3f) << "ray " << i;
    EXPECT_EQ(hit->collider, collider);
    EXPECT_GT(hit->normal.y, 0);
  }
  EXPECT_GT(hits, 30);
  EXPECT_GT(misses, 30);
}

TEST_F(TerrainColliderTest, RayEdgeCases) {
  const float ground = collider->surfaceHeight(kOrigin + Vec3(8, 0, 8));
  const Vec3 above = kOrigin + Vec3(8, 20, 8);
  const float drop = above.y - ground;
  struct Case {
    const char* what;
    Vec3 origin, direction;
    float maxDistance;
    bool hit;
  };
  const Case cases[] = {
      {"straight down", above, {0, -1, 0}, kInfiniteDistance, true},
      {"down, ending right at the ground", above, {0, -1, 0}, drop + 1e-4f, true},
      {"down, ending short of it", above, {0, -1, 0}, drop - 0.01f, false},
      {"up from below the ground", {above.x, ground - 1, above.z}, {0, 1, 0}, kInfiniteDistance, false},
      {"level, above every hill", kOrigin + Vec3(-5, 15, 3), {1, 0, 0}, kInfiniteDistance, false},
      {"down beside the terrain", kOrigin + Vec3(-0.5f, 20, 8), {0, -1, 0}, kInfiniteDistance, false},
      {"down on its far edge", kOrigin + Vec3(32, 20, 32), {0, -1, 0}, kInfiniteDistance, true},
      {"in from outside, shallow", kOrigin + Vec3(-20, 6, 16), math::normalize(Vec3(1, -0.1f, 0)), 200, true},
  };
  for (const Case& c : cases) {
    const auto hit = world.raycast(c.origin, c.direction, c.maxDistance);
    EXPECT_EQ(hit.has_value(), c.hit) << c.what;
    if (hit && c.direction == Vec3(0, -1, 0)) {
      EXPECT_NEAR(hit->point.y, collider->surfaceHeight(c.origin), 1e-4f) << c.what;
    }
  }
  // The collider on its own answers as the world does.
  const auto own = collider->raycast(above, {0, -1, 0}, kInfiniteDistance);
  ASSERT_TRUE(own);
  EXPECT_NEAR(own->distance, drop, 1e-4f);
}

TEST_F(TerrainColliderTest, BulletsShapeLiesOnTheSameGroundAsTheRays) {
  // Sweeps go through Bullet's heightfield; its offset and triangle split must put it where the rays find
  // the ground.
  Random rng(3);
  for (int i = 0; i < 40; ++i) {
    const Vec3 top = kOrigin + Vec3(rng.rangeClosed(1, 31), 25, rng.rangeClosed(1, 31));
    const auto swept = world.sphereCast(top, 0.01f, {0, -1, 0});
    ASSERT_TRUE(swept) << i;
    EXPECT_NEAR(swept->point.y, collider->surfaceHeight(swept->point), 0.01f) << i;
    EXPECT_NEAR(swept->point.y, groundUnder(top.x, top.z), 0.03f) << i;
  }
}

TEST_F(TerrainColliderTest, AHeightWriteIsMetAtOnceEvenAboveTheOldHighestPoint) {
  TerrainData& data = terrain->terrainData();
  const float oldTop = collider->bounds().max().y;
  // A delayed write: drawing waits for the sync, the ground does not.
  data.setHeightsDelayLOD(6, 6, HeightGrid(4, 4, 0.95f));
  ASSERT_TRUE(data.lodPending());
  const Vec3 stamped = kOrigin + Vec3(14, 0, 14);  // sample (7, 7), inside the window
  const float newGround = kOrigin.y + 0.95f * 16;
  EXPECT_GT(newGround, oldTop + 5);
  EXPECT_NEAR(groundUnder(stamped.x, stamped.z), newGround, 1e-4f);
  const auto swept = world.sphereCast(stamped + Vec3(0, 40, 0), 0.05f, {0, -1, 0});
  ASSERT_TRUE(swept);
  EXPECT_NEAR(swept->point.y, newGround, 0.02f);
  EXPECT_NEAR(collider->bounds().max().y, newGround, 1e-4f);

  // A plain write, digging a pit elsewhere.
  data.setHeights(12, 2, HeightGrid(3, 3, 0.0f));
  EXPECT_NEAR(groundUnder(kOrigin.x + 26, kOrigin.z + 6), kOrigin.y, 1e-4f);
  EXPECT_NEAR(collider->bounds().min().y, kOrigin.y, 1e-4f);
}

TEST_F(TerrainColliderTest, RestingBodiesFollowGroundThatDropsUnderThem) {
  const Vec3 spot = kOrigin + Vec3(16, 0, 16);
  terrain->terrainData().setHeights(6, 6, HeightGrid(5, 5, 0.5f));  // a flat plateau at 3 m
  Object* crate = rt.createObject("Crate");
  crate->transform().setPosition(spot + Vec3(0, 12, 0));
  crate->addComponent<BoxCollider>();
  auto* body = crate->addComponent<RigidBody>();
  for (int i = 0; i < 300 && !body->isSleeping(); ++i) rt.step(kStep);
  ASSERT_TRUE(body->isSleeping());
  EXPECT_NEAR(crate->transform().position().y, kOrigin.y + 8.5f, 0.05f);

  terrain->terrainData().setHeights(6, 6, HeightGrid(5, 5, 0.3f));  // the plateau sinks by 3.2 m
  for (int i = 0; i < 100; ++i) rt.step(kStep);
  EXPECT_NEAR(crate->transform().position().y, kOrigin.y + 0.3f * 16 + 0.5f, 0.05f);
}

TEST_F(TerrainColliderTest, FollowsReshapedOrReplacedDataAndItsTerrainsPlace) {
  TerrainData bigger;
  bigger.setHeightmapResolution(9);
  bigger.setSize({80, 10, 40});
  bigger.setHeights(0, 0, HeightGrid(9, 9, 0.5f));
  terrain->setTerrainData(bigger);
  EXPECT_NEAR(groundUnder(kOrigin.x + 70, kOrigin.z + 30), kOrigin.y + 5, 1e-4f);
  EXPECT_TRUE(std::isnan(groundUnder(kOrigin.x + 70, kOrigin.z + 41)));

  terrain->terrainData().setSize({80, 20, 40});
  EXPECT_NEAR(groundUnder(kOrigin.x + 1, kOrigin.z + 1), kOrigin.y + 10, 1e-4f);

  // Only the position places it.
  terrain->transform().setPosition({0, 0, 0});
  terrain->transform().setEulerAngles({0, 45, 0});
  terrain->transform().setLocalScale({3, 3, 3});
  EXPECT_NEAR(groundUnder(79, 39), 10, 1e-4f);
  const Bounds b = collider->bounds();
  EXPECT_NEAR(b.min().x, 0, 1e-4f);
  EXPECT_NEAR(b.max().z, 40, 1e-4f);

  // Data of its own, then back to the terrain's.
  auto own = std::make_shared<TerrainData>(rough(0.0f));
  collider->setTerrainData(own);
  EXPECT_EQ(collider->terrainData(), own.get());
  own->setHeights(0, 0, HeightGrid(17, 17, 1.0f));
  EXPECT_NEAR(groundUnder(5, 5), 16, 1e-4f);
  collider->setTerrainData(nullptr);
  EXPECT_EQ(collider->terrainData(), &terrain->terrainData());
  EXPECT_NEAR(groundUnder(5, 5), 10, 1e-4f);
}

TEST_F(TerrainColliderTest, ClosestPointIsOnTheSurfaceNotJustBelow) {
  // A 45-degree ramp rising along x: the nearest ground to a point above it lies up the slope's normal.
  TerrainData ramp;
  ramp.setHeightmapResolution(9);
  ramp.setSize({16, 16, 16});
  HeightGrid h(9, 9);
  for (int z = 0; z < 9; ++z)
    for (int x = 0; x < 9; ++x) h.at(z, x) = x / 8.0f;
  ramp.setHeights(0, 0, h);
  terrain->setTerrainData(ramp);
  terrain->transform().setPosition({0, 0, 0});
  const Vec3 p(8, 12, 8);  // 4 m above the ramp's surface at x = 8
  const Vec3 q = collider->closestPoint(p);
  EXPECT_NEAR(math::distance(p, q), 4 / std::sqrt(2.0f), 1e-3f);
  EXPECT_NEAR(q.x, 10, 1e-3f);
  EXPECT_NEAR(q.y, 10, 1e-3f);
  // Beside the terrain: the nearest point of its edge.
  const Vec3 e = collider->closestPoint({-3, 0, 8});
  EXPECT_NEAR(e.x, 0, 1e-3f);
  EXPECT_NEAR(e.y, 0, 1e-3f);
}

// Counts the trigger's pairs with the terrain as they come and go.
struct GroundPairs : Component, PhysicsListener {
  int inside = 0;
  void onTriggerEnter(Collider& other) override {
    if (other.object().name() == "Terrain") ++inside;
  }
  void onTriggerExit(Collider& other) override {
    if (other.object().name() == "Terrain") --inside;
  }
};

TEST_F(TerrainColliderTest, ATankSizedTriggerMeetsTheGroundExactlyWhenTheOverlapTestSaysSo) {
  Object* tank = rt.createObject("Tank");
  tank->addComponent<RigidBody>()->setKinematic(true);
  auto* box = tank->addComponent<BoxCollider>();
  const Vec3 size{4.4f, 3.6f, 7.6f};
  box->setSize(size);
  box->setTrigger(true);
  auto* pairs = tank->addComponent<GroundPairs>();
  Random rng(11);
  int sunk = 0, clear = 0;
  for (int i = 0; i < 300; ++i) {
    // Deep in the ground, just touching it, or just clear of it, level or tilted.
    const float x = kOrigin.x + rng.rangeClosed(5, 27), z = kOrigin.z + rng.rangeClosed(5, 27);
    const float tilt = i % 3 == 0 ? rng.rangeClosed(-20, 20) : 0.0f;
    const Quat turn = math::euler(tilt, rng.rangeClosed(0, 360), 0.5f * tilt);
    const float lift = i % 2 == 0 ? rng.rangeClosed(-1.5f, 0.5f)
                       : i % 4 == 1 ? rng.rangeClosed(1.6f, 2.0f)
                                    : rng.rangeClosed(2.2f, 3.5f);
    const Vec3 at{x, groundUnder(x, z) + lift, z};
    tank->transform().setPose(at, turn);
    rt.step(kStep);
    const std::vector<Collider*> met = world.overlapBox(at, size * 0.5f, turn);
    const bool expected = std::find(met.begin(), met.end(), collider) != met.end();
    SCOPED_TRACE(i);
    ASSERT_EQ(pairs->inside, expected ? 1 : 0);
    (expected ? sunk : clear)++;
  }
  EXPECT_GT(sunk, 100);
  EXPECT_GT(clear, 25);
}

}  // namespace
}  // namespace eng
