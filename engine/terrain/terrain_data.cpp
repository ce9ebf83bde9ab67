/*
 * Holds a terrain's grids, layers, details and trees in one State and changes them through windows
 * that are checked on read and clipped on write. A height write is clipped and clamped into the
 * grid, then moves the version counters, then calls the listeners, so a listener reads ground that
 * is already new. Setting the resolution, changing the size and assigning end in reshaped(), which
 * drops postponed drawing and reports every sample. Splat, detail, tree and hole writes tell no
 * listener. Layers must be set before alphamap windows with their count, and prototypes before the
 * trees that name them.
 */
#include "engine/terrain/terrain_data.hpp"

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/base/log.hpp"

namespace eng {
namespace {

std::string rectText(int x, int y, int w, int h) {
  return "(x " + std::to_string(x) + ", y " + std::to_string(y) + ", " + std::to_string(w) + " x " +
         std::to_string(h) + ")";
}

// Reads must name cells that exist; a zero-sized window inside the grid is simply empty.
bool readable(const char* what, int x, int y, int w, int h, int rows, int columns) {
  // The sums are taken in 64 bits because x + w could overflow an int and pass the test. On 513
  // columns, x = 510 with w = 4 ends at 514 and is refused, while x = 513 with w = 0 is accepted.
  const bool ok = x >= 0 && y >= 0 && w >= 0 && h >= 0 && std::int64_t{x} + w <= columns &&
                  std::int64_t{y} + h <= rows;
  if (!ok) {
    log::error(std::string("TerrainData: ") + what + " window " + rectText(x, y, w, h) + " is outside the " +
               std::to_string(columns) + " x " + std::to_string(rows) + " grid");
  }
  return ok;
}

// The part of a window at (x, y) that lies on a rows x columns grid.
GridRect clip(int x, int y, int w, int h, int rows, int columns) {
  const std::int64_t x0 = std::max<std::int64_t>(x, 0), y0 = std::max<std::int64_t>(y, 0);
  // With x = -2, w = 5 and 513 columns, x0 is 0 and x1 is 3, so three columns remain. Both edges
  // are worked out in 64 bits and fit an int again once they are cut to the grid.
  const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{x} + w, columns);
  const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{y} + h, rows);
  // A window wholly outside, or one of no size, becomes the empty rectangle, which the height
  // writers take as nothing changed.
  if (x1 <= x0 || y1 <= y0) return {};
  return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

template <class T>
Grid2<T> readWindow(const char* what, const Grid2<T>& src, int x, int y, int w, int h) {
  if (!readable(what, x, y, w, h, src.rows, src.columns)) return {};
  Grid2<T> out(h, w);
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) out.at(r, c) = src.at(y + r, x + c);
  }
  return out;
}

// Copies the part of g that lands on dst, passing each value through fix, and returns the
// rectangle really written. Source indices are relative to the unclipped corner: with x = -2,
// destination column 0 takes source column 2.
template <class T, class Fix>
GridRect writeWindow(Grid2<T>& dst, int x, int y, const Grid2<T>& g, Fix fix) {
  const GridRect r = clip(x, y, g.columns, g.rows, dst.rows, dst.columns);
  for (int row = r.y; row < r.y + r.height; ++row) {
    for (int col = r.x; col < r.x + r.width; ++col) dst.at(row, col) = fix(g.at(row - y, col - x));
  }
  return r;
}

// Not-a-number needs its own test: its comparisons are all false, so std::clamp would hand it back
// unchanged.
float clampHeight(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Splits normalised u over n samples into a cell index (0..n-2) and the fraction within it.
void cellOf(float u, int n, int& cell, float& t) {
  u = std::isnan(u) ? 0.0f : std::clamp(u, 0.0f, 1.0f);
  const float f = u * static_cast<float>(n - 1);
  // The cap keeps cell + 1 a valid sample at the far edge. With n = 513 and u = 1, f is 512, the
  // cell is 511 rather than 512, and t becomes 1. It needs n of at least 2, which
  // kMinHeightmapResolution guarantees.
  cell = std::min(static_cast<int>(std::floor(f)), n - 2);
  t = f - static_cast<float>(cell);
}

// Every texel starts with its full weight on layer 0, so its weights sum to 1. With no layers
// there is no layer 0 to write, and the grid keeps only its resolution.
SplatGrid freshAlphamaps(int resolution, int layers) {
  SplatGrid g(resolution, resolution, layers, 0.0f);
  if (layers > 0) {
    for (int r = 0; r < resolution; ++r) {
      for (int c = 0; c < resolution; ++c) g.at(r, c, 0) = 1.0f;
    }
  }
  return g;
}

}  // namespace

// The smallest rectangle around both, which may take in cells that neither holds: {0, 0, 4, 4} and
// {10, 0, 2, 2} give {0, 0, 12, 4}. An empty side is ignored, or its zero corner would stretch the
// result to the origin.
GridRect GridRect::united(const GridRect& o) const {
  if (empty()) return o;
  if (o.empty()) return *this;
  const int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
  const int x1 = std::max(x + width, o.x + o.width), y1 = std::max(y + height, o.y + o.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

TerrainData::TerrainData() {
  s_.heights = HeightGrid(s_.resolution, s_.resolution, 0.0f);
  s_.holes = HoleGrid(s_.resolution - 1, s_.resolution - 1, true);
  s_.alphamaps = freshAlphamaps(s_.alphamapResolution, 0);
}

// Written out so that listeners, their id counter and the access recorder start afresh in the
// copy. Pending drawing is carried over, so a copy taken after a delayed write still has a LodSync
// to give.
TerrainData::TerrainData(const TerrainData& other)
    : s_(other.s_),
      heightsVersion_(other.heightsVersion_),
      lodVersion_(other.lodVersion_),
      lodPending_(other.lodPending_),
      pendingLod_(other.pendingLod_) {}

TerrainData& TerrainData::operator=(const TerrainData& other) {
  // Assigning to itself moves no version and tells no listener.
  if (this == &other) return *this;
  s_ = other.s_;
  // Observers compare versions, so both must move past anything either side has shown them.
  heightsVersion_ = std::max(heightsVersion_, other.heightsVersion_);
  lodVersion_ = std::max(lodVersion_, other.lodVersion_);
  // Adds one to each maximum: versions 7 and 12 become 13. It also clears this object's pending
  // rectangle, and the other's is not taken over.
  reshaped();
  return *this;
}

// --- Heightmap ---------------------------------------------------------------------------------------------

void TerrainData::setHeightmapResolution(int resolution) {
  // There is no early return for an unchanged resolution, so setting the current value still
  // flattens the ground and fills the holes. The size stays, so the spacing between samples
  // changes with the resolution.
  s_.resolution = std::clamp(resolution, kMinHeightmapResolution, kMaxHeightmapResolution);
  s_.heights = HeightGrid(s_.resolution, s_.resolution, 0.0f);
  s_.holes = HoleGrid(s_.resolution - 1, s_.resolution - 1, true);
  reshaped();
}

void TerrainData::setSize(const Vec3& size) {
  const Vec3 s = glm::max(size, Vec3(0.0f));
  // An unchanged size is not reported, which spares listeners a full rebuild. Stored heights are
  // normalised and need no rewrite when the size does change.
  if (s == s_.size) return;
  s_.size = s;
  reshaped();
}

float TerrainData::height(int x, int z) const {
  const int n = s_.resolution - 1;
  return s_.heights.at(std::clamp(z, 0, n), std::clamp(x, 0, n));
}

HeightGrid TerrainData::getHeights(int x, int y, int width, int height) const {
  // Recorded before the window is checked, so a refused read shows up in the recorder too.
  record(TerrainWindowAccess::Grid::Heights, false, x, y, width, height);
  return readWindow("height", s_.heights, x, y, width, height);
}

// Only stores the samples. The caller has to move the versions and notify, because the two kinds
// of write differ there.
GridRect TerrainData::writeHeights(int x, int y, const HeightGrid& grid) {
  return writeWindow(s_.heights, x, y, grid, clampHeight);
}

void TerrainData::setHeights(int x, int y, const HeightGrid& grid) {
  record(TerrainWindowAccess::Grid::Heights, true, x, y, grid.columns, grid.rows);
  const GridRect r = writeHeights(x, y, grid);
  // A write that misses the grid changes no version and leaves any postponed rectangle pending.
  if (r.empty()) return;
  ++heightsVersion_;
  ++lodVersion_;
  notify({HeightChange::Kind::Heights, r, false});
  // Whatever was postponed is drawn along with this write.
  if (lodPending_) {
    // The rectangle is copied and the pending state cleared before notifying, so a listener that
    // calls syncHeightmap() finds nothing left to report twice. lodVersion_ has already moved for
    // this write and is not moved again.
    const GridRect pending = pendingLod_;
    lodPending_ = false;
    pendingLod_ = {};
    notify({HeightChange::Kind::LodSync, pending, false});
  }
}

void TerrainData::setHeightsDelayLOD(int x, int y, const HeightGrid& grid) {
  record(TerrainWindowAccess::Grid::Heights, true, x, y, grid.columns, grid.rows);
  const GridRect r = writeHeights(x, y, grid);
  if (r.empty()) return;
  // lodVersion_ stays where it is, so whoever compares it sees nothing new to draw until
  // syncHeightmap() or the next setHeights() that touches the grid.
  ++heightsVersion_;
  pendingLod_ = lodPending_ ? pendingLod_.united(r) : r;
  lodPending_ = true;
  notify({HeightChange::Kind::Heights, r, true});
}

void TerrainData::syncHeightmap() {
  // Without postponed writes this does nothing, so calling it repeatedly causes no redraw.
  if (!lodPending_) return;
  ++lodVersion_;
  const GridRect pending = pendingLod_;
  lodPending_ = false;
  pendingLod_ = {};
  notify({HeightChange::Kind::LodSync, pending, false});
}

int TerrainData::addHeightListener(HeightListener listener) {
  // Ids start at 1 and are not reused after a removal, so 0 can stand for no listener.
  const int id = nextListenerId_++;
  listeners_.push_back({id, std::move(listener)});
  return id;
}

void TerrainData::removeHeightListener(int id) {
  // An unknown id is ignored.
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void TerrainData::notify(const HeightChange& change) {
  // A copy, so that a listener may add or remove listeners while being told.
  const std::vector<Listener> now = listeners_;
  // The copy settles who is told: a listener added during the round first hears the next change,
  // and one removed during it is still called if its turn has not come. What a listener captures
  // must therefore outlive the round.
  for (const Listener& l : now) {
    // Calling an empty std::function would throw, so such entries are passed over.
    if (l.fn) l.fn(change);
  }
}

// Callers must have their new grids and size in place first, since listeners read them from inside
// notify(). The pending rectangle is dropped because it may not fit the new grid and Reshaped
// covers all samples anyway.
void TerrainData::reshaped() {
  ++heightsVersion_;
  ++lodVersion_;
  lodPending_ = false;
  pendingLod_ = {};
  notify({HeightChange::Kind::Reshaped, allSamples(), false});
}

Vec3 TerrainData::samplePosition(int x, int z) const {
  const int n = s_.resolution - 1;
  x = std::clamp(x, 0, n);
  z = std::clamp(z, 0, n);
  // With 513 samples over a width of 500, sample 256 stands at 256 / 512 * 500 = 250. The divisor
  // is at least 1 because the resolution is at least 2.
  return {static_cast<float>(x) / static_cast<float>(n) * s_.size.x, s_.heights.at(z, x) * s_.size.y,
          static_cast<float>(z) / static_cast<float>(n) * s_.size.z};
}

float TerrainData::interpolatedHeight(float u, float v) const {
  int cx = 0, cz = 0;
  float tx = 0, tz = 0;
  cellOf(u, s_.resolution, cx, tx);
  cellOf(v, s_.resolution, cz, tz);
  const HeightGrid& h = s_.heights;
  // Blends along x on the two rows of the cell, then along z between them. Rows 0.2, 0.4 and 0.6,
  // 0.8 at the cell's middle give 0.3 and 0.7, so 0.5, which is 50 units at a height range of 100.
  const float near = lerp(h.at(cz, cx), h.at(cz, cx + 1), tx);
  const float far = lerp(h.at(cz + 1, cx), h.at(cz + 1, cx + 1), tx);
  return lerp(near, far, tz) * s_.size.y;
}

// Does not clamp x and z; callers pass indices inside the grid.
Vec3 TerrainData::sampleNormal(int x, int z) const {
  const int n = s_.resolution - 1;
  const float spacingX = s_.size.x / static_cast<float>(n), spacingZ = s_.size.z / static_cast<float>(n);
  // At a border the missing neighbour is replaced by the sample itself, so the difference is
  // one-sided and the run is one spacing instead of two.
  const int x0 = std::max(x - 1, 0), x1 = std::min(x + 1, n);
  const int z0 = std::max(z - 1, 0), z1 = std::min(z + 1, n);
  const float runX = static_cast<float>(x1 - x0) * spacingX, runZ = static_cast<float>(z1 - z0) * spacingZ;
  // A terrain of zero width has no run to divide by and counts as level. Otherwise a rise of 1
  // unit over a run of 2 gives slope 0.5 and an x part of -0.5 before normalising.
  const float slopeX = runX > 0 ? (s_.heights.at(z, x1) - s_.heights.at(z, x0)) * s_.size.y / runX : 0.0f;
  const float slopeZ = runZ > 0 ? (s_.heights.at(z1, x) - s_.heights.at(z0, x)) * s_.size.y / runZ : 0.0f;
  return glm::normalize(Vec3(-slopeX, 1.0f, -slopeZ));
}

Vec3 TerrainData::interpolatedNormal(float u, float v) const {
  int cx = 0, cz = 0;
  float tx = 0, tz = 0;
  cellOf(u, s_.resolution, cx, tx);
  cellOf(v, s_.resolution, cz, tz);
  const Vec3 near = glm::mix(sampleNormal(cx, cz), sampleNormal(cx + 1, cz), tx);
  const Vec3 far = glm::mix(sampleNormal(cx, cz + 1), sampleNormal(cx + 1, cz + 1), tx);
  // A blend of unit vectors is shorter than 1 unless they agree, hence the second normalising. All
  // four point upward, so they cannot cancel out.
  return glm::normalize(glm::mix(near, far, tz));
}

Mesh TerrainData::toMesh(int step, bool cutHoles) const {
  step = std::max(step, 1);
  const int n = s_.resolution - 1;
  std::vector<int> at;  // sample indices kept along each axis
  // With 11 samples and step 4 this keeps 0, 4 and 8, and the push below adds 10, so the last
  // strip is narrower but the mesh still reaches the edge. A step beyond the grid leaves a single
  // quad.
  for (int i = 0; i < n; i += step) at.push_back(i);
  at.push_back(n);
  const int count = static_cast<int>(at.size());

  std::vector<Vec3> positions, normals;
  std::vector<Vec2> uvs;
  positions.reserve(static_cast<std::size_t>(count) * count);
  normals.reserve(positions.capacity());
  uvs.reserve(positions.capacity());
  for (int z : at) {
    for (int x : at) {
      positions.push_back(samplePosition(x, z));
      normals.push_back(sampleNormal(x, z));
      uvs.emplace_back(static_cast<float>(x) / static_cast<float>(n), static_cast<float>(z) / static_cast<float>(n));
    }
  }

  std::vector<std::uint32_t> indices;
  // Six indices per quad, which is an upper bound when holes are cut. Vertices are all kept even
  // then, so the index arithmetic below holds.
  indices.reserve(static_cast<std::size_t>(count - 1) * (count - 1) * 6);
  for (int j = 0; j + 1 < count; ++j) {
    for (int i = 0; i + 1 < count; ++i) {
      if (cutHoles) {
        bool hole = false;
        // Looks at every hole cell the quad covers: at step 4 that is up to 16 cells, and one hole
        // drops the whole quad.
        for (int z = at[j]; z < at[j + 1] && !hole; ++z) {
          for (int x = at[i]; x < at[i + 1] && !hole; ++x) hole = !s_.holes.at(z, x);
        }
        if (hole) continue;
      }
      // Vertices were pushed row by row, so the next row is count further on. With count = 4, j =
      // 1 and i = 2, a is 6, right 7, up 10 and upRight 11.
      const auto a = static_cast<std::uint32_t>(j * count + i);  // (x, z)
      const std::uint32_t right = a + 1, up = a + static_cast<std::uint32_t>(count), upRight = up + 1;
      // Clockwise seen from above: +X to the right, +Z up the page.
      indices.insert(indices.end(), {a, up, right, right, up, upRight});
    }
  }

  Mesh mesh("terrain");
  // The vertex count has to be read before positions is moved into the mesh.
  if (positions.size() > Mesh::kMaxVertices16) mesh.setIndexFormat(IndexFormat::UInt32);
  mesh.setVertices(std::move(positions));
  mesh.setTriangles(std::move(indices));
  mesh.setNormals(std::move(normals));
  mesh.setUV(std::move(uvs));
  return mesh;
}

// --- Splat maps --------------------------------------------------------------------------------------------

void TerrainData::setAlphamapResolution(int resolution) {
  s_.alphamapResolution = std::clamp(resolution, 1, kMaxAlphamapResolution);
  // Painted weights are not resampled to the new resolution.
  s_.alphamaps = freshAlphamaps(s_.alphamapResolution, alphamapLayers());
}

void TerrainData::setTerrainLayers(std::vector<TerrainLayer> layers) {
  // Both counts are read before the move, since alphamapLayers() counts s_.layers.
  const int before = alphamapLayers(), after = static_cast<int>(layers.size());
  s_.layers = std::move(layers);
  // Weights belong to a layer's index, not its texture: swapping two layers leaves the weights in
  // place.
  if (before == after) return;
  // Copying from a grid without layers would leave every weight at 0, so the grid is started
  // afresh.
  if (before == 0) {
    s_.alphamaps = freshAlphamaps(s_.alphamapResolution, after);
    return;
  }
  const int res = s_.alphamapResolution, kept = std::min(before, after);
  SplatGrid g(res, res, after, 0.0f);
  for (int r = 0; r < res; ++r) {
    for (int c = 0; c < res; ++c) {
      // Weights of dropped layers are not shared out: a texel of 0.25 and 0.75 cut to one layer
      // keeps 0.25.
      for (int l = 0; l < kept; ++l) g.at(r, c, l) = s_.alphamaps.at(r, c, l);
    }
  }
  s_.alphamaps = std::move(g);
}

SplatGrid TerrainData::getAlphamaps(int x, int y, int width, int height) const {
  record(TerrainWindowAccess::Grid::Alphamaps, false, x, y, width, height);
  const SplatGrid& a = s_.alphamaps;
  if (!readable("alphamap", x, y, width, height, a.rows, a.columns)) return {};
  SplatGrid out(height, width, a.layers);
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      for (int l = 0; l < a.layers; ++l) out.at(r, c, l) = a.at(y + r, x + c, l);
    }
  }
  return out;
}

bool TerrainData::setAlphamaps(int x, int y, const SplatGrid& grid) {
  record(TerrainWindowAccess::Grid::Alphamaps, true, x, y, grid.columns, grid.rows);
  SplatGrid& a = s_.alphamaps;
  // Tested before anything is written, because the loop below reads a.layers weights from each
  // texel of the given grid.
  if (grid.layers != alphamapLayers()) {
    log::error("TerrainData: alphamap window has " + std::to_string(grid.layers) + " layers, the terrain " +
               std::to_string(alphamapLayers()));
    return false;
  }
  const GridRect r = clip(x, y, grid.columns, grid.rows, a.rows, a.columns);
  for (int row = r.y; row < r.y + r.height; ++row) {
    for (int col = r.x; col < r.x + r.width; ++col) {
      for (int l = 0; l < a.layers; ++l) a.at(row, col, l) = grid.at(row - y, col - x, l);
    }
  }
  // True means the layer count was accepted; a window clipped away entirely also returns true.
  return true;
}

// --- Details -----------------------------------------------------------------------------------------------

void TerrainData::setDetailResolution(int resolution, int perPatch) {
  s_.detailResolution = std::clamp(resolution, 0, kMaxDetailResolution);
  s_.detailPerPatch = std::max(perPatch, 1);
  const DetailGrid empty(s_.detailResolution, s_.detailResolution, 0);
  // Replaces each grid but keeps their number, which has to match the prototypes.
  for (DetailGrid& g : s_.details) g = empty;
}

void TerrainData::setDetailPrototypes(std::vector<DetailPrototype> prototypes) {
  // Layers are kept by index, and surplus ones are dropped from the end. The resize comes first
  // because it needs the size of prototypes before the move.
  s_.details.resize(prototypes.size(), DetailGrid(s_.detailResolution, s_.detailResolution, 0));
  s_.detailPrototypes = std::move(prototypes);
}

DetailGrid TerrainData::getDetailLayer(int x, int y, int width, int height, int layer) const {
  if (layer < 0 || layer >= detailLayerCount()) {
    log::error("TerrainData: there is no detail layer " + std::to_string(layer));
    return {};
  }
  return readWindow("detail", s_.details[static_cast<std::size_t>(layer)], x, y, width, height);
}

bool TerrainData::setDetailLayer(int x, int y, int layer, const DetailGrid& grid) {
  if (layer < 0 || layer >= detailLayerCount()) {
    log::error("TerrainData: there is no detail layer " + std::to_string(layer));
    return false;
  }
  // The clipped rectangle is not used, so a window that misses the grid still counts as success.
  writeWindow(s_.details[static_cast<std::size_t>(layer)], x, y, grid, [](int v) { return std::max(v, 0); });
  return true;
}

// --- Trees -------------------------------------------------------------------------------------------------

void TerrainData::setTreePrototypes(std::vector<TreePrototype> prototypes) {
  const int n = static_cast<int>(prototypes.size());
  // Going from three prototypes to two removes the trees with index 2. The others keep their
  // index, so they refer to whatever prototype now stands there.
  const std::size_t removed = std::erase_if(
      s_.trees, [n](const TreeInstance& t) { return t.prototypeIndex < 0 || t.prototypeIndex >= n; });
  if (removed > 0) {
    log::warn("TerrainData: " + std::to_string(removed) + " trees lost their prototype and were removed");
  }
  s_.treePrototypes = std::move(prototypes);
}

bool TerrainData::setTreeInstances(std::vector<TreeInstance> trees) {
  const int n = static_cast<int>(s_.treePrototypes.size());
  // All trees are checked before the list is replaced, so one bad index leaves the old trees
  // whole. Without prototypes only an empty list passes.
  for (const TreeInstance& t : trees) {
    if (t.prototypeIndex < 0 || t.prototypeIndex >= n) {
      log::error("TerrainData: a tree names prototype " + std::to_string(t.prototypeIndex) + " of " +
                 std::to_string(n));
      return false;
    }
  }
  s_.trees = std::move(trees);
  return true;
}

bool TerrainData::addTreeInstance(const TreeInstance& tree) {
  // Keeps the rule that each stored tree's index names an existing prototype.
  if (tree.prototypeIndex < 0 || tree.prototypeIndex >= static_cast<int>(s_.treePrototypes.size())) {
    log::error("TerrainData: a tree names prototype " + std::to_string(tree.prototypeIndex) + " of " +
               std::to_string(s_.treePrototypes.size()));
    return false;
  }
  s_.trees.push_back(tree);
  return true;
}

// --- Holes -------------------------------------------------------------------------------------------------

bool TerrainData::isHole(int x, int z) const {
  const int n = holesResolution();
  // The grid stores solid as true, hence the negation. Cells outside the grid are reported as no
  // hole, and the bounds are tested before at() is reached.
  return x >= 0 && z >= 0 && x < n && z < n && !s_.holes.at(z, x);
}

HoleGrid TerrainData::getHoles(int x, int y, int width, int height) const {
  return readWindow("hole", s_.holes, x, y, width, height);
}

void TerrainData::setHoles(int x, int y, const HoleGrid& grid) {
  // Moves no version and notifies no one, so whoever depends on holes must read them again.
  writeWindow(s_.holes, x, y, grid, [](bool solid) { return solid; });
}

}  // namespace eng
