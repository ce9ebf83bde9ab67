#pragma once
// A small scene for the terrain setter and store: the hub with a quality component that counts its calls,
// a scene terrain marked as the game terrain, a template terrain under an inactive holder, the setter and
// the store on one object, and (for sandbox scenes) the sandbox controller holding the store. Grids are
// small (17 heights, 16 splat texels, 8 detail cells a side) so that a test stays quick; the weights are
// sums of powers of two, so a normalised texel reads back bit for bit.
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/game_controller.hpp"
#include "core/game_types.hpp"
#include "core/mode_manager.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "core/saved_values.hpp"
#include "terrain/terrain_optimizations.hpp"
#include "engine/app/app.hpp"
#include "engine/content/asset.hpp"
#include "engine/content/binder.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_backend.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/io/files.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain.hpp"
#include "terrain/global_settings.hpp"
#include "terrain/legit_terrain.hpp"
#include "terrain/terrain_saving.hpp"
#include "terrain/terrain_setter.hpp"
#include "tests/support/shared_data_folder.hpp"

namespace game::testing_terrain {

using Vellacraft::TerrainFileData;
using Vellacraft::TerrainSaveData;
using Vellacraft::TerrainSaving;
using Vellacraft::TerrainSetter;

using game::testing::sharedDataFolder;

// Counts the setter's calls and does nothing else: its own start stays out of the setter's regrowth counts.
class QualityProbe : public TerrainOptimizations {
 public:
  int updates = 0;
  void UpdateTerrainOptimizations() override { ++updates; }
  void onStart() override {}
  static void describe(eng::Binder<QualityProbe>& b) { b.base<TerrainOptimizations>(); }
};

inline constexpr int kHeightRes = 17;
inline constexpr int kAlphaRes = 16;
inline constexpr int kDetailRes = 8;

inline std::vector<eng::TerrainLayer> fourLayers() {
  std::vector<eng::TerrainLayer> layers(4);
  for (int i = 0; i < 4; ++i) layers[static_cast<std::size_t>(i)].texture = "layer" + std::to_string(i);
  return layers;
}

// A hilly terrain with four layers whose texels hold one of four exact mixes, and two detail layers.
inline eng::TerrainData sceneTerrainData(float seed = 1.0f) {
  eng::TerrainData d;
  d.setHeightmapResolution(kHeightRes);
  d.setSize({80.75f, 20.5f, 60.25f});
  eng::HeightGrid h(kHeightRes, kHeightRes);
  for (int z = 0; z < kHeightRes; ++z)
    for (int x = 0; x < kHeightRes; ++x)
      h.at(z, x) = 0.5f + 0.4f * std::sin(seed * 0.3f * static_cast<float>(x) + 0.2f * static_cast<float>(z));
  d.setHeights(0, 0, h);
  d.setAlphamapResolution(kAlphaRes);
  d.setTerrainLayers(fourLayers());
  static const float mixes[4][4] = {{1, 0, 0, 0}, {0.5f, 0.25f, 0.125f, 0.125f}, {0, 0.75f, 0.25f, 0}, {0, 0, 0, 1}};
  eng::SplatGrid s(kAlphaRes, kAlphaRes, 4);
  for (int r = 0; r < kAlphaRes; ++r)
    for (int c = 0; c < kAlphaRes; ++c)
      for (int l = 0; l < 4; ++l) s.at(r, c, l) = mixes[(r + 2 * c) % 4][l];
  d.setAlphamaps(0, 0, s);
  d.setDetailResolution(kDetailRes, 4);
  d.setDetailPrototypes(std::vector<eng::DetailPrototype>(2));
  for (int layer = 0; layer < 2; ++layer) d.setDetailLayer(0, 0, layer, eng::DetailGrid(kDetailRes, kDetailRes, 9));
  return d;
}

// What every import starts from: detail prototypes with their layers filled (layer b holds b + 1 in every
// cell), waving grass and a tree, but no terrain layers.
inline eng::TerrainData templateData() {
  eng::TerrainData d;
  d.setHeightmapResolution(kHeightRes);
  d.setAlphamapResolution(kAlphaRes);
  d.setDetailResolution(kDetailRes, 4);
  std::vector<eng::DetailPrototype> prototypes(3);
  prototypes[1].minWidth = 0.25f;
  prototypes[2].renderMode = eng::DetailRenderMode::VertexLit;
  d.setDetailPrototypes(prototypes);
  for (int layer = 0; layer < 3; ++layer)
    d.setDetailLayer(0, 0, layer, eng::DetailGrid(kDetailRes, kDetailRes, layer + 1));
  d.setWavingGrass({0.125f, 0.25f, 0.75f, {0.5f, 0.5f, 0.25f, 1}});
  d.setTreePrototypes({{"tree", 0.5f}});
  d.addTreeInstance({{0.5f, 0, 0.5f}});
  return d;
}

struct WorldOptions {
  eng::Vec3 terrainPosition{-3, 0, -4};
  float terrainSeed = 1.0f;
  bool sandbox = false;
  bool customVariant = false;
  bool withTemplate = true;
};

class TerrainWorld {
 public:
  static constexpr float kDt = 0.02f;

  explicit TerrainWorld(WorldOptions o = {}) : folder_(sharedDataFolder()) {
    registerGameTypes();
    eng::registerType<QualityProbe>("QualityProbe");
    saved_ = {SavedValues::_CreateCloneOnBeginning, SavedValues::_IsProEditing, SavedValues::_QualityLevel};
    SavedValues::_CreateCloneOnBeginning = false;
    SavedValues::_IsProEditing = false;
    eng::AppConfig cfg;
    cfg.frameDt = kDt;
    cfg.seed = 7;
    cfg.dataFolder = sharedDataFolder();
    app_ = std::make_unique<eng::App>(cfg);
    app_->start();
    auto& input = static_cast<eng::Input&>(runtime().addSystem(std::make_unique<eng::Input>(), eng::kInputOrder));
    input_ = &input.scripted();

    eng::Object* hubObject = runtime().createObject("Hub");
    hubObject->addComponent<ModeManager>();
    hub_ = hubObject->addComponent<GameController>();
    quality_ = hubObject->addComponent<QualityProbe>();
    hub_->_TerrainOptimizations = quality_;

    eng::Object* holder = runtime().createObject("Templates");
    holder->setActive(false);
    eng::Object* tpl = runtime().createObject("Template Terrain", holder);
    template_ = tpl->addComponent<eng::Terrain>();
    template_->terrainData() = templateData();

    eng::Object* ground = eng::createTerrainObject(runtime(), sceneTerrainData(o.terrainSeed), 8, "Terrain", nullptr);
    ground->transform().setPosition(o.terrainPosition);
    ground->addComponent<LegitTerrain>();
    sceneTerrain_ = ground->getComponent<eng::Terrain>();

    settings_.paintLayers = fourLayers();
    eng::Object* setterObject = runtime().createObject("TerrainSetter");
    setterObject->transform().setPosition({100, 5, 100});
    setter_ = setterObject->addComponent<TerrainSetter>();
    setter_->_Terrain = sceneTerrain_;
    setter_->settings = eng::Asset<Vellacraft::GlobalSettings>(&settings_);
    setter_->_LevelheightmapResolution = kHeightRes;
    setter_->_LevelalphamapResolution = kAlphaRes;
    setter_->_LevelbaseMapResolution = 64;
    setter_->_DetailResolution = kDetailRes;
    setter_->_DetailResolutionPerPatch = 4;
    setter_->_DetailPrototypeLayers = 4;
    setter_->_IsCustomLevelVariant = o.customVariant;
    if (o.withTemplate) setter_->_DefaultTerrainTemplate = template_;
    saving_ = setterObject->addComponent<TerrainSaving>();
    saving_->_Terrain = setter_;
    if (o.sandbox) {
      sandbox_ = hubObject->addComponent<SandboxController>();
      sandbox_->_TerrainSaving = saving_;
      hub_->_SandboxController = sandbox_;
    }
  }
  ~TerrainWorld() {
    app_.reset();
    SavedValues::_CreateCloneOnBeginning = saved_.clone;
    SavedValues::_IsProEditing = saved_.proEditing;
    SavedValues::_QualityLevel = saved_.quality;
  }

  // Removes every file of the shared data folder (a fresh player's folder).
  static void emptyDataFolder() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(sharedDataFolder(), ec))
      std::filesystem::remove_all(entry.path(), ec);
  }
  static std::filesystem::path terrainFile(const std::string& save) {
    return sharedDataFolder() / (save + "TERRAIN.txt");
  }

  eng::Runtime& runtime() { return app_->runtime(); }
  void step(int frames = 1) { app_->run(frames); }
  void stepFor(float seconds) { step(static_cast<int>(seconds / kDt + 0.5f)); }
  eng::ScriptedInput& input() { return *input_; }

  TerrainSetter& setter() { return *setter_; }
  TerrainSaving& saving() { return *saving_; }
  eng::Terrain& sceneTerrain() { return *sceneTerrain_; }
  eng::Terrain& templateTerrain() { return *template_; }
  QualityProbe& quality() { return *quality_; }
  Vellacraft::GlobalSettings& settings() { return settings_; }
  // Terrains of the scene that are not on their way out, the template excluded.
  std::vector<eng::Terrain*> liveTerrains() {
    std::vector<eng::Terrain*> out;
    for (eng::Terrain* t : runtime().findObjectsOfType<eng::Terrain>())
      if (!t->object().isDestroying()) out.push_back(t);
    return out;
  }

 private:
  struct Saved {
    bool clone;
    bool proEditing;
    int quality;
  };
  std::filesystem::path folder_;
  Saved saved_{};
  std::unique_ptr<eng::App> app_;
  eng::ScriptedInput* input_ = nullptr;
  GameController* hub_ = nullptr;
  QualityProbe* quality_ = nullptr;
  eng::Terrain* template_ = nullptr;
  eng::Terrain* sceneTerrain_ = nullptr;
  Vellacraft::GlobalSettings settings_;
  TerrainSetter* setter_ = nullptr;
  TerrainSaving* saving_ = nullptr;
  SandboxController* sandbox_ = nullptr;
};

// A record of one terrain with these grids (and the scene terrain's sizes).
inline TerrainFileData recordOf(std::optional<eng::SplatGrid> splat,
                                eng::HeightGrid heights = eng::HeightGrid(3, 3, 0.5f)) {
  TerrainSaveData e;
  e.posX = 1000;
  e.posZ = -1000;
  e.mapSizeX = 80;
  e.mapSizeY = 20;
  e.mapSizeZ = 60;
  e.splatMap = std::move(splat);
  e.heightMap = std::move(heights);
  TerrainFileData r;
  r.terrains.push_back(std::move(e));
  return r;
}

}  // namespace game::testing_terrain
