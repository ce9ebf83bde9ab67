// Navigation and physics queries on a battle-sized map: a 257 x 257 heightmap over 256 x 256 m of rolling ground
// (a terrain object with its collider) with 100 box props, colliders carved out of the navigation mesh.
//  (a) NavFrame: one frame of 200 agents (kinematic capsules) walking to seeded random points, a new one on
//      arrival, under a path budget of 1000 iterations per frame, plus 400 rays of 100-600 m; /retarget:20 also
//      sends 20 walking agents elsewhere every frame, so that the budget is spent in full.
//  (b) LineCasts: 2,000 line casts of one metre near the ground.
//  LongRays: the 400 rays of (a) alone.
// Goal for each: under 4 ms a frame on one core.
//  NavBuild: the full navigation build of that map, for reference (a scene start or a rebake, not a frame).
#include <benchmark/benchmark.h>

#include <cmath>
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
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain.hpp"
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

struct Battlefield {
  explicit Battlefield(int agents, int seed = 1) : rng(seed) {
    eng::PhysicsWorld::of(rt);
    eng::Object* terrain = eng::createTerrainObject(rt, rollingGround(), 0, "Terrain", nullptr);
    terrain->addComponent<eng::NavSource>();
    ground = &terrain->getComponent<eng::Terrain>()->terrainData();
    rt.createObject("NavBuilder")->addComponent<eng::NavBuilder>();
    for (int i = 0; i < 100; ++i) {
      const float x = rng.rangeClosed(10, kSide - 10), z = rng.rangeClosed(10, kSide - 10);
      const float y = ground->interpolatedHeight(x / kSide, z / kSide);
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
      const eng::Vec3 p(x, ground->interpolatedHeight(x / kSide, z / kSide), z);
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
  eng::Runtime rt;
  const eng::TerrainData* ground = nullptr;  // the terrain's own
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

// The 400 long rays of a NavFrame alone: the terrain collider's walk stops at the first cell it hits.
void BM_LongRays(benchmark::State& state) {
  Battlefield field(0);
  for (auto _ : state) benchmark::DoNotOptimize(field.castRays(400));
}
BENCHMARK(BM_LongRays)->Unit(benchmark::kMillisecond);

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
