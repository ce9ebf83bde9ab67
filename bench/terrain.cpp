// Terrain blob packing and unpacking at the default resolutions: 513 x 513 heights, a 512 x 512 x 4 splat
// grid and 128 x 128 grass counts, about 5.3 MB of stream. Both run in one frame on the main thread when a
// sandbox saves or loads.
//
// Goal: pack under 100 ms, unpack under 50 ms, on a terrain like a generated one (noise heights whose floats
// use every bit, splat weights blended from height and slope, grass counts from the grass layer) and on
// random weights, which hardly compress.
//
// The terrain setter's whole-terrain grass regrowth (detail layers 0 to 2 over a 128 x 128 grid from the
// generated 512 x 512 x 4 splat grid, and from one with grass everywhere) runs in one frame at start, after every import and after each
// quality change. Goal: under 10 ms.
//
// Road rebuilds on a 500 m sandbox map (513 x 513 heights, 512 x 512 x 4 splat grid, 128 x 128 grass with
// the custom-variant regrowth on). A full rebuild runs once an edit of a road point ends: ten roads of about
// 500 m crossing the map, with the road-free base already cached, restored and stamped, painted, joined,
// meshed, given collider copies and the grass regrown over the painted rectangle. Goal: under 50 ms. A
// preview rebuild runs every frame while a point is placed or dragged: the edited road of twenty roads of
// 300 m, re-meshed against a valid connection cache. Goal: under 4 ms.
// The terrain-editing screen, on the default 513 x 513 terrain (500 m, 4 splat layers) with its collider:
// one frame of a stroke with a brush of 40 samples' radius (the height window read, brushed and written,
// the collider following the write, and the window's normals as the drawn mesh takes them from the
// heights), for each brush; and the undo and redo of one stroke over the whole terrain, heights and
// splat weights. Goals: a stroke frame under 1 ms, an undo under 10 ms.
// The terrain generator, on the default 513 x 513 terrain with a 512 x 512 x 4 splat grid at its default
// settings: one whole generation (noise, 80 erosion passes, one blur pass, painting; the grass regrowth that
// follows is the setter's, timed above), and its parts on their own: the noise alone, the erosion, one blur
// pass and the painting. Goal: the whole generation under 300 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "engine/app/app.hpp"
#include "engine/base/log.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain.hpp"
#include "sandbox/item.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "terrain/legit_terrain.hpp"
#include "terrain/roads/road_system.hpp"
#include "terrain/roads/road_waypoint.hpp"
#include "terrain/roads/road_waypoint_visibility_manager.hpp"
#include "engine/terrain/terrain_collider.hpp"
#include "terrain/editing/terrain_brush.hpp"
#include "terrain/editing/terrain_edit_history.hpp"
#include "terrain/procedural_terrain_runtime.hpp"
#include "terrain/serialization.hpp"
#include "terrain/terrain_setter.hpp"

namespace game {
void registerGameTypes();
}

namespace {

using game::Vellacraft::Serialization;
using game::Vellacraft::TerrainFileData;
using game::Vellacraft::TerrainSaveData;

constexpr int kHeights = 513;
constexpr int kSplat = 512;
constexpr int kLayers = 4;
constexpr int kDetail = 128;

// A few octaves of smooth value noise over the unit square, in 0..1.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) {
    std::mt19937 rng(seed);
    for (float& v : lattice_) v = std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
  }
  float at(float x, float y) const {
    float sum = 0.0f, amplitude = 0.5f, scale = 4.0f, total = 0.0f;
    for (int octave = 0; octave < 6; ++octave) {
      sum += amplitude * smooth(x * scale, y * scale);
      total += amplitude;
      amplitude *= 0.5f;
      scale *= 2.0f;
    }
    return sum / total;
  }

 private:
  static constexpr int kSize = 256;
  float corner(int x, int y) const { return lattice_[static_cast<std::size_t>((y & (kSize - 1)) * kSize + (x & (kSize - 1)))]; }
  float smooth(float x, float y) const {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = corner(x0, y0) + (corner(x0 + 1, y0) - corner(x0, y0)) * sx;
    const float bottom = corner(x0, y0 + 1) + (corner(x0 + 1, y0 + 1) - corner(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
  }
  std::vector<float> lattice_ = std::vector<float>(kSize * kSize);
};

TerrainSaveData generatedTerrain() {
  const Noise noise(1234);
  TerrainSaveData t;
  t.mapSizeX = 1000;
  t.mapSizeY = 600;
  t.mapSizeZ = 1000;
  t.heightMap = eng::Grid2<float>(kHeights, kHeights);
  for (int r = 0; r < kHeights; ++r) {
    for (int c = 0; c < kHeights; ++c) {
      t.heightMap->at(r, c) = noise.at(static_cast<float>(c) / (kHeights - 1), static_cast<float>(r) / (kHeights - 1));
    }
  }
  t.splatMap = eng::Grid3<float>(kSplat, kSplat, kLayers);
  for (int r = 0; r < kSplat; ++r) {
    for (int c = 0; c < kSplat; ++c) {
      const float h = t.heightMap->at(r, c);
      const float slope = std::hypot(t.heightMap->at(r, c + 1) - h, t.heightMap->at(r + 1, c) - h) * 600.0f;
      float w[kLayers] = {std::max(0.0f, 1.0f - slope) * (1.0f - h), std::min(1.0f, slope), std::max(0.0f, 0.4f - h),
                          std::max(0.0f, h - 0.6f)};
      const float sum = w[0] + w[1] + w[2] + w[3] + 1e-6f;
      for (int l = 0; l < kLayers; ++l) t.splatMap->at(r, c, l) = w[l] / sum;
    }
  }
  t.detailMap = eng::Grid2<std::int32_t>(kDetail, kDetail);
  for (int r = 0; r < kDetail; ++r) {
    for (int c = 0; c < kDetail; ++c) {
      t.detailMap->at(r, c) = static_cast<std::int32_t>(t.splatMap->at(r * 4, c * 4, 0) * 12.0f);
    }
  }
  return t;
}

TerrainSaveData randomTerrain() {
  std::mt19937 rng(99);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  TerrainSaveData t = generatedTerrain();
  for (float& v : t.heightMap->values) v = unit(rng);
  for (std::size_t i = 0; i < t.splatMap->values.size(); i += kLayers) {
    float sum = 0.0f;
    for (int l = 0; l < kLayers; ++l) sum += t.splatMap->values[i + l] = unit(rng);
    for (int l = 0; l < kLayers; ++l) t.splatMap->values[i + l] /= sum;
  }
  for (std::int32_t& v : t.detailMap->values) v = static_cast<std::int32_t>(rng() % 16);
  return t;
}

TerrainFileData terrainFor(const benchmark::State& state) {
  return TerrainFileData{{state.range(0) ? randomTerrain() : generatedTerrain()}};
}

void BM_TerrainBlobPack(benchmark::State& state) {
  const TerrainFileData value = terrainFor(state);
  std::size_t size = 0;
  for (auto _ : state) {
    const auto blob = Serialization::SerializeCompressed(value);
    size = blob ? blob->size() : 0;
    benchmark::DoNotOptimize(blob);
  }
  state.counters["blob_bytes"] = static_cast<double>(size);
  state.SetLabel(state.range(0) ? "random weights" : "generated");
}

void BM_TerrainBlobUnpack(benchmark::State& state) {
  const auto blob = Serialization::SerializeCompressed(terrainFor(state));
  if (!blob) {
    state.SkipWithError("the terrain does not pack");
    return;
  }
  for (auto _ : state) {
    auto value = Serialization::DeserializeCompressed(*blob);
    if (!value) state.SkipWithError("the blob does not read back");
    benchmark::DoNotOptimize(value);
  }
  state.counters["blob_bytes"] = static_cast<double>(blob->size());
  state.SetLabel(state.range(0) ? "random weights" : "generated");
}

void BM_GrassRegrowFull(benchmark::State& state) {
  eng::Runtime runtime;
  eng::TerrainData tplData;
  tplData.setDetailResolution(kDetail, 8);
  tplData.setDetailPrototypes(std::vector<eng::DetailPrototype>(3));
  eng::Object* tplObject = runtime.createObject("Template");
  tplObject->setActive(false);
  auto* tpl = tplObject->addComponent<eng::Terrain>();
  tpl->terrainData() = tplData;

  const TerrainSaveData generated = generatedTerrain();
  eng::TerrainData data = tplData;
  data.setTerrainLayers(std::vector<eng::TerrainLayer>(kLayers));
  data.setAlphamapResolution(kSplat);
  eng::SplatGrid splat = *generated.splatMap;
  if (state.range(0)) {
    // Grass everywhere: every cell draws and grows, the slowest case.
    for (std::size_t i = 0; i < splat.values.size(); ++i) splat.values[i] = i % kLayers == 0 ? 1.0f : 0.0f;
  }
  data.setAlphamaps(0, 0, splat);
  eng::Object* ground = eng::createTerrainObject(runtime, std::move(data), 0, "Terrain", nullptr);

  auto* setter = runtime.createObject("TerrainSetter")->addComponent<game::Vellacraft::TerrainSetter>();
  setter->_Terrain = ground->getComponent<eng::Terrain>();
  setter->_DefaultTerrainTemplate = tpl;
  setter->_IsCustomLevelVariant = true;
  for (auto _ : state) {
    setter->RegenerateGrassFromSplatMaps();
    benchmark::ClobberMemory();
  }
  long grass = 0;
  for (const int n : setter->_Terrain->terrainData().detailLayers()[0].values) grass += n;
  state.counters["grass"] = static_cast<double>(grass);
  state.SetLabel(state.range(0) ? "grass everywhere" : "generated");
}


// A sandbox map with the generated terrain on 500 m, the terrain setter regrowing grass, a road system with
// one style and `roads` roads of `length` metres as road-point items, run past the road system's start-up.
class RoadMap {
 public:
  static constexpr float kSize = 500;

  RoadMap(int roads, float length) {
    game::registerGameTypes();
    eng::log::setSink([](eng::LogLevel, std::string_view) {});  // "Terrain base cached." on every take
    eng::AppConfig cfg;
    cfg.frameDt = 0.02f;
    cfg.seed = 5;
    app_ = std::make_unique<eng::App>(cfg);
    app_->start();
    eng::Runtime& rt = app_->runtime();
    eng::Object* hubObject = rt.createObject("Hub");
    hubObject->addComponent<game::ModeManager>();
    auto* hub = hubObject->addComponent<game::GameController>();
    auto* sandbox = hubObject->addComponent<game::SandboxController>();
    sandbox->_RoadTextureLayer = 2;
    hub->_SandboxController = sandbox;
    app_->run(1);

    const TerrainSaveData generated = generatedTerrain();
    eng::TerrainData tplData;
    tplData.setDetailResolution(kDetail, 8);
    tplData.setDetailPrototypes(std::vector<eng::DetailPrototype>(3));
    eng::Object* tplObject = rt.createObject("Template");
    tplObject->setActive(false);
    auto* tpl = tplObject->addComponent<eng::Terrain>();
    tpl->terrainData() = tplData;
    eng::TerrainData data = tplData;
    data.setHeightmapResolution(kHeights);
    data.setSize({kSize, 60, kSize});
    data.setHeights(0, 0, *generated.heightMap);
    data.setTerrainLayers(std::vector<eng::TerrainLayer>(kLayers));
    data.setAlphamapResolution(kSplat);
    data.setAlphamaps(0, 0, *generated.splatMap);
    eng::Object* ground = eng::createTerrainObject(rt, std::move(data), 0, "Terrain", nullptr);
    ground->addComponent<game::LegitTerrain>();
    terrain_ = ground->getComponent<eng::Terrain>();
    auto* setter = rt.createObject("TerrainSetter")->addComponent<game::Vellacraft::TerrainSetter>();
    setter->_Terrain = terrain_;
    setter->_DefaultTerrainTemplate = tpl;
    setter->_IsCustomLevelVariant = true;

    roads_ = rt.createObject("Road System")->addComponent<game::RoadSystem>();
    roads_->roadStyles.push_back(std::make_shared<game::RoadSystem::RoadStyle>());
    rt.createObject("Road points")->addComponent<game::RoadWaypointVisibilityManager>();
    // Half the roads run along x, half along z, each wavering gently, spread evenly over the map.
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> waver(-15, 15);
    const float margin = (kSize - length) * 0.5f;
    for (int r = 0; r < roads; ++r) {
      const bool alongX = r % 2 == 0;
      const float across = kSize * (static_cast<float>(r / 2) + 0.5f) / static_cast<float>((roads + 1) / 2);
      constexpr int kPoints = 11;
      for (int i = 0; i < kPoints; ++i) {
        const float along = margin + length * static_cast<float>(i) / (kPoints - 1);
        const float side = std::clamp(across + waver(rng), 2.0f, kSize - 2);
        eng::Vec3 p = alongX ? eng::Vec3(along, 0, side) : eng::Vec3(side, 0, along);
        p.y = terrain_->groundHeight(p) + 0.3f;
        eng::Object* o = rt.createObject("Road point");
        o->transform().setPosition(p);
        o->addComponent<game::Item>()->_CheckpointText =
            std::to_string(r + 1) + "_" + std::to_string(i) + "_0";
        o->addComponent<game::RoadWaypoint>();
      }
    }
    app_->run(60);  // the start-up meshes the roads and gives them collider copies
  }

  ~RoadMap() {
    app_.reset();
    eng::log::setSink(nullptr);
  }

  game::RoadSystem& roads() { return *roads_; }

 private:
  std::unique_ptr<eng::App> app_;
  game::RoadSystem* roads_ = nullptr;
  eng::Terrain* terrain_ = nullptr;
};

void BM_RoadFullRebuild(benchmark::State& state) {
  RoadMap map(10, 500);
  map.roads().RebuildAllRoads(true);  // the road-free base is taken by the first one
  for (auto _ : state) {
    map.roads().RebuildAllRoads(true);
    benchmark::ClobberMemory();
  }
  const auto& rect = map.roads().lastAppliedHeightRect;
  state.counters["height_cells"] = static_cast<double>(rect.Width()) * rect.Height();
  state.counters["roads"] = static_cast<double>(map.roads()._Roads.size());
}

void BM_RoadPreviewRebuild(benchmark::State& state) {
  RoadMap map(20, 300);
  map.roads()._ActualRoadId = 5;
  map.roads()._RoadEdited = true;
  map.roads().UpdateRoadsMaterial(true);
  map.roads().RebuildAllRoads(false);  // builds the connection cache the following previews keep
  for (auto _ : state) {
    map.roads().RebuildAllRoads(false);
    benchmark::ClobberMemory();
  }
  state.counters["cache_valid"] = map.roads()._SharedRoadConnectionCacheValid ? 1 : 0;
}

// The generated default terrain as a live terrain object with its collider.
eng::Terrain* editedTerrain(eng::Runtime& runtime) {
  const TerrainSaveData generated = generatedTerrain();
  eng::TerrainData data;
  data.setHeightmapResolution(kHeights);
  data.setSize({500, 100, 500});
  data.setHeights(0, 0, *generated.heightMap);
  data.setAlphamapResolution(kSplat);
  data.setTerrainLayers(std::vector<eng::TerrainLayer>(kLayers));
  data.setAlphamaps(0, 0, *generated.splatMap);
  eng::Object* ground = eng::createTerrainObject(runtime, std::move(data), 0, "Terrain", nullptr);
  return ground->getComponent<eng::Terrain>();
}

void BM_TerrainEditStrokeFrame(benchmark::State& state) {
  eng::Runtime runtime;
  eng::Terrain* terrain = editedTerrain(runtime);
  if (!terrain->getComponent<eng::TerrainCollider>()) state.SkipWithError("no collider");
  eng::TerrainData& data = terrain->terrainData();
  const auto mode = static_cast<game::TerrainBrushMode>(state.range(0));
  game::TerrainBrush brush;
  brush.mode = mode;
  brush.size = 40 * 500.0f / (kHeights - 1);
  brush.strength = 0.5f;
  brush.layer = 2;
  brush.flattenHeight = 0.4f;
  const bool heights = mode != game::TerrainBrushMode::Paint;
  game::TerrainStroke stroke(data, mode);
  const eng::Vec3 centre{250, 0, 250};
  stroke.Apply(brush, centre, 1.0f / 60);  // the tiles under the brush are remembered once per stroke
  float sink = 0;
  for (auto _ : state) {
    stroke.Apply(brush, centre, 1.0f / 60);
    if (heights) {
      for (int z = 216; z <= 296; ++z)
        for (int x = 216; x <= 296; ++x) sink += data.interpolatedNormal(x / 512.0f, z / 512.0f).y;
    }
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(sink);
  benchmark::DoNotOptimize(stroke.Finish());
  static const char* const names[] = {"raise", "lower", "smooth", "flatten", "paint"};
  state.SetLabel(names[state.range(0)]);
}

void BM_TerrainEditUndoWholeTerrain(benchmark::State& state) {
  eng::Runtime runtime;
  eng::Terrain* terrain = editedTerrain(runtime);
  eng::TerrainData& data = terrain->terrainData();
  const bool paint = state.range(0) != 0;
  game::TerrainBrush brush;
  brush.mode = paint ? game::TerrainBrushMode::Paint : game::TerrainBrushMode::Lower;
  brush.size = game::TerrainBrush::kMaxSize;
  brush.strength = 0.5f;
  brush.layer = 1;
  game::TerrainStroke stroke(data, brush.mode);
  for (const eng::Vec3& at : {eng::Vec3(125, 0, 125), eng::Vec3(375, 0, 125), eng::Vec3(125, 0, 375), eng::Vec3(375, 0, 375)})
    stroke.Apply(brush, at, 0.1f);
  game::TerrainEditHistory history;
  history.Record(stroke.Finish());
  if (history.stepCount() != 1) state.SkipWithError("no step");
  for (auto _ : state) {
    // Undo and redo take turns; each writes every tile of the whole terrain back.
    if (history.CanUndo())
      history.Undo(data);
    else
      history.Redo(data);
    benchmark::ClobberMemory();
  }
  state.counters["step_MB"] = static_cast<double>(history.bytes()) / (1 << 20);
  state.SetLabel(paint ? "splat weights" : "heights");
}

void BM_ProceduralGenerate(benchmark::State& state) {
  eng::Runtime runtime;
  eng::TerrainData data;
  data.setHeightmapResolution(kHeights);
  data.setSize({500, 100, 500});
  data.setAlphamapResolution(kSplat);
  data.setTerrainLayers(std::vector<eng::TerrainLayer>(kLayers));
  eng::Object* ground = eng::createTerrainObject(runtime, std::move(data), 0, "Terrain", nullptr);
  ground->addComponent<game::LegitTerrain>();
  auto* generator = runtime.createObject("Generator")->addComponent<game::ProceduralTerrainRuntime>();
  using P = game::ProceduralTerrainRuntime;
  const int part = static_cast<int>(state.range(0));
  // The noise as the erosion and the blur find it.
  generator->applyErosion = false;
  generator->postSmooth = 0;
  generator->GenerateHeights();
  generator->applyErosion = true;
  generator->postSmooth = P().postSmooth;
  const eng::HeightGrid noise = ground->getComponent<eng::Terrain>()->terrainData().heights();
  eng::HeightGrid grid;
  for (auto _ : state) {
    switch (part) {
      case 0: generator->GenerateAndMaybePaint(); break;
      case 1:
        generator->applyErosion = false;
        generator->postSmooth = 0;
        generator->GenerateHeights();
        break;
      case 2:
        state.PauseTiming();
        grid = noise;
        state.ResumeTiming();
        P::ThermalErosion(grid, kHeights, kHeights, generator->erosionIterations, generator->talus,
                          generator->erosionStrength);
        break;
      case 3:
        state.PauseTiming();
        grid = noise;
        state.ResumeTiming();
        P::BoxBlur(grid, kHeights, kHeights);
        break;
      default: generator->AutoPaintSplatmap(); break;
    }
    benchmark::ClobberMemory();
  }
  static const char* const names[] = {"whole generation", "noise only", "erosion", "one blur pass", "painting"};
  state.SetLabel(names[part]);
}

BENCHMARK(BM_TerrainBlobPack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerrainBlobUnpack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrassRegrowFull)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoadFullRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoadPreviewRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerrainEditStrokeFrame)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerrainEditUndoWholeTerrain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProceduralGenerate)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
