// Fuzz target of the terrain import: a terrain file from anywhere goes through the reader and, when it reads,
// into the terrain setter of a small scene. An import either builds a game terrain whose heights lie in 0..1
// and whose splat texels each sum to 1, or is refused with a reason and leaves the live terrain as it was.
// Inputs that do not begin like a gzip member are packed first, so that mutations reach the record checks.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/game_types.hpp"
#include "engine/app/app.hpp"
#include "engine/base/log.hpp"
#include "engine/io/gzip.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain.hpp"
#include "terrain/legit_terrain.hpp"
#include "terrain/serialization.hpp"
#include "terrain/terrain_setter.hpp"

using game::Vellacraft::Serialization;
using game::Vellacraft::TerrainSetter;

namespace {

constexpr int kHeightRes = 33;
constexpr int kAlphaRes = 32;
constexpr int kDetailRes = 16;

eng::TerrainData smallTerrain() {
  eng::TerrainData d;
  d.setHeightmapResolution(kHeightRes);
  d.setAlphamapResolution(kAlphaRes);
  d.setDetailResolution(kDetailRes, 8);
  d.setDetailPrototypes(std::vector<eng::DetailPrototype>(2));
  return d;
}

// One scene for the whole run: a template, the setter and a live terrain it owns.
struct Scene {
  std::unique_ptr<eng::App> app;
  TerrainSetter* setter = nullptr;
  eng::Terrain* templateTerrain = nullptr;

  Scene() {
    game::registerGameTypes();
    eng::AppConfig cfg;
    cfg.frameDt = 0.02f;
    app = std::make_unique<eng::App>(cfg);
    app->start();
    eng::Runtime& rt = app->runtime();
    eng::Object* holder = rt.createObject("Templates");
    holder->setActive(false);
    templateTerrain = rt.createObject("Template", holder)->addComponent<eng::Terrain>();
    templateTerrain->terrainData() = smallTerrain();
    setter = rt.createObject("TerrainSetter")->addComponent<TerrainSetter>();
    setter->_LevelheightmapResolution = kHeightRes;
    setter->_LevelalphamapResolution = kAlphaRes;
    setter->_DetailResolution = kDetailRes;
    setter->_DefaultTerrainTemplate = templateTerrain;
    app->run(1);
  }
  // A live terrain for the next input, made from the template.
  void ensureLiveTerrain() {
    if (!setter->_Terrain) setter->CreateTerrainInternal(smallTerrain());
  }
};

void checkBuilt(const eng::Terrain& t) {
  if (!t.getComponent<game::LegitTerrain>()) std::abort();
  const eng::TerrainData& d = t.terrainData();
  for (const float h : d.heights().values)
    if (!(h >= 0.0f && h <= 1.0f)) std::abort();
  const eng::SplatGrid& s = d.alphamaps();
  for (int r = 0; r < s.rows; ++r)
    for (int c = 0; c < s.columns; ++c) {
      float sum = 0.0f;
      for (int l = 0; l < s.layers; ++l) sum += s.at(r, c, l);
      if (s.layers > 0 && !(std::fabs(sum - 1.0f) < 1e-3f)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    eng::log::setSink([](eng::LogLevel, std::string_view) {});
    return true;
  }();
  (void)quiet;
  static Scene scene;

  const std::span<const std::uint8_t> input(data, size);
  std::optional<eng::io::Bytes> packed;
  if (size < 2 || data[0] != 0x1f || data[1] != 0x8b) {
    packed = eng::io::gzipPack(input);
    if (!packed) std::abort();
  }
  const auto record =
      Serialization::DeserializeCompressed(packed ? std::span<const std::uint8_t>(*packed) : input);
  if (!record) return 0;

  scene.ensureLiveTerrain();
  eng::Terrain* live = scene.setter->_Terrain.get();
  const eng::TerrainData before = live->terrainData();
  std::string error;
  if (scene.setter->Import(*record, &error)) {
    if (record->terrains.empty() != (scene.setter->_Terrain.get() == nullptr)) std::abort();
    if (eng::Terrain* built = scene.setter->_Terrain.get()) checkBuilt(*built);
  } else {
    if (error.empty()) std::abort();  // a refusal always says why
    if (scene.setter->_Terrain.get() != live || !(live->terrainData() == before)) std::abort();
  }
  // Only the live terrain stays for the next input: an import of several entries leaves the others standing.
  for (eng::Terrain* t : scene.app->runtime().findObjectsOfType<eng::Terrain>())
    if (t != scene.setter->_Terrain.get()) eng::destroy(&t->object());
  scene.app->run(1);
  return 0;
}
