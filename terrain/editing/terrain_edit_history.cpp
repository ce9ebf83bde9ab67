/*
 * Keeps finished terrain strokes in one queue and writes either side of a step back into the grid.
 * The count of applied steps splits the queue: undo writes the step just below the split and moves
 * it down, redo writes the step at the split and moves it up. Recording cuts off everything above
 * the split, then drops steps from the front until the depth and memory limits hold. The running
 * byte total has to change with every step added or removed.
 */
#include "terrain/editing/terrain_edit_history.hpp"

#include <algorithm>
#include <string>

#include "engine/base/log.hpp"

namespace game {

std::size_t TerrainEditStep::bytes() const {
  std::size_t n = sizeof(TerrainEditStep);
  for (const TerrainEditTile& t : tiles) n += sizeof(TerrainEditTile) + (t.before.size() + t.after.size()) * sizeof(float);
  return n;
}

eng::GridRect TerrainEditStep::bounds() const {
  eng::GridRect r;
  for (const TerrainEditTile& t : tiles) r = r.united({t.x, t.y, t.width, t.height});
  return r;
}

void writeTerrainEditStep(const TerrainEditStep& step, bool after, eng::TerrainData& data) {
  if (step.grid == TerrainEditStep::Grid::Heights) {
    for (const TerrainEditTile& t : step.tiles) {
      eng::HeightGrid g(t.height, t.width);
      g.values = after ? t.after : t.before;
      data.setHeightsDelayLOD(t.x, t.y, g);
    }
    // The height writes postpone their drawing refresh, so one call after the last tile covers
    // them all.
    data.syncHeightmap();
    return;
  }
  for (const TerrainEditTile& t : step.tiles) {
    eng::SplatGrid g(t.height, t.width, step.layers);
    g.values = after ? t.after : t.before;
    data.setAlphamaps(t.x, t.y, g);
  }
}

TerrainEditHistory::TerrainEditHistory(int maxSteps, std::size_t maxBytes)
    : maxSteps_(std::max(maxSteps, 1)), maxBytes_(maxBytes) {}

void TerrainEditHistory::Record(TerrainEditStep step) {
  if (step.empty()) return;
  // Undone steps go first: their values were taken on ground that the new stroke has since
  // changed.
  while (steps_.size() > done_) {
    bytes_ -= steps_.back().bytes();
    steps_.pop_back();
  }
  // Counted before the move, which would leave the step without its tiles.
  bytes_ += step.bytes();
  steps_.push_back(std::move(step));
  done_ = steps_.size();
  while (steps_.size() > static_cast<std::size_t>(maxSteps_)) dropOldest();
  if (bytes_ > maxBytes_ && steps_.size() > 1) {
    if (!cappedLogged_) {
      cappedLogged_ = true;
      eng::log::warn("TerrainEditHistory: undo memory past " + std::to_string(maxBytes_ >> 20) +
                     " MB, the oldest terrain edits can no longer be undone");
    }
    // The newest step always stays, however large: the stroke just made can be taken back.
    while (bytes_ > maxBytes_ && steps_.size() > 1) dropOldest();
  }
}

void TerrainEditHistory::dropOldest() {
  bytes_ -= steps_.front().bytes();
  steps_.pop_front();
  // Removing the front shifts every index down by one, so the split has to follow to stay on the
  // same step.
  if (done_ > 0) --done_;
}

bool TerrainEditHistory::fits(const TerrainEditStep& step, const eng::TerrainData& data) const {
  const bool heights = step.grid == TerrainEditStep::Grid::Heights;
  const int res = heights ? data.heightmapResolution() : data.alphamapResolution();
  if (!heights && step.layers != data.alphamapLayers()) return false;
  const eng::GridRect b = step.bounds();
  // Checking the rectangle around all tiles is enough, as it lies inside the grid only when each
  // tile does.
  return b.x >= 0 && b.y >= 0 && b.x + b.width <= res && b.y + b.height <= res;
}

const TerrainEditStep* TerrainEditHistory::Undo(eng::TerrainData& data) {
  if (!CanUndo()) return nullptr;
  // With done_ = 3 this takes steps_[2] and leaves done_ = 2, so a following Redo reads the same
  // steps_[2].
  const TerrainEditStep& step = steps_[done_ - 1];
  if (!fits(step, data)) {
    eng::log::warn("TerrainEditHistory: the terrain changed its size, terrain edit history cleared");
    Clear();
    return nullptr;
  }
  writeTerrainEditStep(step, false, data);
  --done_;
  // The pointer is into the queue itself, so it must be used before the next Record or Clear.
  return &step;
}

const TerrainEditStep* TerrainEditHistory::Redo(eng::TerrainData& data) {
  if (!CanRedo()) return nullptr;
  const TerrainEditStep& step = steps_[done_];
  if (!fits(step, data)) {
    eng::log::warn("TerrainEditHistory: the terrain changed its size, terrain edit history cleared");
    Clear();
    return nullptr;
  }
  writeTerrainEditStep(step, true, data);
  ++done_;
  return &step;
}

void TerrainEditHistory::Clear() {
  steps_.clear();
  done_ = 0;
  // cappedLogged_ is kept, so the memory warning is not repeated after a clear.
  bytes_ = 0;
}

}  // namespace game
