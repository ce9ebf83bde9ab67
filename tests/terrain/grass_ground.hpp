#pragma once
// Reshapes the scene terrain of a TerrainWorld for the grass tests: three splat layers (layer 0 carries the
// grass), square alphamap and detail grids of the sizes asked for, a number of detail prototypes whose
// layers start at one count everywhere, and a template whose detail grid sizes the setter's regrowth.
// Texels are set in a local grid and written with apply(); until then every texel is wholly layer 1.
#include <vector>

#include "engine/terrain/terrain.hpp"
#include "tests/terrain/terrain_world.hpp"

namespace game::testing_terrain {

inline constexpr int kGroundFill = 11;

struct GroundOptions {
  int alpha = 16;
  int detail = 16;
  int templateDetail = 0;  // the live detail size when 0
  int prototypes = 4;
  int fill = kGroundFill;
};

class GrassGround {
 public:
  GrassGround(TerrainWorld& w, GroundOptions o) : data_(&w.sceneTerrain().terrainData()), splat_(o.alpha, o.alpha, 3, 0.0f) {
    data_->setTerrainLayers({{"grass"}, {"earth"}, {"stone"}});
    data_->setAlphamapResolution(o.alpha);
    data_->setDetailResolution(o.detail, 4);
    data_->setDetailPrototypes(std::vector<eng::DetailPrototype>(static_cast<std::size_t>(o.prototypes)));
    for (int layer = 0; layer < o.prototypes; ++layer)
      data_->setDetailLayer(0, 0, layer, eng::DetailGrid(o.detail, o.detail, o.fill));
    eng::TerrainData& tpl = w.templateTerrain().terrainData();
    tpl.setDetailResolution(o.templateDetail > 0 ? o.templateDetail : o.detail, 4);
    w.setter()._DetailResolution = o.detail;
    fillAll({0, 1, 0});
  }

  void setTexel(int r, int c, const std::vector<float>& weights) {
    for (int l = 0; l < 3; ++l) splat_.at(r, c, l) = l < static_cast<int>(weights.size()) ? weights[static_cast<std::size_t>(l)] : 0.0f;
  }
  void fillRow(int r, const std::vector<float>& weights) {
    for (int c = 0; c < splat_.columns; ++c) setTexel(r, c, weights);
  }
  void fillAll(const std::vector<float>& weights) {
    for (int r = 0; r < splat_.rows; ++r) fillRow(r, weights);
  }
  void apply() { data_->setAlphamaps(0, 0, splat_); }

  int count(int layer, int r, int c) const { return data_->detailLayers()[static_cast<std::size_t>(layer)].at(r, c); }

 private:
  eng::TerrainData* data_;
  eng::SplatGrid splat_;
};

}  // namespace game::testing_terrain
