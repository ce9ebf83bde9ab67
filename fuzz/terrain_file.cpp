// Terrain files (terrain/<name>.terrain.json), read into live terrain data as the asset loader and the
// terrain store do.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/terrain/terrain_file.hpp"
#include "fuzz/support.hpp"

using namespace eng;

namespace {

// Small, so that copying it for every input costs little, and unlike anything a default makes.
const TerrainData& liveTerrain() {
  static const TerrainData live = [] {
    TerrainData t;
    t.setHeightmapResolution(9);
    t.setHeights(0, 0, HeightGrid(9, 9, 0.25f));
    t.setAlphamapResolution(4);
    return t;
  }();
  return live;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::quietLog();
  TerrainData live = liveTerrain();
  const std::string error = parseTerrainJson(fuzzing::text(data, size), live);
  if (!error.empty()) {
    FUZZ_CHECK(live == liveTerrain());  // a refused file changes nothing
    return 0;
  }
  // Saving what was read gives a file that reads back as the same terrain, and saves as the same text. A
  // file may ask for the largest grids in a few bytes; writing and reading those back as text takes far
  // longer than one input may, so the round trip is for smaller ones (the larger are still read).
  const auto cells = [](long resolution, long layers) { return resolution * resolution * layers; };
  const long values = cells(live.heightmapResolution(), 1) +
                      cells(live.alphamapResolution(), live.alphamapLayers()) +
                      cells(live.detailResolution(), live.detailLayerCount());
  if (values > 2'000'000) return 0;
  const std::string text = terrainJsonText(live);
  TerrainData again = liveTerrain();
  FUZZ_CHECK(parseTerrainJson(text, again).empty());
  FUZZ_CHECK(again == live);
  FUZZ_CHECK(terrainJsonText(again) == text);
  return 0;
}
