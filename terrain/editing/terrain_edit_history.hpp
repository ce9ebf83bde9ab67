#pragma once
// TerrainEditHistory: undo and redo of terrain-editing strokes, one step per stroke.
//
// A step keeps, for every tile of the grid that the stroke wrote into, the tile's values before and after
// the stroke: heights, or splat weights with all their layers. Nothing else is copied, so a run of small
// strokes costs memory in proportion to the ground they touched, never a copy of the whole terrain. The
// history is as deep as the editor's undo depth and its memory is capped; past either, the oldest steps go
// first (the memory cap says so once in the log).
#include <cstddef>
#include <deque>
#include <vector>

#include "engine/terrain/terrain_data.hpp"
#include "terrain/constants.hpp"

namespace game {

// One tile of a step: a window of the grid, values row by row (and layer by layer within a texel).
struct TerrainEditTile {
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<float> before, after;
};

struct TerrainEditStep {
  enum class Grid { Heights, Alphamaps };
  Grid grid = Grid::Heights;
  int layers = 1;  // values per cell: 1 for heights, the splat layer count for weights
  std::vector<TerrainEditTile> tiles;

  bool empty() const { return tiles.empty(); }
  std::size_t bytes() const;
  // The rectangle that holds every tile.
  eng::GridRect bounds() const;
};

class TerrainEditHistory {
 public:
  // Memory for all steps together; a stroke over a whole default terrain's splat map takes 8 MB.
  static constexpr std::size_t kMaxHistoryBytes = std::size_t{64} << 20;

  explicit TerrainEditHistory(int maxSteps = Vellacraft::Constants::MAX_UNDO_STEPS,
                              std::size_t maxBytes = kMaxHistoryBytes);

  // Appends a finished stroke; the steps that were undone are dropped first. An empty step is ignored.
  void Record(TerrainEditStep step);
  bool CanUndo() const { return done_ > 0; }
  bool CanRedo() const { return done_ < steps_.size(); }
  // Writes the last done step's "before" windows back (the next undone step's "after" windows) and gives
  // that step, or null when there is none. A step whose windows no longer fit the grid (the terrain was
  // reshaped behind the history's back) empties the history instead.
  const TerrainEditStep* Undo(eng::TerrainData& data);
  const TerrainEditStep* Redo(eng::TerrainData& data);
  void Clear();

  std::size_t stepCount() const { return steps_.size(); }
  std::size_t undoCount() const { return done_; }
  std::size_t bytes() const { return bytes_; }

 private:
  void dropOldest();
  bool fits(const TerrainEditStep& step, const eng::TerrainData& data) const;

  int maxSteps_;
  std::size_t maxBytes_;
  std::deque<TerrainEditStep> steps_;
  std::size_t done_ = 0;  // steps_[0 .. done_) are applied
  std::size_t bytes_ = 0;
  bool cappedLogged_ = false;
};

// Writes one side of a step into the data: heights with the drawing refreshed once at the end, weights as
// they are.
void writeTerrainEditStep(const TerrainEditStep& step, bool after, eng::TerrainData& data);

}  // namespace game
