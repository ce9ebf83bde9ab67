#pragma once
// Neighbour queries over a live list of units or cover points, answered from a uniform grid in the ground
// plane (x and z) instead of walking the whole list, and giving exactly what the walk gives:
//
//   - the same entry: distances are 3-D, computed with one formula (spatial::distance) on both roads;
//   - ties go to the earlier list entry; "first" queries give the lowest list position that qualifies;
//   - positions are those of the moment of the query: the grid re-bins entries whose transform moved since
//     it last looked (also earlier in the same frame), and rebuilds when the list itself changed;
//   - visits happen in list order, so callers that draw random numbers per visited entry draw the same.
//
// SpatialIndexSettings::enabled false answers every query by the plain walk over the list; the two roads
// must agree bit for bit, and the tests hold them to that on random fixtures.
//
// A call site swaps its loop for one call:
//
//   int i = spatial::nearest(enemy->_FactionSoldiersWW1, myPos, _Range,
//                            [](const SoldierWW1& s) { return !s._IsFPS; }, &bestDistance);
//
// `accept` tests must only look: the two roads ask them about different entries in a different order.
// Entries that are empty (destroyed) never qualify; the queries do not change the list (dropEmptyBefore
// does, for the walks that remove empty entries as they pass them).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace game {

struct SpatialIndexSettings {
  // false: every query walks its list (the reference the grid is held to).
  static inline bool enabled = true;
  // Edge of one grid cell in metres. About the range of the common searches keeps the visited cells few.
  static inline float cellSize = 12.0f;
};

namespace spatial {

// The distance both roads use: 3-D, eng::math::distance.
inline float distance(const eng::Vec3& a, const eng::Vec3& b) { return eng::math::distance(a, b); }

// The grid of one list. It mirrors the list's entries (by their Ref keys) and, per entry, the transform
// version its cell was taken at. Not for use on its own: the queries below find it through gridFor().
class ListGrid {
 public:
  // Brings the grid up to the list's present state: same keys and pointers (else rebuilt), moved transforms
  // re-binned. `keys` and `transforms` are the list's entries now (null transform for an empty entry).
  void sync(const std::vector<uint64_t>& keys, const std::vector<const eng::Transform*>& transforms);
  // Cheap test that nothing can have changed since the last sync: same frame, no transform changed anywhere,
  // and the same keys in the same order.
  bool unchangedSince(const std::vector<uint64_t>& keys) const;

  // List positions of the entries whose cell lies in the square of cells that covers the disc of `radius`
  // around `origin` (ground plane), one cell of margin; unsorted.
  void candidates(const eng::Vec3& origin, float radius, std::vector<int32_t>& out) const;
  // Ring r around the origin's cell (Chebyshev distance r in cells); false once the ring lies wholly
  // outside the occupied area.
  bool ring(const eng::Vec3& origin, int r, std::vector<int32_t>& out) const;
  // The first ring that can hold an entry (the rings inside it lie outside the occupied area).
  int firstRing(const eng::Vec3& origin) const;
  float cellSize() const { return cell_; }
  size_t size() const { return keys_.size(); }

 private:
  void rebuild(const std::vector<uint64_t>& keys, const std::vector<const eng::Transform*>& transforms);
  bool cellOf(const eng::Vec3& p, int& cx, int& cz) const;
  int cellIndex(int cx, int cz) const { return (cz - minZ_) * width_ + (cx - minX_); }
  void place(int32_t entry, const eng::Vec3& p);
  void unplace(int32_t entry);

  float cell_ = 12.0f;
  int minX_ = 0, minZ_ = 0, width_ = 0, depth_ = 0;
  std::vector<std::vector<int32_t>> cells_;
  std::vector<uint64_t> keys_;
  std::vector<const eng::Transform*> transforms_;
  std::vector<uint32_t> versions_;
  std::vector<int32_t> cellOfEntry_;  // -1: empty entry
  int frame_ = -1;
  uint64_t changeCount_ = 0;
};

// The grid kept for the list at `list` (one per list address; a list that changed is rebuilt on use).
ListGrid& gridFor(const void* list);
// Drops every kept grid (scene changes, tests).
void clearGrids();
int currentFrame();

namespace detail {

template <class T>
void snapshot(const std::vector<eng::Ref<T>>& list, std::vector<uint64_t>& keys,
              std::vector<const eng::Transform*>& transforms) {
  keys.resize(list.size());
  transforms.resize(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    keys[i] = list[i].key();
    const T* t = list[i].get();
    transforms[i] = t ? &t->transform() : nullptr;
  }
}

template <class T>
void keysOf(const std::vector<eng::Ref<T>>& list, std::vector<uint64_t>& keys) {
  keys.resize(list.size());
  for (size_t i = 0; i < list.size(); ++i) keys[i] = list[i].key();
}

// The list's grid, in step with it.
template <class T>
ListGrid& syncedGrid(const std::vector<eng::Ref<T>>& list) {
  thread_local std::vector<uint64_t> keys;
  thread_local std::vector<const eng::Transform*> transforms;
  ListGrid& grid = gridFor(&list);
  keysOf(list, keys);
  if (grid.unchangedSince(keys)) return grid;
  snapshot(list, keys, transforms);
  grid.sync(keys, transforms);
  return grid;
}

// Worth a grid: lists this short are walked either way.
inline bool useGrid(size_t n, const eng::Vec3& origin) {
  return SpatialIndexSettings::enabled && n > 8 && std::isfinite(origin.x) && std::isfinite(origin.z) &&
         std::abs(origin.x) < 1e6f && std::abs(origin.z) < 1e6f;
}

}  // namespace detail

// The entry nearest to `origin` that is strictly nearer than `below` (infinity: no bound) and passes
// `accept(const T&)`; of equal distances the earlier entry. Its list position, or -1; *bestDistance gets
// its distance (infinity when none).
template <class T, class Accept>
int nearest(const std::vector<eng::Ref<T>>& list, const eng::Vec3& origin, float below, Accept accept,
            float* bestDistance = nullptr) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  int best = -1;
  float bestD = kInf;
  auto consider = [&](int32_t i) {
    const T* t = list[static_cast<size_t>(i)].get();
    if (!t) return;
    const float d = distance(origin, t->transform().position());
    if (!(d < below)) return;
    if (d < bestD || (d == bestD && best >= 0 && i < best)) {
      if (!accept(*t)) return;
      bestD = d;
      best = i;
    }
  };
  if (!detail::useGrid(list.size(), origin)) {
    for (size_t i = 0; i < list.size(); ++i) {
      const T* t = list[i].get();
      if (!t) continue;
      const float d = distance(origin, t->transform().position());
      if (d < below && d < bestD && accept(*t)) {
        bestD = d;
        best = static_cast<int>(i);
      }
    }
  } else {
    ListGrid& grid = detail::syncedGrid(list);
    std::vector<int32_t> found;  // not shared: `accept` may run queries of its own
    if (below < kInf) {
      found.clear();
      grid.candidates(origin, below, found);
      for (int32_t i : found) consider(i);
    } else {
      // Rings outward: every entry beyond ring r lies at least r cells away in the ground plane, and the
      // 3-D distance is never below that. A small margin keeps rounding on the safe side.
      for (int r = grid.firstRing(origin);; ++r) {
        found.clear();
        if (!grid.ring(origin, r, found)) break;
        for (int32_t i : found) consider(i);
        if (best >= 0 && bestD * 1.0001f + 0.01f < static_cast<float>(r) * grid.cellSize()) break;
      }
    }
  }
  if (bestDistance) *bestDistance = bestD;
  return best;
}

// The lowest list position whose entry lies within `radius` (d <= radius when `inclusive`, else
// d < radius) and passes `accept`; -1 when none.
template <class T, class Accept>
int first(const std::vector<eng::Ref<T>>& list, const eng::Vec3& origin, float radius, bool inclusive,
          Accept accept) {
  auto inside = [&](float d) { return inclusive ? d <= radius : d < radius; };
  if (!detail::useGrid(list.size(), origin) || !(radius < std::numeric_limits<float>::infinity())) {
    for (size_t i = 0; i < list.size(); ++i) {
      const T* t = list[i].get();
      if (t && inside(distance(origin, t->transform().position())) && accept(*t)) return static_cast<int>(i);
    }
    return -1;
  }
  ListGrid& grid = detail::syncedGrid(list);
  std::vector<int32_t> found;
  found.clear();
  grid.candidates(origin, radius, found);
  int best = -1;
  for (int32_t i : found) {
    if (best >= 0 && i > best) continue;
    const T* t = list[static_cast<size_t>(i)].get();
    if (t && inside(distance(origin, t->transform().position())) && accept(*t)) best = i;
  }
  return best;
}

// Whether any entry lies within `radius` and passes `accept`.
template <class T, class Accept>
bool any(const std::vector<eng::Ref<T>>& list, const eng::Vec3& origin, float radius, bool inclusive,
         Accept accept) {
  return first(list, origin, radius, inclusive, accept) >= 0;
}

// The list positions of the entries within `radius`, in list order. Callers act on them afterwards (the
// list may change under the action, so positions are taken before any of it).
template <class T>
std::vector<int32_t> within(const std::vector<eng::Ref<T>>& list, const eng::Vec3& origin, float radius,
                            bool inclusive) {
  auto inside = [&](float d) { return inclusive ? d <= radius : d < radius; };
  std::vector<int32_t> out;
  if (!detail::useGrid(list.size(), origin) || !(radius < std::numeric_limits<float>::infinity())) {
    for (size_t i = 0; i < list.size(); ++i) {
      const T* t = list[i].get();
      if (t && inside(distance(origin, t->transform().position()))) out.push_back(static_cast<int32_t>(i));
    }
    return out;
  }
  ListGrid& grid = detail::syncedGrid(list);
  std::vector<int32_t> found;
  found.clear();
  grid.candidates(origin, radius, found);
  for (int32_t i : found) {
    const T* t = list[static_cast<size_t>(i)].get();
    if (t && inside(distance(origin, t->transform().position()))) out.push_back(i);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The entries within `radius`, in list order, as references: for rules that act on each (damage, deaths,
// commands) and so may change the list while they go.
template <class T>
std::vector<eng::Ref<T>> withinRefs(const std::vector<eng::Ref<T>>& list, const eng::Vec3& origin, float radius,
                                    bool inclusive) {
  std::vector<eng::Ref<T>> out;
  for (int32_t i : within(list, origin, radius, inclusive)) out.push_back(list[static_cast<size_t>(i)]);
  return out;
}

// Removes the empty entries in front of list position `upTo` (all of them for -1), as a walk that drops
// empties on its way and stops at that entry would. Gives the entry's new position (-1 stays -1). For the
// cover scan: the walk removes every empty entry it passes, and stops early only at its first candidate.
template <class T>
int dropEmptyBefore(std::vector<eng::Ref<T>>& list, int upTo) {
  const size_t end = upTo < 0 ? list.size() : static_cast<size_t>(upTo);
  size_t kept = 0;
  for (size_t i = 0; i < end; ++i)
    if (list[i]) list[kept++] = list[i];
  const size_t removed = end - kept;
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.begin() + static_cast<std::ptrdiff_t>(end));
  return upTo < 0 ? -1 : upTo - static_cast<int>(removed);
}

}  // namespace spatial
}  // namespace game
