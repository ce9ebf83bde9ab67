#pragma once
// The saved terrain records: what a save's terrain file and a shared map's terrain hold. Plain data, in the
// blob's member order; Serialization turns them into the terrain blob and back.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/terrain/grid.hpp"

namespace game::Vellacraft {

// One terrain. Grids are indexed [row = z sample, column = x sample (, layer)]; any of them may be absent.
struct TerrainSaveData {
  float posX = 0.0f;  // world x and z of the terrain's origin corner
  float posZ = 0.0f;
  std::int32_t mapSizeX = 0;  // size in world units, truncated toward zero
  std::int32_t mapSizeY = 0;
  std::int32_t mapSizeZ = 0;
  std::optional<eng::Grid3<float>> splatMap;         // splat weights
  std::optional<eng::Grid2<float>> heightMap;        // heights, 0..1 of the height range
  std::optional<eng::Grid2<std::int32_t>> detailMap;  // grass counts of detail layer 0

  bool operator==(const TerrainSaveData&) const = default;
};

struct TerrainFileData {
  std::vector<TerrainSaveData> terrains;  // empty on construction; an export writes one entry

  bool operator==(const TerrainFileData&) const = default;
};

}  // namespace game::Vellacraft
