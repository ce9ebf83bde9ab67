/*
 * Turns splat weights into detail counts, one layer at a time. Both regrowth calls end in
 * regrowLayer, which takes the grid size from the template and the weights from the live terrain,
 * fills a fresh grid and writes it over the old counts. Skips and spreads are drawn from the
 * shared random generator, so the order of layers and cells decides which cell gets which draw.
 * RegenerateGrassFromSplatMaps reseeds that generator first; a direct call of
 * RegenerateOtherDetails continues the running sequence.
 */
#include "terrain/grass_generator.hpp"

#include <algorithm>
#include <cmath>

#include "engine/app/clock.hpp"
#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/input/input.hpp"
#include "engine/nav/nav_builder.hpp"
#include "engine/render/render_assets.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain.hpp"

namespace game {

namespace {

constexpr float kGrassThreshold = 0.2f;
constexpr int kFallbackAmount = 6;
constexpr float kFallbackSkipChance = 0.1f;

// A weight that cannot be a share of the ground counts as none.
float usable(float w) { return std::isfinite(w) && w > 0.0f ? w : 0.0f; }

// Cell 64 of 128 over 512 texels gives 256. `cells` must not be 0, and the clamp keeps rounding
// from running off the end.
int texelOf(int cell, int cells, int texels) {
  const int t = eng::math::floorToInt(static_cast<float>(cell) / static_cast<float>(cells) * static_cast<float>(texels));
  return std::clamp(t, 0, texels - 1);
}

}  // namespace

void GrassGenerator::describe(eng::Binder<GrassGenerator>& b) {
  using G = GrassGenerator;
  b.base<eng::Component>()
      .field("_Terrain", &G::_Terrain)
      .field("_DefaultTerrainTemplate", &G::_DefaultTerrainTemplate)
      .field("_LevelheightmapResolution", &G::_LevelheightmapResolution)
      .field("_LevelalphamapResolution", &G::_LevelalphamapResolution)
      .field("_LevelbaseMapResolution", &G::_LevelbaseMapResolution)
      .field("_TerrainMaterial", &G::_TerrainMaterial)
      .field("_TerrainLayer", &G::_TerrainLayer)
      .field("_DetailResolutionPerPatch", &G::_DetailResolutionPerPatch)
      .field("_DetailResolution", &G::_DetailResolution)
      .field("_NavmeshBuilder", &G::_NavmeshBuilder)
      .field("_IsCustomLevelVariant", &G::_IsCustomLevelVariant)
      .field("_DetailPrototypeLayers", &G::_DetailPrototypeLayers)
      .field("_GrassLayer", &G::_GrassLayer)
      .field("_GrassAmount", &G::_GrassAmount)
      .field("_GrassSkipChance", &G::_GrassSkipChance)
      .field("_Detail1Amount", &G::_Detail1Amount)
      .field("_Detail1SkipChance", &G::_Detail1SkipChance)
      .field("_Detail2Amount", &G::_Detail2Amount)
      .field("_Detail2SkipChance", &G::_Detail2SkipChance)
      .field("_Detail3Amount", &G::_Detail3Amount)
      .field("_Detail3SkipChance", &G::_Detail3SkipChance)
      .field("_Detail4Amount", &G::_Detail4Amount)
      .field("_Detail4SkipChance", &G::_Detail4SkipChance)
      .field("_Detail5Amount", &G::_Detail5Amount)
      .field("_Detail5SkipChance", &G::_Detail5SkipChance)
      .field("_TextureInfluence", &G::_TextureInfluence)
      .field("_FlowersCount", &G::_FlowersCount)
      .method("RegenerateGrassFromSplatMaps", &G::RegenerateGrassFromSplatMaps)
      .method("Clear", &G::Clear);
}

void GrassGenerator::RegenerateGrassFromSplatMaps() {
  if (_DetailResolution == 0) return;
  // This restarts the sequence for everything else that draws from the shared generator.
  eng::Random::shared().seed(eng::Clock::utcNow().millisecond);
  regrowLayer(0, _GrassAmount, _GrassSkipChance);
  if (_FlowersCount > 0) RegenerateOtherDetails(1);
  if (_FlowersCount > 1) RegenerateOtherDetails(2);
  // A count of 4 grows layers 1 to 3, while 3 stops at layer 2; layers not reached keep their old
  // counts.
  if (_FlowersCount > 3) RegenerateOtherDetails(3);
  if (_FlowersCount > 4) RegenerateOtherDetails(4);
  if (_FlowersCount > 5) RegenerateOtherDetails(5);
}

void GrassGenerator::RegenerateOtherDetails(int pDetailLayer) {
  if (_DetailResolution == 0) return;
  int amount = kFallbackAmount;
  float skipChance = kFallbackSkipChance;
  switch (pDetailLayer) {
    case 1: amount = _Detail1Amount; skipChance = _Detail1SkipChance; break;
    case 2: amount = _Detail2Amount; skipChance = _Detail2SkipChance; break;
    case 3: amount = _Detail3Amount; skipChance = _Detail3SkipChance; break;
    case 4: amount = _Detail4Amount; skipChance = _Detail4SkipChance; break;
    case 5: amount = _Detail5Amount; skipChance = _Detail5SkipChance; break;
    // Layer 0 lands here too, so regrowing it through this call ignores _GrassAmount.
    default: break;
  }
  regrowLayer(pDetailLayer, amount, skipChance);
}

void GrassGenerator::regrowLayer(int layer, int amount, float skipChance) {
  eng::Terrain* terrain = _Terrain.get();
  const eng::Terrain* tpl = _DefaultTerrainTemplate.get();
  if (!terrain || !tpl) return;
  eng::TerrainData& data = terrain->terrainData();
  if (layer < 0 || layer >= data.detailLayerCount()) return;
  const eng::SplatGrid& splat = data.alphamaps();
  // _GrassLayer indexes the texel's weights directly below, so it has to be checked here. A failed
  // check leaves the old counts standing.
  if (splat.rows < 1 || splat.columns < 1 || _GrassLayer < 0 || _GrassLayer >= splat.layers) return;
  // The template's grid sets the scale; only the part inside the live grid is grown and written.
  const int width = tpl->terrainData().detailWidth();
  const int height = tpl->terrainData().detailHeight();
  const int rows = std::min(width, data.detailHeight());
  const int columns = std::min(height, data.detailWidth());
  if (rows < 1 || columns < 1) return;

  eng::Random& random = eng::Random::shared();
  eng::DetailGrid grid(rows, columns, 0);
  for (int i = 0; i < rows; ++i) {
    const int texelRow = texelOf(i, width, splat.rows);
    for (int j = 0; j < columns; ++j) {
      // One texel's weights lie side by side, so this pointer to layer 0 reaches the other layers
      // by index.
      const float* texel = &splat.at(texelRow, texelOf(j, height, splat.columns), 0);
      // A NaN weight would slip through the threshold test, since NaN compares false; usable()
      // makes it 0 first.
      const float grass = usable(texel[_GrassLayer]);
      if (grass < kGrassThreshold) continue;
      float others = 0.0f;
      for (int l = 0; l < splat.layers; ++l)
        if (l != _GrassLayer) others += usable(texel[l]);
      if (others > _TextureInfluence) continue;
      // Cells rejected above draw nothing, so a changed splat map also shifts the draws of later
      // cells. A chance of 0.25 drops about a quarter.
      if (random.rangeClosed(0.0f, 1.0f) < skipChance) continue;
      const float spread = random.rangeClosed(0.5f, 1.3f);
      // With grass 0.8, others 0.2, amount 6 and spread 1: 0.8 - 0.1 = 0.7, times 6 is 4.2, stored
      // as 4. Thin grass with a small amount can still round down to 0.
      const float count = spread * eng::math::clamp01(grass - 0.5f * others) * static_cast<float>(amount);
      grid.at(i, j) = std::max(eng::math::floorToInt(count), 0);
    }
  }
  // Skipped cells go in as 0, which erases what grew there before.
  data.setDetailLayer(0, 0, layer, grid);
}

void GrassGenerator::Clear() {
  // Takes away the whole terrain object, not just its detail layers.
  if (eng::Terrain* terrain = _Terrain.get()) eng::destroy(&terrain->object());
}

void GrassGenerator::onFrame() {
  if (eng::Input::get().keyDown(eng::Key::R)) RegenerateGrassFromSplatMaps();
}

}  // namespace game
