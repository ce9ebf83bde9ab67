/*
 * Turns a pattern and a mask texture into changes to a terrain's heights, splat weights, grass and
 * trees. Pit gets the pixels when it is built, and GetTilesBlock makes one Tile for each terrain
 * found under a corner of the stamped square. The block then goes to Cache, which runs Batch on
 * the tiles at once or later. Each Tile carries its own copy of the settings, so it no longer
 * needs the Pit. Every Apply step runs once per tile, guarded by a flag, and the three that edit
 * grids call fit to place the square on their own grid.
 */
#include "terrain/craters/pit.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/base/log.hpp"
#include "engine/render/texture.hpp"
#include "engine/runtime/time.hpp"
#include "engine/terrain/terrain.hpp"
#include "terrain/craters/cache.hpp"

namespace game::Quarrow {

namespace {
// Far beyond any grid a terrain can have; a square this large has no meaningful pixel spacing.
constexpr long long kMaxStampSamples = 1 << 20;
}  // namespace

// --- Tile ----------------------------------------------------------------------------------------------------

eng::Terrain* Tile::liveTerrain() const {
  // A tile can wait in the cache while its terrain is destroyed, so each step looks the terrain up
  // again.
  eng::Terrain* t = terrain.get();
  return t && !t->object().isDestroying() ? t : nullptr;
}

// Overwrites the tile's grid window and pattern scale, because heights, splat and details each
// have their own resolution. The values hold until the next fit, and pixelIndex may use them only
// after a true result.
bool Tile::fit(eng::Terrain& t, int resolution, int lookupResolution, int textureWidth, int textureHeight) {
  // A terrain without extent has no cells for a point to fall in.
  const eng::Vec3& size = t.terrainData().size();
  if (!(size.x > 0) || !(size.z > 0)) return false;
  const float a = std::abs(corner.x - origin.x);
  const GridPos lo = TerrainKit::GetResolutionPos(&t, {origin.x - a, origin.y, origin.z - a}, lookupResolution);
  const GridPos hi = TerrainKit::GetResolutionPos(&t, {origin.x + a, origin.y, origin.z + a}, lookupResolution);
  const int last = resolution - 1;
  blc = {std::clamp(lo.x, 0, last), std::clamp(lo.y, 0, last)};
  w = std::clamp(hi.x, 0, last) - blc.x + 1;
  h = std::clamp(hi.y, 0, last) - blc.y + 1;
  // Counts the whole square, including samples off the grid, so that a clipped part keeps the
  // pattern's scale. The 64-bit type keeps the subtraction from overflowing an int.
  const long long fullW = static_cast<long long>(hi.x) - lo.x + 1;
  const long long fullH = static_cast<long long>(hi.y) - lo.y + 1;
  if (fullW > kMaxStampSamples || fullH > kMaxStampSamples) return false;
  const int fw = static_cast<int>(fullW);
  const int fh = static_cast<int>(fullH);
  w2 = static_cast<float>(fw) * 0.5f;
  h2 = static_cast<float>(fh) * 0.5f;
  pw = textureWidth;
  ph = textureHeight;
  px = static_cast<float>(pw) / static_cast<float>(fw);
  py = static_cast<float>(ph) / static_cast<float>(fh);
  // The terrain that clips the square on its low side was found through a corner on the high side, so its
  // pattern columns or rows start that many samples in.
  dx = origin.x < corner.x ? fw - w : 0;
  // For example, a square from row -5 to row 15 has fh = 21. Clipped to rows 0 to 15 it has h =
  // 16, so dy = 5 and the first row kept stands for the sixth row of the square.
  dy = origin.z < corner.z ? fh - h : 0;
  // A square off this grid altogether (clamping folded it onto the edge) covers nothing.
  const bool offX = hi.x < 0 || lo.x > last;
  const bool offY = hi.y < 0 || lo.y > last;
  return resolution > 0 && w > 0 && h > 0 && !offX && !offY && pw > 0 && ph > 0;
}

// Turns the sample at row i, column j about the centre of the unclipped square and gives its pixel
// index, or -1 off the texture. With w2 = h2 = 10, px = py = 5, a texture of 100 by 100, dx = dy =
// 0 and a turn of 90 degrees, sample i = 4, j = 3 has c = -7 and d = -6, so u = 80.5, v = 15.5 and
// the index is 15 * 100 + 80 = 1580.
long Tile::pixelIndex(int i, int j) const {
  const float c = static_cast<float>(dx + j) - w2;
  const float d = static_cast<float>(dy + i) - h2;
  const float u = px * (w2 + c * cos - d * sin) + 0.5f;
  const float v = py * (h2 + d * cos + c * sin) + 0.5f;
  const int e = eng::math::truncTowardZero(u);
  const int f = eng::math::truncTowardZero(v);
  if (e < 0 || f < 0 || e >= pw || f >= ph) return -1;
  return static_cast<long>(f) * pw + e;
}

void Tile::ApplyHeights() {
  if (heightsOk) return;
  // Set before the checks, so a step that gives up is not tried again.
  heightsOk = true;
  eng::Terrain* t = liveTerrain();
  const eng::Texture* tex = pitData.pattern.get();
  if (!t || !tex || !pitData.patternPixels) return;
  // A pattern without contrast has no scale for its change; it leaves the ground alone rather than write
  // non-numbers into the terrain and its collider.
  if (!(pitData.patternHeight > 0) || terrainSizeY <= 0) return;
  eng::TerrainData& data = t->terrainData();
  const int res = data.heightmapResolution();
  // A heightmap has samples on both edges, one more than its cells, so positions are looked up
  // with res - 1.
  if (!fit(*t, res, res - 1, tex->width(), tex->height())) return;
  const std::vector<eng::Color>& pixels = *pitData.patternPixels;
  eng::HeightGrid heights = data.getHeights(blc.x, blc.y, w, h);
  if (heights.empty()) return;
  const float sign = pitData.invert ? 1.0f : -1.0f;
  for (int i = 0; i < h; ++i) {
    for (int j = 0; j < w; ++j) {
      const long k = pixelIndex(i, j);
      if (k < 0 || static_cast<std::size_t>(k) >= pixels.size()) continue;
      // Stored heights are fractions of the terrain's height. With heightScale 10, a zero level of
      // 0.5, patternHeight 1 and a pixel of 0.25, change is 2.5 units, and digging on a terrain
      // 100 high subtracts 0.025. A pixel brighter than the zero level makes change negative, so
      // the same dig raises the ground there.
      const float change = pitData.heightScale * (pitData.zeroDeltaHeightColor - brightness(pixels[k])) /
                           pitData.patternHeight;
      heights.at(i, j) += sign * change / terrainSizeY;
    }
  }
  data.setHeightsDelayLOD(blc.x, blc.y, heights);
}

void Tile::ApplySplat() {
  if (splatOk) return;
  splatOk = true;
  eng::Terrain* t = liveTerrain();
  const eng::Texture* tex = pitData.alphamap.get();
  if (!t || !tex || !pitData.alphamapPixels) return;
  eng::TerrainData& data = t->terrainData();
  const int layers = data.alphamapLayers();
  // A layer the terrain does not have (a scene without a road layer) paints nothing.
  if (pitData.layer < 0 || pitData.layer >= layers) return;
  const int res = data.alphamapResolution();
  if (!fit(*t, res, res, tex->width(), tex->height())) return;
  const std::vector<eng::Color>& pixels = *pitData.alphamapPixels;
  eng::SplatGrid splat = data.getAlphamaps(blc.x, blc.y, w, h);
  if (splat.empty()) return;
  for (int i = 0; i < h; ++i) {
    for (int j = 0; j < w; ++j) {
      const long k = pixelIndex(i, j);
      if (k < 0 || static_cast<std::size_t>(k) >= pixels.size()) continue;
      const float g = brightness(pixels[k]);
      // The mask can raise the painted layer but not lower it, while the others fade. With g = 0.5
      // a painted weight of 0.2 becomes 0.5 and another layer's 0.8 becomes 0.4.
      for (int l = 0; l < layers; ++l) {
        float& weight = splat.at(i, j, l);
        if (l == pitData.layer) {
          if (g > weight) weight = g;
        } else {
          weight *= 1 - g;
        }
      }
    }
  }
  data.setAlphamaps(blc.x, blc.y, splat);
}

void Tile::ApplyDetails() {
  if (detailsOk) return;
  detailsOk = true;
  eng::Terrain* t = liveTerrain();
  const eng::Texture* tex = pitData.alphamap.get();
  if (!t || !tex || !pitData.alphamapPixels) return;
  eng::TerrainData& data = t->terrainData();
  const int res = data.detailResolution();
  const int count = data.detailLayerCount();
  if (count == 0 || !fit(*t, res, res, tex->width(), tex->height())) return;
  const std::vector<eng::Color>& pixels = *pitData.alphamapPixels;
  std::vector<eng::DetailGrid> grids;
  grids.reserve(static_cast<std::size_t>(count));
  // The layers are read up front so that each cell's pixel is looked up once, not once per layer.
  for (int l = 0; l < count; ++l) grids.push_back(data.getDetailLayer(blc.x, blc.y, w, h, l));
  for (int i = 0; i < h; ++i) {
    for (int j = 0; j < w; ++j) {
      const long k = pixelIndex(i, j);
      if (k < 0 || static_cast<std::size_t>(k) >= pixels.size()) continue;
      // Even the faintest mask brightness clears the cell fully.
      if (!(brightness(pixels[k]) > 0)) continue;
      for (eng::DetailGrid& g : grids)
        if (!g.empty()) g.at(i, j) = 0;
    }
  }
  for (int l = 0; l < count; ++l)
    if (!grids[static_cast<std::size_t>(l)].empty()) data.setDetailLayer(blc.x, blc.y, l, grids[static_cast<std::size_t>(l)]);
}

void Tile::ApplyTrees() {
  if (treesOk) return;
  treesOk = true;
  if (!(ruptureRadiusSqr > 0)) return;
  eng::Terrain* t = liveTerrain();
  if (!t) return;
  eng::TerrainData& data = t->terrainData();
  const eng::Vec3& size = data.size();
  if (size.x <= 0 || size.y <= 0 || size.z <= 0) return;
  // Tree positions are fractions of the terrain size, so the centre is scaled likewise and the
  // radius is divided by the x size: a radius of 5 on a terrain 1000 wide gives a reach of 0.005.
  const eng::Vec3 centre = (origin - t->position()) / size;
  const float reach = pitData.ruptureRadius / size.x;
  const float reachSqr = reach * reach;
  const std::vector<eng::TreeInstance>& trees = data.treeInstances();
  std::vector<eng::TreeInstance> kept;
  kept.reserve(trees.size());
  for (const eng::TreeInstance& tree : trees) {
    const eng::Vec3 d = tree.position - centre;
    if (!(reachSqr >= glm::dot(d, d))) kept.push_back(tree);
  }
  if (kept.size() != trees.size()) data.setTreeInstances(std::move(kept));
}

void Tile::Batch() {
  ApplyHeights();
  ApplySplat();
  ApplyDetails();
  ApplyTrees();
}

// --- TilesBlock ----------------------------------------------------------------------------------------------

void TilesBlock::DigTiles(float delay) {
  if (tiles.empty()) return;
  if (delay > 0) timestamp = static_cast<double>(eng::Time::realtimeSinceStartup()) + delay;
  // Moves the tiles away, so the caller must not use this block afterwards.
  Cache::DigTiles(std::move(*this));
}

void TilesBlock::ApplyTrees() {
  for (Tile& tile : tiles) tile.ApplyTrees();
}

void TilesBlock::Batch() {
  for (Tile& tile : tiles) tile.Batch();
}

// --- Pit -----------------------------------------------------------------------------------------------------

Pit::Pit(std::shared_ptr<eng::Texture> heightPattern, std::shared_ptr<eng::Texture> mask, const eng::Color& zeroColor)
    : pattern(std::move(heightPattern)), alphamap(std::move(mask)) {
  if (pattern) {
    patternPixels = Cache::GetPixels(pattern);
    zeroDeltaHeightColor = brightness(zeroColor);
    // Starting both at mid grey makes 0.5 part of the range: a pattern running from 0.6 to 0.9
    // gives a height of 0.4, not 0.3, and one that is 0.5 throughout gives 0.
    float max = 0.5f, min = 0.5f;
    for (const eng::Color& c : *patternPixels) {
      const float l = brightness(c);
      if (l > max)
        max = l;
      else if (l < min)
        min = l;
    }
    patternHeight = max - min;
  }
  if (alphamap) alphamapPixels = Cache::GetPixels(alphamap);
}

std::optional<TilesBlock> Pit::GetTilesBlock(eng::Terrain* terrain, const eng::Vec3& origin, int boundSquare,
                                             float heightScale, bool invert, float angle, int layer,
                                             float ruptureRadius) const {
  if (!terrain) {
    eng::log::error("Set the terrain prior digging!");
    return std::nullopt;
  }
  if (!pattern) {
    eng::log::error("Set the pattern prior digging!");
    return std::nullopt;
  }
  if (!TerrainKit::WithinTerrain(*terrain, origin)) return std::nullopt;

  PitData pitData;
  pitData.patternHeight = patternHeight;
  pitData.zeroDeltaHeightColor = zeroDeltaHeightColor;
  pitData.heightScale = heightScale;
  pitData.pattern = pattern;
  pitData.alphamap = alphamap;
  pitData.patternPixels = patternPixels;
  pitData.alphamapPixels = alphamapPixels;
  pitData.invert = invert;
  pitData.layer = layer;
  pitData.ruptureRadius = ruptureRadius;

  const float half = static_cast<float>(boundSquare) * 0.5f;
  const float radians = angle * eng::math::kDeg2Rad;
  // The corners stay unturned; the angle acts only when pixels are looked up. A terrain under none
  // of the corners gets no tile.
  const eng::Vec3 corners[4] = {{origin.x - half, origin.y, origin.z + half},
                                {origin.x + half, origin.y, origin.z + half},
                                {origin.x + half, origin.y, origin.z - half},
                                {origin.x - half, origin.y, origin.z - half}};
  TilesBlock block;
  for (const eng::Vec3& corner : corners) {
    eng::Terrain* under = TerrainKit::FindRel(terrain, corner);
    if (!under) continue;
    // Several corners can lie on one terrain, and a second tile would stamp it twice.
    const bool known = std::any_of(block.tiles.begin(), block.tiles.end(),
                                   [under](const Tile& t) { return t.terrain.get() == under; });
    if (known) continue;
    Tile tile;
    tile.terrain = under;
    tile.origin = origin;
    tile.corner = corner;
    tile.terrainSizeY = under->terrainData().size().y;
    tile.sin = std::sin(radians);
    tile.cos = std::cos(radians);
    tile.ruptureRadiusSqr = ruptureRadius * ruptureRadius;
    tile.pitData = pitData;
    block.tiles.push_back(std::move(tile));
  }
  return block;
}

void Pit::Dig(eng::Terrain* terrain, const eng::Vec3& origin, int boundSquare, float heightScale, bool invert,
              float angle, int layer, float ruptureRadius) const {
  std::optional<TilesBlock> block =
      GetTilesBlock(terrain, origin, boundSquare, heightScale, invert, angle, layer, ruptureRadius);
  // A block can exist and still hold no tiles, when no corner has a terrain under it.
  if (block && !block->tiles.empty()) Cache::DigTiles(std::move(*block));
}

}  // namespace game::Quarrow
