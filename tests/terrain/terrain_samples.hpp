/*
 * Fills terrain records from a seeded generator and compares records down to the bytes of their
 * cells. Heights, splat weights and detail cells are drawn in that order from one generator, so
 * leaving out or resizing a grid changes the values of the grids drawn after it. The comparison of
 * whole records handles the scalar fields itself and hands each optional grid to the template
 * overload.
 */
#pragma once
// Terrain records for the blob tests: seeded values that use every bit of the float, so that a round trip
// that rounded, flushed or reordered anything would show.
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <tuple>

#include "terrain/terrain_file_data.hpp"

namespace game::testing_terrain {

// A size of 0 leaves that optional grid unset, not present with no cells.
inline Vellacraft::TerrainSaveData sampleTerrain(int heights, int splat, int layers, int detail,
                                                 std::uint32_t seed = 1) {
  std::mt19937 rng(seed);
  Vellacraft::TerrainSaveData t;
  t.posX = -250.5f;
  // The seed also enters the position and the depth (seed 1 gives 0.001 and 1001), so records of
  // different seeds differ even without grids.
  t.posZ = 1e-3f * static_cast<float>(seed);
  t.mapSizeX = 1000;
  t.mapSizeY = 600;
  t.mapSizeZ = 1000 + static_cast<std::int32_t>(seed);
  if (heights) {
    t.heightMap = eng::Grid2<float>(heights, heights);
    for (float& v : t.heightMap->values) v = std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
  }
  if (splat) {
    t.splatMap = eng::Grid3<float>(splat, splat, layers);
    for (float& v : t.splatMap->values) v = std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
  }
  if (detail) {
    t.detailMap = eng::Grid2<std::int32_t>(detail, detail);
    for (std::int32_t& v : t.detailMap->values) v = static_cast<std::int32_t>(rng() % 17);
  }
  return t;
}

// The same values, bit for bit (NaNs and signed zeros included).
template <class Grid>
bool sameBits(const std::optional<Grid>& a, const std::optional<Grid>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  // Must come before the memcmp, which would otherwise read past the end of the shorter grid.
  if (a->values.size() != b->values.size()) return false;
  // The 4 is the cell width in bytes, which fits float and int32 cells alike; a grid with another
  // cell type needs its own width here.
  return std::memcmp(a->values.data(), b->values.data(), a->values.size() * 4) == 0 &&
         std::make_tuple(a->rows, a->columns) == std::make_tuple(b->rows, b->columns);
}

inline bool sameBits(const Vellacraft::TerrainFileData& a, const Vellacraft::TerrainFileData& b) {
  if (a.terrains.size() != b.terrains.size()) return false;
  for (std::size_t i = 0; i < a.terrains.size(); ++i) {
    const auto& x = a.terrains[i];
    const auto& y = b.terrains[i];
    // Compared as bits because == takes 0 and -0 as equal and a NaN as unequal to itself.
    if (std::bit_cast<std::uint32_t>(x.posX) != std::bit_cast<std::uint32_t>(y.posX) ||
        std::bit_cast<std::uint32_t>(x.posZ) != std::bit_cast<std::uint32_t>(y.posZ) || x.mapSizeX != y.mapSizeX ||
        x.mapSizeY != y.mapSizeY || x.mapSizeZ != y.mapSizeZ) {
      return false;
    }
    // The template compares only rows, columns and cells, so the layer count is checked here,
    // where both records hold a splat grid.
    if (x.splatMap && y.splatMap && x.splatMap->layers != y.splatMap->layers) return false;
    if (!sameBits(x.splatMap, y.splatMap) || !sameBits(x.heightMap, y.heightMap) ||
        !sameBits(x.detailMap, y.detailMap)) {
      return false;
    }
  }
  return true;
}

}  // namespace game::testing_terrain
