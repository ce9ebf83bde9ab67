/*
 * Checks that terrain data survives a trip through its JSON file and that bad input is refused
 * with a precise message. One helper builds terrain with a value set for each part of the format,
 * and another gives each test an empty folder to write in. Saving, loading and parsing return an
 * error string, where an empty string means success, so the tests compare against "" or search for
 * part of a message. The refusal tests start from filled terrain and compare it with a copy
 * afterwards, which shows that a failed load leaves its target as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/base/log.hpp"
#include "engine/io/files.hpp"
#include "engine/terrain/terrain_file.hpp"

namespace eng {
namespace {

namespace fs = std::filesystem;

// A folder of its own per test and process, as ctest runs tests side by side (and other checkouts may too).
fs::path scratch() {
  // current_test_info() is null when no test is running, so this may be called only from inside a
  // test body.
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  const fs::path dir =
      fs::temp_directory_path() / (std::string("ww_terrain_") + info->name() + "_" + std::to_string(::getpid()));
  // A process id can come round again, so a folder left by an earlier run is emptied first. A
  // second call within one test would wipe what the first call's folder holds.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Values are mostly uneven and differ from each other, so a field that is dropped, swapped or
// rounded on the way through the file makes the comparison fail.
TerrainData everything() {
  TerrainData t;
  t.setHeightmapResolution(5);
  t.setSize({200, 30.5f, 150});
  HeightGrid h(5, 5);
  // The 25 heights run from 0.1 to 0.1 + 0.0333 * 24 = 0.8992, inside the 0 to 1 range that the
  // parser accepts.
  for (std::size_t i = 0; i < h.values.size(); ++i) h.values[i] = 0.1f + 0.0333f * static_cast<float>(i);
  t.setHeights(0, 0, h);
  // False marks a hole, and ground is true. The patch is two cells long, and the round trip test
  // looks up its second cell, (2, 2).
  t.setHoles(1, 2, HoleGrid(1, 2, false));
  t.setAlphamapResolution(3);
  t.setTerrainLayers({{"grass", {15, 15}, {0, 0}}, {"rock", {7.5f, 9}, {1, 2}}});
  SplatGrid s(1, 1, 2);
  // A cell holds one weight for each terrain layer, here 0.3 grass and 0.7 rock, which add up to
  // 1.
  s.values = {0.3f, 0.7f};
  t.setAlphamaps(2, 1, s);
  t.setBaseMapResolution(64);
  t.setDetailResolution(4, 2);
  DetailPrototype flower;
  flower.texture = "flower";
  flower.renderMode = DetailRenderMode::VertexLit;
  flower.dryColor = Color(0.1f, 0.2f, 0.3f, 0.4f);
  // The first prototype keeps its defaults and the second sets its own mode and colour, so both
  // kinds go through the file.
  t.setDetailPrototypes({{}, flower});
  t.setDetailLayer(1, 2, 1, DetailGrid(2, 2, 3));
  t.setWavingGrass({0.2f, 0.3f, 0.4f, Color(0.5f, 0.6f, 0.7f, 1)});
  t.setTreePrototypes({{"Tree_Oak", 0.25f}, {"Tree_Pine", 0}});
  TreeInstance tree;
  tree.position = {0.25f, 0.1f, 0.75f};
  tree.widthScale = 1.2f;
  tree.rotation = 90;
  // Index 1 is Tree_Pine in the list above. An index at or past the number of prototypes is
  // refused when the file is parsed.
  tree.prototypeIndex = 1;
  tree.color = Color(0.9f, 0.9f, 0.8f, 1);
  t.setTreeInstances({tree});
  return t;
}

TEST(TerrainFile, SavesAndLoadsEveryField) {
  const fs::path dir = scratch();
  const TerrainData original = everything();
  // Only the scratch folder exists at this point, so saving has to create content/terrain by
  // itself.
  const fs::path path = terrainFilePath(dir / "content", "battlefield");
  EXPECT_EQ(path, dir / "content" / "terrain" / "battlefield.terrain.json");
  ASSERT_EQ(saveTerrainFile(path, original), "");

  TerrainData loaded;
  ASSERT_EQ(loadTerrainFile(path, loaded), "");
  EXPECT_TRUE(loaded == original);  // floats come back bit for bit
  EXPECT_TRUE(loaded.isHole(2, 2));

  // Rows stay on lines of their own, with short numbers.
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The trailing comma matters: it shows that the number ends at 0.1333. A float widened to double
  // would print 0.1 as 0.10000000149011612 instead.
  EXPECT_NE(text.find("\n    [0.1,0.1333,"), std::string::npos) << text.substr(0, 300);
  // The suffix is added to a copy, so path stays as it was. No temporary file may remain beside
  // the saved one.
  EXPECT_FALSE(fs::exists(fs::path(path) += ".tmp"));
}

TEST(TerrainFile, AHandWrittenFileTakesDefaults) {
  TerrainData t;
  const std::string text = R"({
    "heightmapResolution": 3,
    "size": [100, 20, 100],
    "heights": [[0, 0, 0], [0, 1, 0], [0, 0.5, 0]],
    "alphamapResolution": 2,
    "terrainLayers": [{"texture": "mud"}],
    "trees": [{"position": [0.5, 0, 0.5]}],
    "treePrototypes": [{"template": "Tree_A"}]
  })";
  // The trees come before treePrototypes in the text, so a tree must be checked against the
  // prototypes whatever the order of the keys.
  ASSERT_EQ(parseTerrainJson(text, t), "");
  // The centre sample is 1 and the terrain is 20 high, which gives 20.
  EXPECT_FLOAT_EQ(t.interpolatedHeight(0.5f, 0.5f), 20.0f);
  // 0.75 along a grid of 3 samples is position 1.5, halfway between the centre's 1 and the last
  // row's 0.5. That is 0.75 * 20 = 15.
  EXPECT_FLOAT_EQ(t.interpolatedHeight(0.5f, 0.75f), 15.0f);
  // Without alphamaps in the file, the first layer gets full weight.
  EXPECT_EQ(t.alphamaps().at(1, 1, 0), 1.0f);
  EXPECT_EQ(t.terrainLayers()[0].tileSize, Vec2(15, 15));
  // Holes belong to the cells between samples, so 3 samples a side give 2 x 2 cells, all solid by
  // default.
  EXPECT_EQ(t.holes(), HoleGrid(2, 2, true));
  EXPECT_EQ(t.treeInstances().size(), 1u);
  EXPECT_EQ(t.detailLayerCount(), 0);
}

TEST(TerrainFile, BadInputGivesAnErrorAndNoData) {
  struct Case {
    const char* text;
    const char* error;  // a part of the expected message
  };
  // Messages name the place as a path, so heights[1][1] is the second entry of the second row. A
  // misspelt key is an error rather than being ignored. In the last case each size is allowed by
  // itself, but 4096 * 4096 cells with 8 layers make 134,217,728 weights, and it is the total that
  // is refused.
  const Case cases[] = {
      {"", "not valid JSON"},
      {R"({"heightmapResolution": 3, "size": [1, 1, 1],})", "not valid JSON"},
      {"[1, 2, 3]", "expected a JSON object"},
      {R"({"size": [10, 10, 10]})", "heightmapResolution: missing"},
      {R"({"heightmapResolution": 3})", "size: missing"},
      {R"({"heightmapResolution": 3.5, "size": [10, 10, 10]})", "whole number"},
      {R"({"heightmapResolution": 1, "size": [10, 10, 10]})", "outside 2 .. 4097"},
      {R"({"heightmapResolution": 3, "size": [10, 10]})", "size: expected 3 entries"},
      {R"({"heightmapResolution": 3, "size": [0, 10, 10]})", "size[0]"},
      {R"({"heightmapResolution": 3, "size": [10, 10, 10], "heigths": []})", "heigths: unknown key"},
      {R"({"heightmapResolution": 3, "size": [10, 10, 10], "heights": [[0, 0, 0], [0, 0, 0]]})",
       "heights: expected 3 entries, found 2"},
      {R"({"heightmapResolution": 3, "size": [10, 10, 10], "heights": [[0, 0, 0], [0, 0], [0, 0, 0]]})",
       "heights[1]: expected 3 entries"},
      {R"({"heightmapResolution": 3, "size": [10, 10, 10], "heights": [[0, 0, 0], [0, 1.5, 0], [0, 0, 0]]})",
       "heights[1][1]: 1.5 is outside"},
      {R"({"heightmapResolution": 3, "size": [10, 10, 10], "heights": [[0, 0, 0], [0, "x", 0], [0, 0, 0]]})",
       "heights[1][1]: expected a number"},
      {R"({"heightmapResolution": 3, "size": [10, 10, 10], "holes": [[true, 1], [true, true]]})",
       "holes[0][1]: expected true or false"},
      {R"({"heightmapResolution": 2, "size": [10, 10, 10], "alphamapResolution": 1, "alphamaps": [[[1]]]})",
       "no terrainLayers"},
      {R"({"heightmapResolution": 2, "size": [10, 10, 10], "alphamapResolution": 1,
           "terrainLayers": [{}, {}], "alphamaps": [[[1]]]})",
       "alphamaps[0][0]: expected 2 entries"},
      {R"({"heightmapResolution": 2, "size": [10, 10, 10], "terrainLayers": [{"tileSize": [1]}]})",
       "terrainLayers[0].tileSize"},
      {R"({"heightmapResolution": 2, "size": [10, 10, 10], "detailResolution": 1,
           "detailPrototypes": [{}], "detailLayers": [[[-1]]]})",
       "detailLayers[0][0][0]"},
      {R"({"heightmapResolution": 2, "size": [10, 10, 10], "detailPrototypes": [{"renderMode": "Fur"}]})",
       "unknown mode \"Fur\""},
      {R"({"heightmapResolution": 2, "size": [10, 10, 10], "treePrototypes": [{"template": "a"}],
           "trees": [{"prototype": 1}]})",
       "trees[0].prototype"},
      {R"({"heightmapResolution": 2, "size": [10, 10, 10], "wavingGrass": {"tint": [1, 1]}})",
       "wavingGrass.tint"},
      {R"({"heightmapResolution": 4097, "size": [10, 10, 10], "alphamapResolution": 4096,
           "terrainLayers": [{}, {}, {}, {}, {}, {}, {}, {}]})",
       "more than"},
  };
  LogCapture logs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TerrainData t;
    // No case uses resolution 9 or height 0.25, so even a partly applied parse would show up in
    // the comparison.
    t.setHeightmapResolution(9);
    t.setHeights(0, 0, HeightGrid(9, 9, 0.25f));
    const TerrainData before = t;
    int told = 0;
    // The listener is added after the setup calls, so it counts only what the parse causes. Zero
    // calls rules out a change that is made and then undone.
    t.addHeightListener([&](const HeightChange&) { ++told; });
    const std::string error = parseTerrainJson(c.text, t);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_TRUE(t == before);
    EXPECT_EQ(told, 0);
  }
  EXPECT_TRUE(logs.lines().empty());  // errors are returned, not logged
}

TEST(TerrainFile, LoadingIntoLiveDataTellsItsListeners) {
  const fs::path dir = scratch();
  TerrainData live;
  int reshaped = 0;
  // The comparison adds 1 for a Reshaped change and 0 for other kinds, so other height changes
  // during the load do not disturb the count.
  live.addHeightListener([&](const HeightChange& c) { reshaped += c.kind == HeightChange::Kind::Reshaped; });
  const fs::path path = dir / "t.terrain.json";
  ASSERT_EQ(saveTerrainFile(path, everything()), "");
  ASSERT_EQ(loadTerrainFile(path, live), "");
  EXPECT_EQ(reshaped, 1);
  EXPECT_EQ(live.heightmapResolution(), 5);

  const std::string missing = loadTerrainFile(dir / "none.terrain.json", live);
  EXPECT_NE(missing.find("none.terrain.json: cannot be read"), std::string::npos);
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the next line reads it.
  std::ofstream(dir / "bad.terrain.json") << "{\"heightmapResolution\": 3";
  const std::string bad = loadTerrainFile(dir / "bad.terrain.json", live);
  EXPECT_NE(bad.find("bad.terrain.json: not valid JSON"), std::string::npos) << bad;
  // The broken file asked for 3, so a 5 here shows that neither failed load touched the live
  // terrain.
  EXPECT_EQ(live.heightmapResolution(), 5);
}

TEST(TerrainFile, ATruncatedOrHostileFileIsRefusedWithItsNameAndChangesNeitherItNorTheLiveTerrain) {
  const fs::path dir = scratch();
  const fs::path good = dir / "good.terrain.json";
  ASSERT_EQ(saveTerrainFile(good, everything()), "");
  const std::string text = *io::readText(good);
  TerrainData live;
  ASSERT_EQ(loadTerrainFile(good, live), "");
  const TerrainData before = live;
  // The second cut removes only the brace that closes the whole object, leaving complete fields in
  // an unfinished document. 18446744073709551616 is 2^64, one more than an unsigned 64-bit integer
  // holds, and must still be reported as out of range. 1e400 does not fit a double and fails as
  // JSON, while 1e300 fits and is caught by the size check. The byte 0xFF never occurs in UTF-8.
  const struct {
    const char* what;
    std::string text;
    const char* reason;
  } cases[] = {
      {"cut short", text.substr(0, text.size() / 2), "not valid JSON"},
      {"cut at the last brace", text.substr(0, text.rfind('}')), "not valid JSON"},
      {"sizes past the cap", R"({"heightmapResolution": 4097, "size": [1, 1, 1], "alphamapResolution": 4096,
          "detailResolution": 4096, "detailPrototypes": [{}, {}, {}, {}, {}, {}, {}, {}]})", "more than"},
      {"a size beyond 64 bits", R"({"heightmapResolution": 18446744073709551616, "size": [1, 1, 1]})",
       "outside 2 .. 4097"},
      {"not a number", R"({"heightmapResolution": 2, "size": [1, 1, 1], "heights": [[NaN, 0], [0, 0]]})",
       "not valid JSON"},
      {"past a double", R"({"heightmapResolution": 2, "size": [1e400, 1, 1]})", "not valid JSON"},
      {"past the size limit", R"({"heightmapResolution": 2, "size": [1e300, 1, 1]})", "size[0]"},
      {"nested without end", std::string(100000, '['), "not valid JSON"},
      {"not UTF-8", "{\"heightmapResolution\": 2, \"size\": [1, 1, 1], \"terrainLayers\": [{\"texture\": \"\xff\"}]}",
       "not valid JSON"},
  };
  const fs::path path = dir / "hostile.terrain.json";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(io::writeText(path, c.text));
    const std::string error = loadTerrainFile(path, live);
    // rfind with position 0 can match only at the start, so the message has to begin with the full
    // path of the file.
    EXPECT_EQ(error.rfind(path.string() + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_TRUE(live == before);
    // Loading must leave a refused file as it found it, so its contents can still be inspected or
    // repaired.
    EXPECT_EQ(io::readText(path), c.text);
  }
  EXPECT_EQ(io::readText(good), text);
}

}  // namespace
}  // namespace eng
