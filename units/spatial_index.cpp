/*
 * Sorts the entries of each list into a uniform grid over x and z, so that a query reads just the
 * cells near its origin. unchangedSince tells whether the last sync still holds; if not, sync
 * moves single entries between cells or falls back to a full rebuild. Either way the frame and the
 * global transform change count are stamped for the next unchangedSince. candidates, firstRing and
 * ring only read the cells, so they must follow a sync, and they hand out list positions without
 * testing distances.
 */
#include "units/spatial_index.hpp"

#include <cmath>
#include <unordered_map>

#include "engine/runtime/runtime.hpp"

namespace game::spatial {

namespace {

// Grids wider than this many cells a side fall back to coarser cells, so a stray unit far away cannot make
// the dense cell array huge.
constexpr int kMaxCellsPerSide = 512;

std::unordered_map<const void*, std::unique_ptr<ListGrid>>& grids() {
  static std::unordered_map<const void*, std::unique_ptr<ListGrid>> all;
  return all;
}

// Floor rather than truncation keeps cells equally wide across zero: with cells of 12, -5 gives -1
// and 5 gives 0. The limits are applied before the cast because converting an out-of-range float
// to int is undefined.
int floorCell(float v, float cell) {
  const float q = std::floor(v / cell);
  if (!(q > -1e9f)) return -1000000000;  // NaN and far away land in the outermost cells
  if (q > 1e9f) return 1000000000;
  return static_cast<int>(q);
}

}  // namespace

int currentFrame() {
  const eng::Runtime* rt = eng::Runtime::current();
  return rt ? rt->timeState().frameCount : 0;
}

// The map holds pointers, so a grid keeps its address while other lists are added, until
// clearGrids destroys it. A different list at a reused address meets the old grid, and the key
// comparison in sync catches that.
ListGrid& gridFor(const void* list) {
  auto& slot = grids()[list];
  if (!slot) slot = std::make_unique<ListGrid>();
  return *slot;
}

void clearGrids() { grids().clear(); }

bool ListGrid::unchangedSince(const std::vector<uint64_t>& keys) const {
  // The keys come last because comparing them walks the list, while the two stamps are single
  // numbers.
  return frame_ == currentFrame() && changeCount_ == eng::Transform::changeCount() && keys == keys_;
}

bool ListGrid::cellOf(const eng::Vec3& p, int& cx, int& cz) const {
  cx = floorCell(p.x, cell_);
  cz = floorCell(p.z, cell_);
  return cx >= minX_ && cz >= minZ_ && cx < minX_ + width_ && cz < minZ_ + depth_;
}

// The result of cellOf is not tested here, so p must already lie inside the area for cellIndex to
// be valid.
void ListGrid::place(int32_t entry, const eng::Vec3& p) {
  int cx, cz;
  cellOf(p, cx, cz);
  const int c = cellIndex(cx, cz);
  cellOfEntry_[static_cast<size_t>(entry)] = c;
  cells_[static_cast<size_t>(c)].push_back(entry);
}

void ListGrid::unplace(int32_t entry) {
  int32_t& c = cellOfEntry_[static_cast<size_t>(entry)];
  if (c < 0) return;
  auto& v = cells_[static_cast<size_t>(c)];
  for (size_t k = 0; k < v.size(); ++k)
    if (v[k] == entry) {
      // The last entry fills the gap, which saves shifting but gives up any order inside the cell.
      v[k] = v.back();
      v.pop_back();
      break;
    }
  c = -1;
}

void ListGrid::rebuild(const std::vector<uint64_t>& keys, const std::vector<const eng::Transform*>& transforms) {
  keys_ = keys;
  transforms_ = transforms;
  const size_t n = keys.size();
  versions_.assign(n, 0);
  cellOfEntry_.assign(n, -1);
  std::vector<eng::Vec3> at(n);
  float lo[2] = {0, 0}, hi[2] = {0, 0};
  bool anyEntry = false;
  for (size_t i = 0; i < n; ++i) {
    if (!transforms[i]) continue;
    versions_[i] = transforms[i]->version();
    at[i] = transforms[i]->position();
    const float x = std::isfinite(at[i].x) ? at[i].x : 0.0f, z = std::isfinite(at[i].z) ? at[i].z : 0.0f;
    // The first live entry seeds the bounds; starting from zero would stretch the area to the
    // world origin.
    if (!anyEntry) {
      lo[0] = hi[0] = x;
      lo[1] = hi[1] = z;
      anyEntry = true;
    }
    lo[0] = std::min(lo[0], x), hi[0] = std::max(hi[0], x);
    lo[1] = std::min(lo[1], z), hi[1] = std::max(hi[1], z);
  }
  cell_ = SpatialIndexSettings::cellSize > 0 ? SpatialIndexSettings::cellSize : 12.0f;
  // Cells double until the longer side fits: a span of 10000 with cells of 12 needs 833, so the
  // size becomes 24 and needs about 417.
  const float span = std::max(hi[0] - lo[0], hi[1] - lo[1]);
  while (span / cell_ > static_cast<float>(kMaxCellsPerSide - 4)) cell_ *= 2;
  // A margin of a few cells lets units walk a while before one leaves the area and forces a rebuild.
  minX_ = floorCell(lo[0], cell_) - 2;
  minZ_ = floorCell(lo[1], cell_) - 2;
  // Two spare cells remain on each side: x from 0 to 100 with cells of 12 fills columns 0 to 8, so
  // minX_ is -2, width_ is 13 and the last column is 10.
  width_ = floorCell(hi[0], cell_) + 3 - minX_;
  depth_ = floorCell(hi[1], cell_) + 3 - minZ_;
  cells_.assign(static_cast<size_t>(width_) * static_cast<size_t>(depth_), {});
  for (size_t i = 0; i < n; ++i)
    if (transforms[i]) place(static_cast<int32_t>(i), at[i]);
  frame_ = currentFrame();
  changeCount_ = eng::Transform::changeCount();
}

void ListGrid::sync(const std::vector<uint64_t>& keys, const std::vector<const eng::Transform*>& transforms) {
  if (keys != keys_ || transforms.size() != transforms_.size()) {
    rebuild(keys, transforms);
    return;
  }
  for (size_t i = 0; i < keys.size(); ++i) {
    const eng::Transform* t = transforms[i];
    if (t != transforms_[i]) {
      // A live transform that differs under the same key is not patched in place; the rebuild
      // covers the whole list, so the loop ends there.
      if (t) {
        rebuild(keys, transforms);
        return;
      }
      unplace(static_cast<int32_t>(i));  // the entry's target is gone
      transforms_[i] = nullptr;
      continue;
    }
    if (!t || t->version() == versions_[i]) continue;
    versions_[i] = t->version();
    const eng::Vec3 p = t->position();
    int cx, cz;
    // The cell array cannot grow in place, so an entry that left the area forces new bounds.
    if (!cellOf(p, cx, cz)) {
      rebuild(keys, transforms);
      return;
    }
    if (cellIndex(cx, cz) != cellOfEntry_[i]) {
      unplace(static_cast<int32_t>(i));
      place(static_cast<int32_t>(i), p);
    }
  }
  frame_ = currentFrame();
  changeCount_ = eng::Transform::changeCount();
}

void ListGrid::candidates(const eng::Vec3& origin, float radius, std::vector<int32_t>& out) const {
  if (width_ <= 0 || depth_ <= 0) return;
  // With cells of 12, x = 30 and radius 10 span columns 1 to 3, widened to 0 to 4 and then clipped
  // to the area. An origin far outside leaves x0 above x1, and nothing is added.
  const int x0 = std::max(floorCell(origin.x - radius, cell_) - 1, minX_);
  const int x1 = std::min(floorCell(origin.x + radius, cell_) + 1, minX_ + width_ - 1);
  const int z0 = std::max(floorCell(origin.z - radius, cell_) - 1, minZ_);
  const int z1 = std::min(floorCell(origin.z + radius, cell_) + 1, minZ_ + depth_ - 1);
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x) {
      const auto& v = cells_[static_cast<size_t>(cellIndex(x, z))];
      out.insert(out.end(), v.begin(), v.end());
    }
}

int ListGrid::firstRing(const eng::Vec3& origin) const {
  const int ox = floorCell(origin.x, cell_), oz = floorCell(origin.z, cell_);
  const int maxX = minX_ + width_ - 1, maxZ = minZ_ + depth_ - 1;
  // Each term is the gap in cells past one side, negative when inside. With columns 0 to 9 and the
  // origin in column 15, ring 6 is the first to touch column 9.
  return std::max({0, minX_ - ox, ox - maxX, minZ_ - oz, oz - maxZ});
}

bool ListGrid::ring(const eng::Vec3& origin, int r, std::vector<int32_t>& out) const {
  if (width_ <= 0 || depth_ <= 0) return false;
  const int ox = floorCell(origin.x, cell_), oz = floorCell(origin.z, cell_);
  const int maxX = minX_ + width_ - 1, maxZ = minZ_ + depth_ - 1;
  const int x0 = ox - r, x1 = ox + r, z0 = oz - r, z1 = oz + r;
  if (x0 < minX_ && x1 > maxX && z0 < minZ_ && z1 > maxZ) return false;  // every cell was seen
  auto addCell = [&](int x, int z) {
    const auto& v = cells_[static_cast<size_t>(cellIndex(x, z))];
    out.insert(out.end(), v.begin(), v.end());
  };
  // Ring 0 is handled apart because both rows and both columns coincide there, which would add the
  // cell repeatedly.
  if (r == 0) {
    if (ox >= minX_ && ox <= maxX && oz >= minZ_ && oz <= maxZ) addCell(ox, oz);
    return true;
  }
  const int cx0 = std::max(x0, minX_), cx1 = std::min(x1, maxX);
  for (int z : {z0, z1})
    if (z >= minZ_ && z <= maxZ)
      for (int x = cx0; x <= cx1; ++x) addCell(x, z);
  // The rows already took the corners, so the columns skip them; otherwise entries there would be
  // reported twice.
  const int cz0 = std::max(z0 + 1, minZ_), cz1 = std::min(z1 - 1, maxZ);
  for (int x : {x0, x1})
    if (x >= minX_ && x <= maxX)
      for (int z = cz0; z <= cz1; ++z) addCell(x, z);
  return true;
}

}  // namespace game::spatial
