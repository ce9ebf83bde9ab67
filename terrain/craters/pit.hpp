#pragma once
// Pit: one stamp shape (a height pattern, a paint mask and the pattern's zero colour) and the stamps made
// from it. A stamp is cut into one Tile per terrain it touches; the tiles of one stamp travel together as a
// TilesBlock to the Cache, which applies them one per frame.
//
// A tile keeps its terrain by weak handle: when the terrain has gone (an import replaced it) the tile is
// dropped when its turn comes. Each of a tile's four steps runs at most once, so trees removed at contact are
// not looked at again when the rest of the tile is applied.
#include <memory>
#include <optional>
#include <vector>

#include "engine/math/math.hpp"
#include "engine/runtime/ref.hpp"
#include "terrain/craters/terrain_kit.hpp"

namespace eng {
class Terrain;
class Texture;
}  // namespace eng

namespace game::Quarrow {

using Pixels = std::shared_ptr<const std::vector<eng::Color>>;

// Brightness of a colour as every step of a stamp reads it.
inline float brightness(const eng::Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

struct PitData {
  float patternHeight = 0;
  float zeroDeltaHeightColor = 0;
  float heightScale = 0;
  std::shared_ptr<eng::Texture> pattern;
  std::shared_ptr<eng::Texture> alphamap;
  Pixels patternPixels;
  Pixels alphamapPixels;
  bool invert = false;
  int layer = 0;
  float ruptureRadius = 0;
};

class Tile {
 public:
  eng::Ref<eng::Terrain> terrain;
  eng::Vec3 origin{0, 0, 0};  // stamp centre, world
  eng::Vec3 corner{0, 0, 0};  // the square's corner through which this terrain was found
  float terrainSizeY = 0;
  float sin = 0, cos = 1;
  float ruptureRadiusSqr = 0;
  PitData pitData;

  // Working values of the grid being stamped, refitted by each step.
  GridPos blc{0, 0};  // lower-left sample of the clipped rectangle
  int w = 0, h = 0;   // clipped rectangle, samples
  int dx = 0, dy = 0; // samples clipped away on the low side
  float w2 = 0, h2 = 0;  // half the unclipped size, samples
  int pw = 0, ph = 0;    // texture size, pixels
  float px = 0, py = 0;  // pixels per sample

  bool heightsOk = false;
  bool splatOk = false;
  bool detailsOk = false;
  bool treesOk = false;

  void ApplyHeights();
  void ApplySplat();
  void ApplyDetails();
  void ApplyTrees();
  void Batch();

  // The live terrain, or null when it has gone.
  eng::Terrain* liveTerrain() const;

 private:
  // Fits the stamp to a grid of `resolution` samples whose positions are looked up on `lookupResolution`
  // cells, for a texture of pw x ph pixels. False when no sample of the grid is covered.
  bool fit(eng::Terrain& t, int resolution, int lookupResolution, int textureWidth, int textureHeight);
  // The pixel under sample (row i, column j) of the fitted rectangle, or -1 when it falls outside.
  long pixelIndex(int i, int j) const;
};

class TilesBlock {
 public:
  std::vector<Tile> tiles;  // in the order the square's corners were tested
  double timestamp = 0;     // real time before which the block is not applied; 0: at once

  // Hands the block to the cache, `delay` real seconds from now when delay > 0. Nothing for an empty block.
  void DigTiles(float delay);
  void ApplyTrees();
  void Batch();
};

class Pit {
 public:
  std::shared_ptr<eng::Texture> pattern;
  std::shared_ptr<eng::Texture> alphamap;
  Pixels patternPixels;
  Pixels alphamapPixels;
  float zeroDeltaHeightColor = 0;
  float patternHeight = 0;  // the pattern's brightness range

  Pit() = default;
  // Either texture may be null. Pixels come through the cache, so each texture is read once per run.
  Pit(std::shared_ptr<eng::Texture> heightPattern, std::shared_ptr<eng::Texture> mask, const eng::Color& zeroColor);

  // The parts of one stamp centred at `origin`, or nothing (with a logged line when the terrain or the
  // pattern is missing; silently when the centre lies off the terrain). `angle` is in degrees.
  std::optional<TilesBlock> GetTilesBlock(eng::Terrain* terrain, const eng::Vec3& origin, int boundSquare,
                                          float heightScale, bool invert, float angle, int layer,
                                          float ruptureRadius) const;
  // GetTilesBlock, handed to the cache at once.
  void Dig(eng::Terrain* terrain, const eng::Vec3& origin, int boundSquare, float heightScale, bool invert,
           float angle, int layer, float ruptureRadius) const;
};

}  // namespace game::Quarrow
