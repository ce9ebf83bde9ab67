#pragma once
// A small played scene for ground stamps: the hub, game terrains made to order (flat at half height, four
// splat layers with layer 0 at full weight, two grass layers of 5 per cell, a few trees), an optional stamp
// cache, and textures built in code. Patterns of 11 x 11 pixels map one pixel to one sample of a 10 m stamp
// on a 500 m, 513-sample terrain, so a test can name the pixel every sample must take.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "engine/app/app.hpp"
#include "engine/render/texture.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain.hpp"
#include "terrain/craters/cache.hpp"
#include "terrain/craters/pit.hpp"
#include "terrain/legit_terrain.hpp"

namespace game {
void registerGameTypes();
}

namespace game::testing_craters {

struct TerrainSpec {
  eng::Vec3 position{0, 0, 0};
  eng::Vec3 size{500, 100, 500};
  int heights = 513;
  int alphas = 512;
  int details = 128;
};

inline eng::TerrainData flatData(const TerrainSpec& s) {
  eng::TerrainData d;
  d.setHeightmapResolution(s.heights);
  d.setSize(s.size);
  d.setHeights(0, 0, eng::HeightGrid(s.heights, s.heights, 0.5f));
  d.setAlphamapResolution(s.alphas);
  d.setTerrainLayers(std::vector<eng::TerrainLayer>(4));
  d.setDetailResolution(s.details, 8);
  d.setDetailPrototypes(std::vector<eng::DetailPrototype>(2));
  for (int l = 0; l < 2; ++l) d.setDetailLayer(0, 0, l, eng::DetailGrid(s.details, s.details, 5));
  d.setTreePrototypes({{"tree", 0}});
  return d;
}

// An n x n texture whose pixel (x, y) has grey value f(x, y).
template <class F>
std::shared_ptr<eng::Texture> greyTexture(int n, F f) {
  auto t = std::make_shared<eng::Texture>(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float g = f(x, y);
      t->setPixel(x, y, eng::Color(g, g, g, 1));
    }
  return t;
}
inline std::shared_ptr<eng::Texture> uniformTexture(float grey, int n = 11) {
  return greyTexture(n, [grey](int, int) { return grey; });
}
// Every pixel darker than the zero grey 0.5 and each one different: (x, y) -> 0.1 + 0.003 (11 y + x).
inline float rampGrey(int x, int y) { return 0.1f + 0.003f * static_cast<float>(11 * y + x); }
inline std::shared_ptr<eng::Texture> rampPattern() { return greyTexture(11, rampGrey); }

class CraterWorld {
 public:
  static constexpr float kDt = 0.02f;

  explicit CraterWorld(bool withCache = false) {
    registerGameTypes();
    eng::AppConfig cfg;
    cfg.frameDt = kDt;
    cfg.seed = 11;
    cfg.playServices = true;
    app_ = std::make_unique<eng::App>(cfg);
    app_->start();
    eng::Object* hubObject = runtime().createObject("Hub");
    hubObject->addComponent<ModeManager>();
    hub_ = hubObject->addComponent<GameController>();
    if (withCache) cache_ = runtime().createObject("Stamp Cache")->addComponent<Quarrow::Cache>();
  }
  ~CraterWorld() { app_.reset(); }

  eng::Runtime& runtime() { return app_->runtime(); }
  eng::App& app() { return *app_; }
  void step(int frames = 1) { app_->run(frames); }
  GameController& hub() { return *hub_; }
  Quarrow::Cache* cache() { return cache_; }

  eng::Terrain* addTerrain(const TerrainSpec& s = {}) {
    eng::Object* o = eng::createTerrainObject(runtime(), flatData(s), 10, "Terrain", nullptr);
    o->transform().setPosition(s.position);
    o->addComponent<LegitTerrain>();
    return o->getComponent<eng::Terrain>();
  }

 private:
  std::unique_ptr<eng::App> app_;
  GameController* hub_ = nullptr;
  Quarrow::Cache* cache_ = nullptr;
};

// Samples of `after` that differ from `before`, as (row, column) pairs.
inline std::vector<std::pair<int, int>> changedSamples(const eng::HeightGrid& before, const eng::HeightGrid& after) {
  std::vector<std::pair<int, int>> out;
  for (int r = 0; r < before.rows; ++r)
    for (int c = 0; c < before.columns; ++c)
      if (before.at(r, c) != after.at(r, c)) out.push_back({r, c});
  return out;
}

}  // namespace game::testing_craters
