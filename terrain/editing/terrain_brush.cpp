/*
 * Turns a moving brush into writes on a terrain's height or splat grid. Each frame, Apply cleans
 * the brush's numbers and passes them to the height or the paint path, which finds the cells under
 * the circle, computes new values from a copy, remembers the tiles not yet saved and only then
 * writes. The saved tiles are the state shared by all frames of a stroke. Finish pairs them with
 * the grid's present values to make an undo step; Cancel writes them back. Both leave the stroke
 * with no saved tiles.
 */
#include "terrain/editing/terrain_brush.hpp"

#include <algorithm>
#include <cmath>

#include "engine/terrain/terrain_data.hpp"
#include "terrain/constants.hpp"

namespace game {

namespace {
using Vellacraft::Constants;

// Below this a texel's weights count as none at all, and it becomes wholly the painted layer.
constexpr float kMinWeightSum = 0.000001f;

struct Window {
  int x0, y0, x1, y1;  // inclusive
  int width() const { return x1 - x0 + 1; }
  int height() const { return y1 - y0 + 1; }
};

// The cells within `radius` of `centre` (cell units) on an n-cell axis, or false when none is.
bool axisRange(float centre, float radius, int n, int& lo, int& hi) {
  // Written as a negation so that a NaN radius is refused too.
  if (!(radius > 0) || !std::isfinite(centre)) return false;
  // Centre 10.3 with radius 2 gives cells 9 to 12. A small brush between two cells reaches
  // neither: centre 10.5 with radius 0.3 gives lo 11 and hi 10, which counts as no cell.
  lo = std::max(0, static_cast<int>(std::ceil(centre - radius)));
  hi = std::min(n - 1, static_cast<int>(std::floor(centre + radius)));
  return lo <= hi;
}

// A strength that is not finite becomes 0, which Apply treats as nothing to do.
float clampStrength(float s) { return std::clamp(std::isfinite(s) ? s : 0.0f, 0.0f, Constants::MAX_BRUSH_STRENGTH); }
}  // namespace

float TerrainBrush::falloff(float t) {
  // The negated test sends NaN to 0 as well.
  if (!(t < 1)) return 0;
  if (t <= 0) return 1;
  // Halfway to the rim, t = 0.5 gives 0.75 squared, about 0.56.
  const float q = 1 - t * t;
  return q * q;
}

TerrainStroke::TerrainStroke(eng::TerrainData& data, TerrainBrushMode mode)
    : data_(data), mode_(mode), layers_(mode == TerrainBrushMode::Paint ? data.alphamapLayers() : 1) {}

int TerrainStroke::resolution() const {
  return heights() ? data_.heightmapResolution() : data_.alphamapResolution();
}

TerrainEditTile TerrainStroke::tileAt(int tx, int ty) const {
  const int res = resolution();
  TerrainEditTile t;
  t.x = tx * kTile;
  t.y = ty * kTile;
  // Tiles in the last column and row are cut to what the grid has left: at resolution 513, tile 8
  // starts at 512 and is one cell wide.
  t.width = std::min(kTile, res - t.x);
  t.height = std::min(kTile, res - t.y);
  return t;
}

void TerrainStroke::remember(int x0, int y0, int x1, int y1) {
  // Rounded up so that a partial last tile has its own column in the key: 513 cells make 9
  // columns, and tile (2, 1) gets key 11.
  const int tilesX = (resolution() + kTile - 1) / kTile;
  for (int ty = y0 / kTile; ty <= y1 / kTile; ++ty) {
    for (int tx = x0 / kTile; tx <= x1 / kTile; ++tx) {
      const int key = ty * tilesX + tx;
      // A tile already saved must not be read again, since by now it may hold this stroke's own
      // edits.
      if (saved_.count(key)) continue;
      TerrainEditTile t = tileAt(tx, ty);
      if (heights())
        t.before = data_.getHeights(t.x, t.y, t.width, t.height).values;
      else
        t.before = data_.getAlphamaps(t.x, t.y, t.width, t.height).values;
      saved_.emplace(key, std::move(t));
    }
  }
}

bool TerrainStroke::Apply(const TerrainBrush& brush, const eng::Vec3& local, float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return false;
  const float strength = clampStrength(brush.strength);
  if (strength <= 0) return false;
  TerrainBrush b = brush;
  b.strength = strength;
  b.size = std::clamp(std::isfinite(brush.size) ? brush.size : TerrainBrush::kMinSize, TerrainBrush::kMinSize,
                      TerrainBrush::kMaxSize);
  return heights() ? applyHeights(b, local, dt) : applyPaint(b, local, dt);
}

bool TerrainStroke::applyHeights(const TerrainBrush& brush, const eng::Vec3& local, float dt) {
  const int res = data_.heightmapResolution();
  const eng::Vec3 size = data_.size();
  if (res < 2 || size.x <= 0 || size.z <= 0) return false;
  // Height samples stand on both edges of the terrain, so `res` samples have res - 1 gaps between
  // them.
  const float spacingX = size.x / static_cast<float>(res - 1);
  const float spacingZ = size.z / static_cast<float>(res - 1);
  const float cx = local.x / spacingX, cz = local.z / spacingZ;
  // The radius is converted for each axis separately, which keeps the brush a circle in the world
  // when the terrain is not square.
  const float rx = brush.size / spacingX, rz = brush.size / spacingZ;
  Window w{};
  if (!axisRange(cx, rx, res, w.x0, w.x1) || !axisRange(cz, rz, res, w.y0, w.y1)) return false;

  // Smoothing reads one sample past the window on each side.
  const bool smooth = mode_ == TerrainBrushMode::Smooth;
  const int sx0 = smooth ? std::max(0, w.x0 - 1) : w.x0, sy0 = smooth ? std::max(0, w.y0 - 1) : w.y0;
  const int sx1 = smooth ? std::min(res - 1, w.x1 + 1) : w.x1, sy1 = smooth ? std::min(res - 1, w.y1 + 1) : w.y1;
  // Results go to a separate grid, so smoothing averages the heights from before this frame and
  // does not depend on the order cells are visited.
  const eng::HeightGrid source = data_.getHeights(sx0, sy0, sx1 - sx0 + 1, sy1 - sy0 + 1);
  if (source.empty()) return false;
  eng::HeightGrid out(w.height(), w.width());

  const float range = size.y > 0 ? size.y : 1.0f;
  // Heights are stored as a share of the terrain's height, so metres are divided by it: 2 metres
  // on a terrain 100 high is 0.02.
  const float raise = brush.strength * Constants::RAISE_LOWER_STROKE_MULTIPLIER *
                      TerrainBrush::kRaiseMetresPerSecond * dt / range;
  const float smoothRate = brush.strength * TerrainBrush::kSmoothRate * dt;
  const float flattenRate = brush.strength * TerrainBrush::kFlattenRate * dt;
  const float target = std::clamp(brush.flattenHeight, 0.0f, 1.0f);
  for (int z = w.y0; z <= w.y1; ++z) {
    const float dz = (static_cast<float>(z) - cz) / rz;
    for (int x = w.x0; x <= w.x1; ++x) {
      const float dx = (static_cast<float>(x) - cx) / rx;
      const float f = TerrainBrush::falloff(std::sqrt(dx * dx + dz * dz));
      float h = source.at(z - sy0, x - sx0);
      switch (mode_) {
        case TerrainBrushMode::Raise: h += raise * f; break;
        case TerrainBrushMode::Lower: h -= raise * f; break;
        // The share is capped at 1 so that a long frame lands on the target and does not overshoot
        // it.
        case TerrainBrushMode::Flatten: h += (target - h) * std::min(1.0f, flattenRate * f); break;
        case TerrainBrushMode::Smooth: {
          float sum = 0;
          int n = 0;
          // The 3 x 3 neighbourhood is cut at the grid's border, so a corner sample averages 4
          // values; dividing by the count keeps the border from sinking.
          for (int j = std::max(z - 1, sy0); j <= std::min(z + 1, sy1); ++j)
            for (int i = std::max(x - 1, sx0); i <= std::min(x + 1, sx1); ++i) {
              sum += source.at(j - sy0, i - sx0);
              ++n;
            }
          h += (sum / static_cast<float>(n) - h) * std::min(1.0f, smoothRate * f);
          break;
        }
        case TerrainBrushMode::Paint: break;
      }
      out.at(z - w.y0, x - w.x0) = std::clamp(h, 0.0f, 1.0f);
    }
  }
  // Must come before the write, because it reads the old values from the terrain data.
  remember(w.x0, w.y0, w.x1, w.y1);
  data_.setHeightsDelayLOD(w.x0, w.y0, out);
  return true;
}

bool TerrainStroke::applyPaint(const TerrainBrush& brush, const eng::Vec3& local, float dt) {
  const int res = data_.alphamapResolution();
  const int layers = data_.alphamapLayers();
  const eng::Vec3 size = data_.size();
  // The layer count was fixed when the stroke began. If it has changed since, the saved tiles
  // would no longer match the grid, so nothing is painted.
  if (layers != layers_ || brush.layer < 0 || brush.layer >= layers || size.x <= 0 || size.z <= 0) return false;
  // Texel (c, r) covers c..c+1 of res along x: its centre stands at (c + 0.5) / res of the size.
  const float texelX = size.x / static_cast<float>(res), texelZ = size.z / static_cast<float>(res);
  // The half texel moves from edges to centres: with texels 2 units wide, x = 5 is 2.5 texels in,
  // the centre of texel 2, and gives cx = 2.
  const float cx = local.x / texelX - 0.5f, cz = local.z / texelZ - 0.5f;
  const float rx = brush.size / texelX, rz = brush.size / texelZ;
  Window w{};
  if (!axisRange(cx, rx, res, w.x0, w.x1) || !axisRange(cz, rz, res, w.y0, w.y1)) return false;
  eng::SplatGrid splat = data_.getAlphamaps(w.x0, w.y0, w.width(), w.height());
  if (splat.empty()) return false;
  const float rate = brush.strength * Constants::PAINT_STROKE_MULTIPLIER * TerrainBrush::kPaintRatePerMultiplier * dt;
  for (int z = w.y0; z <= w.y1; ++z) {
    const float dz = (static_cast<float>(z) - cz) / rz;
    for (int x = w.x0; x <= w.x1; ++x) {
      const float dx = (static_cast<float>(x) - cx) / rx;
      const float a = std::min(1.0f, rate * TerrainBrush::falloff(std::sqrt(dx * dx + dz * dz)));
      if (a <= 0) continue;
      float* texel = &splat.at(z - w.y0, x - w.x0, 0);
      float sum = 0;
      for (int l = 0; l < layers; ++l) {
        const float v = std::max(texel[l], 0.0f);
        // The painted layer moves towards 1 by share `a` and the others shrink by it, so a sum of
        // 1 stays 1: weights 0.6 and 0.4, painting the second with a = 0.5, become 0.3 and 0.7.
        // The division below corrects texels whose sum was not 1.
        texel[l] = l == brush.layer ? v + a * (1 - v) : v * (1 - a);
        sum += texel[l];
      }
      if (sum > kMinWeightSum) {
        const float inv = 1 / sum;
        for (int l = 0; l < layers; ++l) texel[l] *= inv;
      } else {
        for (int l = 0; l < layers; ++l) texel[l] = l == brush.layer ? 1.0f : 0.0f;
      }
    }
  }
  remember(w.x0, w.y0, w.x1, w.y1);
  data_.setAlphamaps(w.x0, w.y0, splat);
  return true;
}

TerrainEditStep TerrainStroke::Finish() {
  TerrainEditStep step;
  step.grid = heights() ? TerrainEditStep::Grid::Heights : TerrainEditStep::Grid::Alphamaps;
  step.layers = layers_;
  step.tiles.reserve(saved_.size());
  for (auto& [key, t] : saved_) {
    // The grid still holds the stroke's result here, so the after values are simply read back from
    // it.
    t.after = heights() ? data_.getHeights(t.x, t.y, t.width, t.height).values
                        : data_.getAlphamaps(t.x, t.y, t.width, t.height).values;
    step.tiles.push_back(std::move(t));
  }
  saved_.clear();
  if (heights()) data_.syncHeightmap();
  return step;
}

void TerrainStroke::Cancel() {
  TerrainEditStep step;
  step.grid = heights() ? TerrainEditStep::Grid::Heights : TerrainEditStep::Grid::Alphamaps;
  step.layers = layers_;
  // Only the before values are filled, which is enough because just that side is written back.
  for (auto& [key, t] : saved_) step.tiles.push_back(std::move(t));
  saved_.clear();
  writeTerrainEditStep(step, false, data_);
}

}  // namespace game
