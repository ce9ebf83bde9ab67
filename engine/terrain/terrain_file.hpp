#pragma once
// Terrain content files, content/terrain/<name>.terrain.json: one JSON object with the grids as plain nested
// arrays ([row][column], splats [row][column][layer], detail layers one grid per prototype).
//
//   heightmapResolution  int, required          size  [x, y, z], required (x, z > 0, y >= 0)
//   heights              res rows of res values in 0..1 (all 0 when absent)
//   holes                res-1 rows of res-1 booleans, true = solid (all solid when absent)
//   alphamapResolution, baseMapResolution, terrainLayers [{texture, tileSize [x, y], tileOffset [x, y]}]
//   alphamaps            weights in 0..1, one per layer (layer 0 at 1 when absent)
//   detailResolution, detailResolutionPerPatch, detailPrototypes [{texture, prototype, usePrototypeMesh,
//                        minWidth, maxWidth, minHeight, maxHeight, noiseSpread, healthyColor, dryColor,
//                        renderMode "GrassBillboard" | "VertexLit" | "Grass"}]
//   detailLayers         one detailResolution-square grid of counts >= 0 per prototype (all 0 when absent)
//   wavingGrass          {strength, amount, speed, tint}
//   treePrototypes       [{template, bendFactor}]
//   trees                [{position [u, h, v], widthScale, heightScale, rotation, color, lightmapColor,
//                        prototype}]
// Colours are [r, g, b] or [r, g, b, a]. Unknown keys are errors, so a misspelt key does not pass silently.
//
// Reading never throws: bad input gives an error text and leaves the target data untouched.
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/terrain/terrain_data.hpp"

namespace eng {

// <contentRoot>/terrain/<name>.terrain.json
std::filesystem::path terrainFilePath(const std::filesystem::path& contentRoot, std::string_view name);

// Each returns "" on success, else what is wrong (naming the key and index where it can).
std::string terrainFromJson(const nlohmann::ordered_json& doc, TerrainData& out);
std::string parseTerrainJson(std::string_view text, TerrainData& out);
std::string loadTerrainFile(const std::filesystem::path& path, TerrainData& out);

nlohmann::ordered_json terrainToJson(const TerrainData& data);
// One line per grid row, so files stay readable and diff well; floats round-trip exactly.
std::string terrainJsonText(const TerrainData& data);
std::string saveTerrainFile(const std::filesystem::path& path, const TerrainData& data);

}  // namespace eng
