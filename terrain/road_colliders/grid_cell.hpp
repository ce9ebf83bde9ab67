#pragma once
// The integer cells both road collider bakers sort vertices into: a cell index from a scaled coordinate and
// a hash of three indices.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace game::road_cells {

// Nearest integer, halves to the even neighbour, after clamping into the 64-bit range (NaN clamps to 0).
inline std::int64_t cellOf(double q) {
  constexpr double kLimit = 4.0e18;
  q = std::isnan(q) ? 0.0 : std::clamp(q, -kLimit, kLimit);
  return static_cast<std::int64_t>(std::nearbyint(q));
}

inline std::size_t hashCell(std::int64_t x, std::int64_t y, std::int64_t z) {
  std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<std::uint64_t>(y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
  h ^= static_cast<std::uint64_t>(z) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
  return static_cast<std::size_t>(h);
}

}  // namespace game::road_cells
