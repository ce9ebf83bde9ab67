// Navigation and physics queries on a battle-sized map: a 257 x 257 heightmap over 256 x 256 m of rolling ground
// (a Bullet heightfield) with 100 box props, colliders carved out of the navigation mesh.
//  (a) NavFrame: one frame of 200 agents (kinematic capsules) walking to seeded random points, a new one on
//      arrival, under a path budget of 1000 iterations per frame, plus 400 rays of 100-600 m; /retarget:20 also
//      sends 20 walking agents elsewhere every frame, so that the budget is spent in full.
//  (b) LineCasts: 2,000 line casts of one metre near the ground.
// Goal for each: under 4 ms a frame on one core.
//  NavBuild: the full navigation build of that map, for reference (a scene start or a rebake, not a frame).
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_builder.hpp"
#include "engine/nav/nav_obstacle.hpp"
#include "engine/nav/nav_source.hpp"
#include "engine/nav/nav_system.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collider_shape.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain_data.hpp"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kSide = 256.0f;

eng::TerrainData rollingGround() {
  eng::TerrainData t;
  t.setHeightmapResolution(257);
  t.setSize({kSide, 30, kSide});
  eng::HeightGrid h(257, 257);
  for (int z = 0; z < 257; ++z)
    for (int x = 0; x < 257; ++x) h.at(z, x) = 0.25f * eng::math::perlin(x * 0.03f, z * 0.03f);
  t.setHeights(0, 0, h);
  return t;
}

// The ground as a Bullet heightfield over the full height range, as the terrain collider builds it; a stand-in
// here, since a triangle mesh of the same ground makes long rays several times dearer than the game will see.
class GroundField : public eng::Collider {
 public:
  explicit GroundField(const eng::TerrainData* t) : Collider(eng::ShapeKind::Custom), terrain_(t) {}

 protected:
  bool buildShape(const eng::Vec3& scale, eng::ColliderShape& out) const override {
    const int res = terrain_->heightmapResolution();
    const eng::Vec3 size = terrain_->size();
    auto heights = std::make_shared<std::vector<float>>(terrain_->heights().values);
    for (float& h : *heights) h *= size.y;
    auto shape = std::make_unique<btHeightfieldTerrainShape>(res, res, heights->data(), 0.0f, size.y, 1, false);
    const float cell = size.x / static_cast<float>(res - 1);
    shape->setLocalScaling(btVector3(cell * scale.x, scale.y, cell * scale.z));
    shape->buildAccelerator();
    out.offset.setOrigin(btVector3(size.x * 0.5f * scale.x, size.y * 0.5f * scale.y, size.z * 0.5f * scale.z));
    out.shape = std::move(shape);
    out.data = heights;
    return true;
  }
  eng::Bounds computeBounds(const eng::ColliderPose& pose) const override {
    return eng::Bounds::fromMinMax(pose.position, pose.position + terrain_->size());
  }
  // Walks the cells under the ray and stops at the first one it hits (Bullet's own heightfield ray test visits
  // every cell to the ray's end, which for long rays costs several times more).
  eng::RayTestResult exactRaycast(const eng::ColliderPose& pose, const eng::Vec3& origin, const eng::Vec3& dir,
                                  float maxDistance) const override {
    eng::RayTestResult r;
    r.exact = true;
    const int n = terrain_->heightmapResolution() - 1;
    const eng::Vec3 size = terrain_->size();
    const float cx = size.x / static_cast<float>(n), cz = size.z / static_cast<float>(n);
    const eng::Vec3 o = origin - pose.position;
    // Clip to the box over the ground.
    float t0 = 0, t1 = std::min(maxDistance, 1e6f);
    const float lo[3] = {0, 0, 0}, hi[3] = {size.x, size.y, size.z};
    for (int a = 0; a < 3; ++a) {
      if (std::abs(dir[a]) < 1e-12f) {
        if (o[a] < lo[a] || o[a] > hi[a]) return r;
        continue;
      }
      float ta = (lo[a] - o[a]) / dir[a], tb = (hi[a] - o[a]) / dir[a];
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
      if (t0 > t1) return r;
    }
    const eng::Vec3 start = o + dir * t0;
    int x = std::clamp(static_cast<int>(start.x / cx), 0, n - 1),
        z = std::clamp(static_cast<int>(start.z / cz), 0, n - 1);
    const int sx = dir.x > 0 ? 1 : -1, sz = dir.z > 0 ? 1 : -1;
    const float inf = std::numeric_limits<float>::infinity();
    float tMaxX = std::abs(dir.x) < 1e-12f ? inf : ((x + (sx > 0 ? 1 : 0)) * cx - o.x) / dir.x;
    float tMaxZ = std::abs(dir.z) < 1e-12f ? inf : ((z + (sz > 0 ? 1 : 0)) * cz - o.z) / dir.z;
    const float dX = std::abs(dir.x) < 1e-12f ? inf : cx / std::abs(dir.x);
    const float dZ = std::abs(dir.z) < 1e-12f ? inf : cz / std::abs(dir.z);
    auto vert = [&](int i, int k) { return eng::Vec3(i * cx, terrain_->height(i, k) * size.y, k * cz); };
    auto tri = [&](const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& c, float& best, eng::Vec3& normal) {
      const eng::Vec3 e1 = b - a, e2 = c - a, pv = glm::cross(dir, e2);
      const float det = glm::dot(e1, pv);
      if (std::abs(det) < 1e-12f) return;
      const float inv = 1.0f / det;
      const eng::Vec3 tv = o - a;
      const float u = glm::dot(tv, pv) * inv;
      if (u < 0 || u > 1) return;
      const eng::Vec3 qv = glm::cross(tv, e1);
      const float v = glm::dot(dir, qv) * inv;
      if (v < 0 || u + v > 1) return;
      const float t = glm::dot(e2, qv) * inv;
      if (t >= 0 && t < best) {
        best = t;
        normal = eng::math::normalize(glm::cross(e1, e2));
      }
    };
    for (;;) {
      float best = std::min(maxDistance, t1) + 1e-4f;
      eng::Vec3 normal;
      const eng::Vec3 a = vert(x, z), b = vert(x, z + 1), c = vert(x + 1, z), d = vert(x + 1, z + 1);
      tri(a, b, c, best, normal);
      tri(c, b, d, best, normal);
      if (best <= std::min(maxDistance, t1)) {
        r.hit = true;
        r.distance = best;
        r.normal = normal.y < 0 ? -normal : normal;
        return r;
      }
      if (tMaxX < tMaxZ) {
        if (tMaxX > t1) return r;
        x += sx;
        tMaxX += dX;
      } else {
        if (tMaxZ > t1) return r;
        z += sz;
        tMaxZ += dZ;
      }
      if (x < 0 || x >= n || z < 0 || z >= n) return r;
    }
  }
  eng::Vec3 computeClosestPoint(const eng::ColliderPose& pose, const eng::Vec3& p) const override {
    const eng::Vec3 size = terrain_->size();
    const float u = (p.x - pose.position.x) / size.x, v = (p.z - pose.position.z) / size.z;
    return {p.x, pose.position.y + terrain_->interpolatedHeight(u, v), p.z};
  }

 private:
  const eng::TerrainData* terrain_;
};

struct Battlefield {
  explicit Battlefield(int agents, int seed = 1) : rng(seed) {
    ground = rollingGround();
    eng::PhysicsWorld::of(rt);
    eng::Object* terrain = rt.createObject("Terrain");
    terrain->addComponent<eng::NavSource>()->setTerrain(&ground);
    terrain->addComponent<GroundField>(&ground);
    rt.createObject("NavBuilder")->addComponent<eng::NavBuilder>();
    for (int i = 0; i < 100; ++i) {
      const float x = rng.rangeClosed(10, kSide - 10), z = rng.rangeClosed(10, kSide - 10);
      const float y = ground.interpolatedHeight(x / kSide, z / kSide);
      eng::Object* o = rt.createObject("Prop");
      o->transform().setPosition({x, y + 1, z});
      o->transform().setEulerAngles({0, rng.rangeClosed(0, 90), 0});
      const eng::Vec3 size(rng.rangeClosed(1, 4), 2, rng.rangeClosed(1, 4));
      o->addComponent<eng::NavObstacle>()->size = size;
      o->addComponent<eng::BoxCollider>()->setSize(size);
    }
    eng::NavSystem& nav = eng::NavSystem::of(rt);
    nav.setPathBudget(1000);
    nav.flush();
    for (int i = 0; i < agents; ++i) {
      eng::Object* o = rt.createObject("Agent");
      o->transform().setPosition(pointOnMesh());
      auto* a = o->addComponent<eng::NavAgent>();
      a->speed = rng.rangeClosed(3, 5.5f);
      o->addComponent<eng::RigidBody>()->setKinematic(true);
      o->addComponent<eng::CapsuleCollider>()->setCenter({0, 1, 0});
      list.push_back(a);
    }
    // Rays from head height toward anywhere, 100-600 m long.
    for (int i = 0; i < 4000; ++i) {
      const eng::Vec3 from = pointOnMesh() + eng::Vec3(0, 1.6f, 0), to = pointOnMesh();
      rays.push_back({from, eng::math::normalize(to - from), rng.rangeClosed(100, 600)});
    }
    rt.step(kDt);
    for (eng::NavAgent* a : list) a->setDestination(pointOnMesh());
  }
  eng::Vec3 pointOnMesh() {
    for (;;) {
      const float x = rng.rangeClosed(2, kSide - 2), z = rng.rangeClosed(2, kSide - 2);
      const eng::Vec3 p(x, ground.interpolatedHeight(x / kSide, z / kSide), z);
      if (auto hit = eng::NavSystem::of(rt).nearestOnMesh(p, 1.0f)) return hit->position;
    }
  }
  struct Ray {
    eng::Vec3 origin, direction;
    float length;
  };
  // Every ray cast, so the optimiser keeps them.
  int castRays(int count) {
    eng::PhysicsWorld& world = eng::PhysicsWorld::of(rt);
    int hits = 0;
    for (int i = 0; i < count; ++i) {
      const Ray& r = rays[next++ % rays.size()];
      hits += world.raycast(r.origin, r.direction, r.length).has_value();
    }
    return hits;
  }
  void frame(int retarget = 0) {
    rt.step(kDt);
    benchmark::DoNotOptimize(castRays(400));
    for (eng::NavAgent* a : list)
      if (!a->planning() && !a->hasPath()) a->setDestination(pointOnMesh());
    for (int i = 0; i < retarget; ++i)
      list[static_cast<size_t>(rng.rangeBelow(0, static_cast<int>(list.size())))]->setDestination(pointOnMesh());
  }

  eng::LogCapture quiet;
  eng::Random rng;
  eng::TerrainData ground;
  eng::Runtime rt;
  std::vector<eng::NavAgent*> list;
  std::vector<Ray> rays;
  size_t next = 0;
};

void BM_NavFrame(benchmark::State& state) {
  Battlefield field(200);
  const int retarget = static_cast<int>(state.range(0));
  for (int i = 0; i < 120; ++i) field.frame(retarget);  // past the first rush of requests
  long iterations = 0;
  for (auto _ : state) {
    field.frame(retarget);
    iterations += eng::NavSystem::of(field.rt).stats().iterationsLastFrame;
  }
  state.counters["pathIterations/frame"] =
      benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NavFrame)->ArgName("retarget")->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_LineCasts(benchmark::State& state) {
  Battlefield field(200);
  for (int i = 0; i < 60; ++i) field.frame();
  std::vector<std::pair<eng::Vec3, eng::Vec3>> segments;
  for (int i = 0; i < 2000; ++i) {
    const eng::Vec3 from = field.pointOnMesh() + eng::Vec3(0, field.rng.rangeClosed(0.2f, 1.8f), 0);
    const float yaw = field.rng.rangeClosed(0, 360) * eng::math::kDeg2Rad;
    segments.emplace_back(from, from + eng::Vec3(std::sin(yaw), field.rng.rangeClosed(-0.3f, 0.3f), std::cos(yaw)));
  }
  eng::PhysicsWorld& world = eng::PhysicsWorld::of(field.rt);
  for (auto _ : state) {
    int hits = 0;
    for (const auto& [from, to] : segments) hits += world.linecast(from, to).has_value();
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_LineCasts)->Unit(benchmark::kMillisecond);

void BM_NavBuild(benchmark::State& state) {
  Battlefield field(0);
  eng::NavBuilder& builder = *field.rt.findObjectOfType<eng::NavBuilder>();
  for (auto _ : state) {
    builder.rebuild();
    eng::NavSystem::of(field.rt).flush();
  }
  state.counters["polygons"] = eng::NavSystem::of(field.rt).stats().polygons;
}
BENCHMARK(BM_NavBuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
