#pragma once

namespace eng {

// Makes Terrain and TerrainCollider known to content, and lets Asset<TerrainData> fields name terrain files
// ({"asset": "terrain/field.terrain.json"}: read once per run; the content check reads every such file).
// Idempotent.
void registerTerrainTypes();

}  // namespace eng
