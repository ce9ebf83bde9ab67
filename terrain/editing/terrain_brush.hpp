#pragma once
// Terrain brushes and the stroke that applies them.
//
// A brush raises, lowers, smooths, flattens to a picked height or paints one splat layer inside a circle
// of `size` world units around its centre, at a rate scaled by its strength and by the frame time, with a
// smooth falloff from the centre to the rim. A stroke is one press of the pointer: every frame it edits
// the window of the grid under the brush (heights with the drawing refresh postponed; the collider
// follows each write at once), and it keeps each grid tile as it was before its first write, so that
// finishing the stroke gives the undo step of exactly the tiles it touched, and cancelling it puts them
// back.
#include <map>

#include "engine/math/math.hpp"
#include "terrain/editing/terrain_edit_history.hpp"

namespace eng {
class TerrainData;
}

namespace game {

enum class TerrainBrushMode { Raise = 0, Lower = 1, Smooth = 2, Flatten = 3, Paint = 4 };
inline constexpr int kTerrainBrushModes = 5;

struct TerrainBrush {
  static constexpr float kMinSize = 0.5f;
  static constexpr float kMaxSize = 250.0f;
  // At full strength: raising and lowering move the ground this many metres a second at the centre...
  static constexpr float kRaiseMetresPerSecond = 10.0f;
  // ...smoothing and flattening close this share of the gap a second (capped at all of it)...
  static constexpr float kSmoothRate = 10.0f;
  static constexpr float kFlattenRate = 6.0f;
  // ...and painting moves the weights this share of the way to the layer a second, per unit of the
  // editor's paint multiplier.
  static constexpr float kPaintRatePerMultiplier = 0.05f;

  TerrainBrushMode mode = TerrainBrushMode::Raise;
  float size = 10;        // radius, world units
  float strength = 0.5f;  // 0 .. Constants::MAX_BRUSH_STRENGTH
  int layer = 0;          // the splat layer painted
  float flattenHeight = 0.5f;  // normalised height flattening levels to

  // 1 at the centre, 0 at the rim and beyond, with a zero slope at both ends; t = distance / radius.
  static float falloff(float t);
};

class TerrainStroke {
 public:
  // Tiles of this many cells a side are what a stroke remembers and what an undo step holds.
  static constexpr int kTile = 64;

  TerrainStroke(eng::TerrainData& data, TerrainBrushMode mode);

  TerrainBrushMode mode() const { return mode_; }
  // One frame of the brush centred at `local` (relative to the terrain origin, world units; y unused) for
  // `dt` seconds. A brush that does not reach the grid, or paints a layer the terrain lacks, writes
  // nothing. Gives whether anything was written.
  bool Apply(const TerrainBrush& brush, const eng::Vec3& local, float dt);
  bool touched() const { return !saved_.empty(); }
  // Ends the stroke: the postponed drawing refresh of the heights, and the undo step (empty when nothing
  // was written).
  TerrainEditStep Finish();
  // Puts every touched tile back as it was before the stroke.
  void Cancel();

 private:
  bool heights() const { return mode_ != TerrainBrushMode::Paint; }
  int resolution() const;
  // Remembers the tiles over the window (x0..x1, y0..y1 inclusive) that were not written before.
  void remember(int x0, int y0, int x1, int y1);
  TerrainEditTile tileAt(int tx, int ty) const;
  bool applyHeights(const TerrainBrush& brush, const eng::Vec3& local, float dt);
  bool applyPaint(const TerrainBrush& brush, const eng::Vec3& local, float dt);

  eng::TerrainData& data_;
  TerrainBrushMode mode_;
  int layers_ = 1;
  std::map<int, TerrainEditTile> saved_;  // by tile index, row-major; `before` only
};

}  // namespace game
