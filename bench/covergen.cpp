// The cover generator on open battlefields. Each field is flat ground of 1 km x 1 km with a navigation mesh
// baked round its obstacles (carved a cell wider than a soldier, on 0.5 m cells), a path of 5 vertices
// zigzagging across it, n x 10/3 long (1 km at n = 300), and n seeded box obstacles within 30 of the path, so
// that they stand equally dense at every n: walls 3-12 long and 1-3 tall, houses up to 12 square and 7 tall,
// some of either turned. The field of n = 300 also holds 100 Ally units in 2 groups and 150 Enemy units in 3,
// 120 either side of the path's middle, every opposing pair within 350.
//
//  BM_CoverPath/n: one polyline run along the path as an Ally path against 150 defenders.
//  BM_CoverProcedural: the procedural command on the n = 300 field (12 paths between the groups).
// The generator keeps its defaults, with debug drawing off, and runs outside play as an authoring tool does.
// Between timed runs the new points are removed and the shared generator is reseeded, so every iteration does
// the same work. Counters: candidates and created points, queries by kind, queries per obstacle offered to the
// candidate builder, and microseconds per query.
//
// Goal (mean, one core): /100 under 30 ms, /300 under 90 ms, /1000 under 0.3 s, growing linearly in n; the
// procedural command under 0.12 s. A field is built once per size (its bake takes seconds).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battlefield/cover_position.hpp"
#include "battlefield/path_cover_generator.hpp"
#include "core/game_types.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/geom/mesh.hpp"
#include "engine/nav/nav_builder.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/nav/nav_obstacle.hpp"
#include "engine/nav/nav_source.hpp"
#include "engine/nav/nav_system.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/runtime/runtime.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace {

using eng::Vec3;
using game::GlobalEnums::Faction;

constexpr int kTerrainLayer = 10;
constexpr int kObstacleLayer = 12;
constexpr float kSide = 1000;
constexpr float kObstacleReach = 30;
constexpr int32_t kSeed = 17;
constexpr int kDefenders = 150;

// Counts the obstacles handed to the candidate builder and what it gives for them.
class CountingGenerator : public game::PathCoverGenerator {
 public:
  long obstacles = 0;
  long candidates = 0;
  void GenerateCandidatesForObstacle(const eng::Collider& obstacle, const std::vector<Vec3>& pathSamples,
                                     int nearestIndex, const Vec3& threatPoint, const Vec3& nearestPathPoint,
                                     Faction coverFaction, const std::vector<Vec3>& knownCovers,
                                     std::vector<CoverCandidate>& output) override {
    const size_t before = output.size();
    PathCoverGenerator::GenerateCandidatesForObstacle(obstacle, pathSamples, nearestIndex, threatPoint,
                                                      nearestPathPoint, coverFaction, knownCovers, output);
    ++obstacles;
    candidates += static_cast<long>(output.size() - before);
  }
};

struct Field {
  eng::Runtime rt;
  CountingGenerator* gen = nullptr;
  std::vector<Vec3> path;

  explicit Field(int n) {
    eng::PhysicsWorld::of(rt);
    eng::Random rng(kSeed + n);

    eng::Object* ground = rt.createObject("Ground");
    ground->setLayer(kTerrainLayer);
    ground->transform().setPosition({kSide / 2, -0.5f, kSide / 2});
    ground->transform().setLocalScale({kSide, 1, kSide});
    ground->addComponent<eng::BoxCollider>();
    ground->addComponent<eng::NavSource>()->setMesh(eng::Mesh::primitive(eng::PrimitiveType::Box));

    // Four equal legs, each mostly across the field and a little along it.
    const float leg = static_cast<float>(n) * 10.0f / 3.0f / 4.0f;
    const float across = 0.96f * leg, along = 0.28f * leg;
    const Vec3 middle(kSide / 2, 0, kSide / 2);
    for (int i = 0; i < 5; ++i)
      path.push_back(middle + Vec3(along * static_cast<float>(i - 2), 0, across * (i % 2 == 0 ? -0.5f : 0.5f)));

    for (int i = 0; i < n; ++i) addObstacle(rng, i);

    auto* builder = rt.createObject("NavBuilder")->addComponent<eng::NavBuilder>();
    builder->settings.cellSize = 0.5f;
    builder->settings.agentRadius = 1.7f;  // above a soldier's 1.1 and one cell
    builder->settings.agentClimb = 0.4f;   // below the lowest obstacle
    builder->rebuild();
    eng::NavSystem::of(rt).flush();

    eng::Object* templates = rt.createObject("Templates");
    templates->setActive(false);
    gen = rt.createObject("Generator")->addComponent<CountingGenerator>();
    gen->_ObstacleLayerMask = 1u << kObstacleLayer;
    gen->_TerrainLayerMask = 1u << kTerrainLayer;
    gen->_DrawDebugPaths = gen->_DrawDebugPathSamples = false;
    gen->_DrawDebugObstacleLinks = gen->_DrawDebugForwardClearance = false;
    using G = game::PathCoverGenerator;
    struct Kind {
      Faction side;
      game::GlobalEnums::CoverPose pose;
      eng::Ref<eng::Object> G::*slot;
    };
    using Pose = game::GlobalEnums::CoverPose;
    for (const Kind& k : {Kind{Faction::Ally, Pose::Standing, &G::_AllyCoverStandingTemplate},
                          Kind{Faction::Ally, Pose::Crouched, &G::_AllyCoverCrouchingTemplate},
                          Kind{Faction::Ally, Pose::Prone, &G::_AllyCoverProneTemplate},
                          Kind{Faction::Enemy, Pose::Standing, &G::_EnemyCoverStandingTemplate},
                          Kind{Faction::Enemy, Pose::Crouched, &G::_EnemyCoverCrouchingTemplate},
                          Kind{Faction::Enemy, Pose::Prone, &G::_EnemyCoverProneTemplate}}) {
      eng::Object* t = rt.createObject("Cover", templates);
      auto* cover = t->addComponent<game::CoverPosition>();
      cover->_Faction = k.side;
      cover->_CoverPose = k.pose;
      t->addComponent<eng::BoxCollider>();
      gen->*k.slot = t;
    }
    if (n == 300) addTroops(rng);
  }

  // A point along the path, by the share of its length.
  Vec3 along(float share, Vec3& direction) const {
    float total = 0;
    for (size_t i = 0; i + 1 < path.size(); ++i) total += glm::length(path[i + 1] - path[i]);
    float left = share * total;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
      const float l = glm::length(path[i + 1] - path[i]);
      direction = (path[i + 1] - path[i]) / l;
      if (left <= l || i + 2 == path.size()) return path[i] + direction * std::min(left, l);
      left -= l;
    }
    return path.front();
  }

  void addObstacle(eng::Random& rng, int i) {
    Vec3 direction;
    const Vec3 at = along(rng.rangeClosed(0, 1), direction);
    const Vec3 side(-direction.z, 0, direction.x);
    const float off = rng.rangeClosed(5, kObstacleReach) * (rng.rangeBelow(0, 2) == 0 ? -1.0f : 1.0f);
    const bool wall = rng.rangeBelow(0, 5) < 3;
    const Vec3 size = wall ? Vec3(rng.rangeClosed(3, 12), rng.rangeClosed(1, 3), rng.rangeClosed(0.4f, 1))
                           : Vec3(rng.rangeClosed(5, 12), rng.rangeClosed(3.5f, 7), rng.rangeClosed(5, 12));
    // Walls mostly run along the path, houses square to the field; a third of either is turned.
    float yaw = wall ? std::atan2(direction.x, direction.z) * 180 / 3.14159265f + 90 : 0;
    if (rng.rangeBelow(0, 3) == 0) yaw += rng.rangeClosed(10, 80);
    eng::Object* o = rt.createObject(wall ? "Wall " + std::to_string(i) : "House " + std::to_string(i));
    o->setLayer(kObstacleLayer);
    o->transform().setPosition(at + side * off + Vec3(0, size.y / 2, 0));
    o->transform().setEulerAngles({0, yaw, 0});
    o->addComponent<eng::BoxCollider>()->setSize(size);
    o->addComponent<eng::NavObstacle>()->size = size;
  }

  void addTroops(eng::Random& rng) {
    Vec3 direction;
    const Vec3 middle = along(0.5f, direction);
    const Vec3 side(-direction.z, 0, direction.x);
    const auto groupAt = [&](Faction f, const Vec3& centre, int count) {
      for (int i = 0; i < count; ++i) {
        eng::Object* o = rt.createObject(f == Faction::Ally ? "Ally" : "Enemy");
        o->transform().setPosition(centre + Vec3(rng.rangeClosed(-8, 8), 0, rng.rangeClosed(-8, 8)));
        o->addComponent<game::SoldierWW1_Soldier>()->_Faction = f;
      }
    };
    const Vec3 ally = middle - side * 120.0f, enemy = middle + side * 120.0f;
    groupAt(Faction::Ally, ally - direction * 60.0f, 50);
    groupAt(Faction::Ally, ally + direction * 60.0f, 50);
    groupAt(Faction::Enemy, enemy - direction * 100.0f, 50);
    groupAt(Faction::Enemy, enemy, 50);
    groupAt(Faction::Enemy, enemy + direction * 100.0f, 50);
  }

  // Removes what the last run made and puts the counters and the shared generator back to their start.
  void reset() {
    for (const eng::Ref<game::CoverPosition>& c : gen->_NewlySpawnedCovers)
      if (c) rt.destroyNow(&c->object());
    gen->_NewlySpawnedCovers.clear();
    gen->obstacles = gen->candidates = 0;
    eng::PhysicsWorld::of(rt).resetQueryCounts();
    eng::NavMesh::resetQueryCounts();
    eng::Random::shared().seed(kSeed);
  }
};

std::map<int, std::unique_ptr<Field>> fields;

Field& fieldFor(int n) {
  static const bool registered = [] {
    eng::registerEngineTypes();
    game::registerGameTypes();
    return true;
  }();
  (void)registered;
  std::unique_ptr<Field>& f = fields[n];
  if (!f) f = std::make_unique<Field>(n);
  f->rt.makeCurrent();
  return *f;
}

template <class Run>
void measure(benchmark::State& state, Field& f, Run run) {
  eng::log::setSink([](eng::LogLevel, std::string_view) {});
  double seconds = 0;
  size_t created = 0;
  eng::PhysicsQueryCounts q;
  eng::NavQueryCounts nav;
  long obstacles = 0, candidates = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.reset();
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    run();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    created = f.gen->_NewlySpawnedCovers.size();
    q = eng::PhysicsWorld::of(f.rt).queryCounts();
    nav = eng::NavMesh::queryCounts();
    obstacles = f.gen->obstacles;
    candidates = f.gen->candidates;
    state.ResumeTiming();
  }
  eng::log::setSink(nullptr);
  const double queries = static_cast<double>(q.total() + nav.nearestPoints + nav.paths);
  state.counters["candidates"] = static_cast<double>(candidates);
  state.counters["created"] = static_cast<double>(created);
  state.counters["obstacles"] = static_cast<double>(obstacles);
  state.counters["rays"] = static_cast<double>(q.rays);
  state.counters["allHitRays"] = static_cast<double>(q.allHitRays);
  state.counters["lineCasts"] = static_cast<double>(q.lineCasts);
  state.counters["sweeps"] = static_cast<double>(q.sweeps);
  state.counters["overlaps"] = static_cast<double>(q.overlaps);
  state.counters["closestPts"] = static_cast<double>(q.closestPoints);
  state.counters["meshPts"] = static_cast<double>(nav.nearestPoints);
  state.counters["meshPaths"] = static_cast<double>(nav.paths);
  state.counters["queries"] = queries;
  state.counters["q/obstacle"] = obstacles > 0 ? queries / static_cast<double>(obstacles) : 0;
  const double iterations = static_cast<double>(state.iterations());
  state.counters["us/query"] = queries > 0 ? seconds / iterations * 1e6 / queries : 0;
}

void BM_CoverPath(benchmark::State& state) {
  Field& f = fieldFor(static_cast<int>(state.range(0)));
  measure(state, f, [&] { f.gen->GenerateCoversFromVertices(f.path, Faction::Ally, kDefenders, false); });
}

void BM_CoverProcedural(benchmark::State& state) {
  Field& f = fieldFor(300);
  measure(state, f, [&] { f.gen->GenerateProceduralBattlefieldCovers(); });
}

}  // namespace

BENCHMARK(BM_CoverPath)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CoverProcedural)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  fields.clear();
  benchmark::Shutdown();
  return 0;
}
