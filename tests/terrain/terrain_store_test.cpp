// The terrain setter and store: save and load through terrain files, the checks before an import, the fit of
// saved splat grids, and the setter's start.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/io/files.hpp"
#include "engine/nav/nav_builder.hpp"
#include "engine/nav/nav_source.hpp"
#include "engine/terrain/terrain_collider.hpp"
#include "terrain/constants.hpp"
#include "terrain/serialization.hpp"
#include "tests/terrain/terrain_world.hpp"

namespace game::testing_terrain {
namespace {

using Vellacraft::Serialization;

// The folder is emptied before each test because several tests assert that a named terrain file
// does not exist.
class TerrainStore : public ::testing::Test {
 protected:
  void SetUp() override { TerrainWorld::emptyDataFolder(); }
};

// The weights of one texel in layer order, so that a whole texel can be compared with a list of
// expected weights.
std::vector<float> texel(const eng::SplatGrid& g, int r, int c) {
  std::vector<float> out;
  for (int l = 0; l < g.layers; ++l) out.push_back(g.at(r, c, l));
  return out;
}

// Whether a line holding `part` was logged (at any level).
bool logged(const eng::LogCapture& log, std::string_view part) {
  for (const eng::LogCapture::Line& line : log.lines())
    if (line.text.find(part) != std::string::npos) return true;
  return false;
}

bool errorLogged(const eng::LogCapture& log, std::string_view part = "") {
  for (const eng::LogCapture::Line& line : log.lines())
    if (line.level == eng::LogLevel::Error && line.text.find(part) != std::string::npos) return true;
  return false;
}

// --- Save, then load in a fresh scene ------------------------------------------------------------------

TEST_F(TerrainStore, SavedTerrainLoadsIntoAFreshSceneAsAnImportedGameTerrain) {
  // Copied out of the first world, which is destroyed at the end of the block. The second world
  // can then get these values only through the file.
  eng::TerrainData saved;
  {
    // The position differs from the (-3, 0, -4) of the second world's terrain, so the position
    // check further down can tell which of the two a load uses.
    TerrainWorld a({.terrainPosition = {55, 0, 77}, .terrainSeed = 2.0f});
    a.step();
    saved = a.sceneTerrain().terrainData();
    std::string error;
    ASSERT_TRUE(a.saving().OnSave("Hill 4", &error)) << error;
  }
  ASSERT_TRUE(eng::io::isFile(TerrainWorld::terrainFile("Hill 4")));
  EXPECT_EQ(Vellacraft::Constants::SAVE_FILE_DIRECTORY(), sharedDataFolder().string());

  TerrainWorld b;
  SavedValues::_QualityLevel = 3;
  b.step();
  eng::Terrain* old = &b.sceneTerrain();
  // Counted after the first step, so that the regrowth done at the start is not taken for one
  // caused by the load.
  const int regrowths = b.setter().fullRegrowths();
  eng::LogCapture log;
  std::string error;
  ASSERT_TRUE(b.saving().OnLoad("Hill 4", &error)) << error;
  EXPECT_TRUE(log.contains("CESTA : " + TerrainWorld::terrainFile("Hill 4").string()));
  EXPECT_TRUE(log.contains("ZAVOLAL SE IMPORT"));
  for (int layer = 0; layer < 4; ++layer) EXPECT_TRUE(log.contains("nacten layer travy " + std::to_string(layer)));

  eng::Terrain* t = b.setter()._Terrain.get();
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t, old);
  // The replaced terrain is only marked for destruction at this point. It leaves the list of live
  // terrains with the next step, which is why that list is checked after another step.
  EXPECT_TRUE(old->object().isDestroying());
  const eng::TerrainData& d = t->terrainData();
  EXPECT_EQ(d.heights(), saved.heights());
  EXPECT_EQ(d.alphamaps(), saved.alphamaps());  // already normalised: the fit keeps every bit
  EXPECT_EQ(d.size(), eng::Vec3(80, 20, 60));
  // Where the scene's terrain stood, not where the saved one did.
  EXPECT_EQ(t->position(), eng::Vec3(-3, 0, -4));
  EXPECT_EQ(t->object().layer(), 10);
  EXPECT_EQ(t->object().tag(), "Terrain");
  EXPECT_EQ(t->transform().parent(), &b.setter().transform());
  EXPECT_NE(t->getComponent<LegitTerrain>(), nullptr);
  EXPECT_NE(t->getComponent<eng::NavSource>(), nullptr);
  EXPECT_NE(t->getComponent<eng::TerrainCollider>(), nullptr);
  EXPECT_EQ(t->heightmapPixelError, 5);
  EXPECT_EQ(t->basemapDistance, 250);
  EXPECT_TRUE(t->castShadows);
  EXPECT_FALSE(t->reflectionProbes);
  EXPECT_FALSE(t->heightmapRayTracing);
  EXPECT_TRUE(t->allowAutoConnect);
  // The template's content, the setter's resolutions and the settings' layers.
  const eng::TerrainData& tpl = b.templateTerrain().terrainData();
  EXPECT_EQ(d.terrainLayers(), fourLayers());
  EXPECT_EQ(d.baseMapResolution(), 64);
  EXPECT_EQ(d.detailResolution(), kDetailRes);
  EXPECT_EQ(d.detailResolutionPerPatch(), 4);
  EXPECT_EQ(d.detailPrototypes(), tpl.detailPrototypes());
  EXPECT_EQ(d.detailLayers(), tpl.detailLayers());  // copied, not the saved grass
  EXPECT_EQ(d.wavingGrass(), tpl.wavingGrass());
  EXPECT_EQ(d.treeInstances(), tpl.treeInstances());
  EXPECT_EQ(b.setter().fullRegrowths(), regrowths + 1);
  EXPECT_EQ(b.quality().updates, 1);

  b.step();
  EXPECT_EQ(b.liveTerrains(), std::vector<eng::Terrain*>({t}));
  // Level 0 turns shadow casting off where level 3 had it on, and the level is read at import. The
  // second load replaces the terrain again, so the check goes through the setter and not through
  // t.
  SavedValues::_QualityLevel = 0;
  ASSERT_TRUE(b.saving().OnLoad("Hill 4"));
  EXPECT_FALSE(b.setter()._Terrain->castShadows);
}

TEST_F(TerrainStore, ExportTakesTheWholeTerrainAndTheTemplatesGrassWindow) {
  TerrainWorld w({.terrainPosition = {12.5f, 3, -7.25f}});
  w.step();
  const eng::TerrainData& d = w.sceneTerrain().terrainData();
  // The template's detail grid is wider than the live one: cells past the live grid are 0.
  eng::TerrainData bigger = w.templateTerrain().terrainData();
  // Resized on a copy that is then assigned back whole. The live terrain keeps its smaller grid,
  // and the exported grid must take its 12 x 12 size from the template.
  bigger.setDetailResolution(12, 4);
  w.templateTerrain().terrainData() = bigger;

  const std::optional<TerrainFileData> record = w.setter().Export();
  ASSERT_TRUE(record);
  ASSERT_EQ(record->terrains.size(), 1u);
  const TerrainSaveData& e = record->terrains[0];
  EXPECT_EQ(e.posX, 12.5f);
  EXPECT_EQ(e.posZ, -7.25f);
  EXPECT_EQ(e.mapSizeX, 80);
  EXPECT_EQ(e.mapSizeY, 20);
  EXPECT_EQ(e.mapSizeZ, 60);
  EXPECT_EQ(e.heightMap, d.heights());
  EXPECT_EQ(e.splatMap, d.alphamaps());
  ASSERT_TRUE(e.detailMap);
  ASSERT_EQ(e.detailMap->rows, 12);
  ASSERT_EQ(e.detailMap->columns, 12);
  // Cell (7, 7) still lies on the live grid and keeps its grass count of 9. Cells (7, 8) and (11,
  // 0) lie past it and must come out as 0, not be read from beyond the grid.
  EXPECT_EQ(e.detailMap->at(7, 7), 9);
  EXPECT_EQ(e.detailMap->at(7, 8), 0);
  EXPECT_EQ(e.detailMap->at(11, 0), 0);

  // The template gives the size of the grass window, so without one the record has no detail grid.
  // The export itself still succeeds.
  w.setter()._DefaultTerrainTemplate = nullptr;
  EXPECT_FALSE(w.setter().Export()->terrains[0].detailMap);
}

TEST_F(TerrainStore, WithoutALiveTerrainNothingIsExportedOrWritten) {
  TerrainWorld w;
  w.step();
  // Clear leaves the setter without a live terrain. Export then returns no record, and OnSave has
  // to stop before it creates a file.
  w.setter().Clear();
  eng::LogCapture log;
  std::string error;
  EXPECT_FALSE(w.setter().Export(&error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(w.saving().OnSave("Empty", &error));
  EXPECT_FALSE(eng::io::exists(TerrainWorld::terrainFile("Empty")));
  EXPECT_TRUE(log.contains(eng::LogLevel::Error, "TerrainSetter: no live terrain to export"));
}

TEST_F(TerrainStore, BytesAreWrittenUnchangedAndAFailedWriteKeepsTheOldFile) {
  TerrainWorld w;
  w.step();
  // These bytes are not the output of the serializer. That the write succeeds shows that
  // SaveTerrainBytes does not check what it is given; judging the content is left to the load.
  const eng::io::Bytes downloaded = {0x1f, 0x8b, 1, 2, 3};
  eng::LogCapture log;
  ASSERT_TRUE(w.saving().SaveTerrainBytes("Shared", downloaded));
  EXPECT_TRUE(log.contains("CESTA : " + TerrainWorld::terrainFile("Shared").string()));
  EXPECT_EQ(eng::io::readBytes(TerrainWorld::terrainFile("Shared")), downloaded);

  // The rename is the step at which an atomic write puts the new content in place of the old file.
  // The hook is shared by the whole process, so the previous one is kept and put back, or writes
  // in later tests would fail as well.
  const eng::io::AtomicWriteFault previous =
      eng::io::setAtomicWriteFault([](eng::io::AtomicWriteStep step, const eng::io::Path&) {
        return step == eng::io::AtomicWriteStep::Rename;
      });
  std::string error;
  EXPECT_FALSE(w.saving().OnSave("Shared", &error));
  EXPECT_FALSE(error.empty());
  // Cleared so that the second failure has to set its own message and cannot pass on the one left
  // by OnSave.
  error.clear();
  EXPECT_FALSE(w.saving().SaveTerrainBytes("Shared", {9, 9}, &error));
  eng::io::setAtomicWriteFault(previous);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(eng::io::readBytes(TerrainWorld::terrainFile("Shared")), downloaded);

  // The path is built from the name alone; no file called x exists here.
  EXPECT_EQ(w.saving().GetSavePath("x"), sharedDataFolder().string() + "/x.txt");
  // OnDelete takes the full path of the file, while OnSave and OnLoad take the bare name.
  EXPECT_TRUE(w.saving().OnDelete(TerrainWorld::terrainFile("Shared").string()));
  EXPECT_FALSE(eng::io::exists(TerrainWorld::terrainFile("Shared")));
}

// --- Loads that fail leave the live terrain as it was ---------------------------------------------------

TEST_F(TerrainStore, RefusedLoadsLeaveTheLiveTerrainUntouched) {
  // One way to make a load fail. damageRecord changes the exported record before it is serialized,
  // which gives a readable file with content the import must refuse; damageBlob changes the
  // finished bytes, so that reading them fails. A null function skips its step.
  struct Case {
    const char* name;
    bool withTemplate;
    std::function<void(TerrainFileData&)> damageRecord;
    std::function<void(eng::io::Bytes&)> damageBlob;
  };
  // The last case damages nothing: its file is good, and the missing template alone makes the load
  // fail.
  const std::vector<Case> cases = {
      {"truncated file", true, nullptr, [](eng::io::Bytes& b) { b.resize(b.size() / 2); }},
      {"flipped CRC byte", true, nullptr, [](eng::io::Bytes& b) { b[b.size() - 6] ^= 0x40; }},
      {"zero width", true, [](TerrainFileData& r) { r.terrains[0].mapSizeX = 0; }, nullptr},
      {"negative height range", true, [](TerrainFileData& r) { r.terrains[0].mapSizeY = -5; }, nullptr},
      {"size past the limit", true, [](TerrainFileData& r) { r.terrains[0].mapSizeZ = 16385; }, nullptr},
      {"no heights", true, [](TerrainFileData& r) { r.terrains[0].heightMap.reset(); }, nullptr},
      {"empty height grid", true, [](TerrainFileData& r) { r.terrains[0].heightMap = eng::HeightGrid(0, 5); },
       nullptr},
      {"second entry bad", true,
       [](TerrainFileData& r) {
         // The first entry stays good, so this case requires the whole list to be checked before
         // the live terrain is touched.
         r.terrains.push_back(r.terrains[0]);
         r.terrains[1].heightMap.reset();
       },
       nullptr},
      {"no template", false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for the whole test, so each case empties the folder and builds its own
    // world.
    TerrainWorld::emptyDataFolder();
    TerrainWorld w({.withTemplate = c.withTemplate});
    w.step();
    TerrainFileData record = *w.setter().Export();
    if (c.damageRecord) c.damageRecord(record);
    eng::io::Bytes blob = *Serialization::SerializeCompressed(record);
    if (c.damageBlob) c.damageBlob(blob);
    ASSERT_TRUE(w.saving().SaveTerrainBytes("Bad", blob));

    eng::Terrain* live = &w.sceneTerrain();
    // A copy, not a reference: a reference would follow any change to the live terrain and the
    // comparison would pass regardless.
    const eng::TerrainData before = live->terrainData();
    const int regrowths = w.setter().fullRegrowths();
    eng::LogCapture log;
    std::string error;
    EXPECT_FALSE(w.saving().OnLoad("Bad", &error));
    EXPECT_FALSE(error.empty());
    // The import message must be absent, so the refusal has to come before the import begins and
    // not halfway through it.
    EXPECT_EQ(log.count("ZAVOLAL SE IMPORT"), 0);
    EXPECT_TRUE(errorLogged(log));
    // Destruction takes effect with a step, so the world runs once more before the checks; a
    // terrain wrongly marked for removal would be gone by then.
    w.step();
    EXPECT_EQ(w.setter()._Terrain.get(), live);
    EXPECT_TRUE(live->terrainData() == before);
    EXPECT_EQ(w.liveTerrains().size(), 1u);
    EXPECT_EQ(w.setter().fullRegrowths(), regrowths);
  }
}

TEST_F(TerrainStore, ANameWithoutAFileKeepsTheTerrainLoadedBefore) {
  TerrainWorld w;
  w.step();
  ASSERT_TRUE(w.saving().OnSave("One"));
  ASSERT_TRUE(w.saving().OnLoad("One"));
  eng::Terrain* loaded = w.setter()._Terrain.get();
  eng::LogCapture log;
  // A name without a file is not an error: OnLoad returns true, but it neither logs a path nor
  // starts an import.
  EXPECT_TRUE(w.saving().OnLoad("Missing"));
  EXPECT_EQ(w.setter()._Terrain.get(), loaded);
  EXPECT_FALSE(logged(log, "CESTA : "));
  EXPECT_FALSE(log.contains("ZAVOLAL SE IMPORT"));
}

// --- Import: entries, heights, grass --------------------------------------------------------------------

TEST_F(TerrainStore, EntriesDecideHowManyTerrainsStand) {
  TerrainWorld w;
  w.step();
  TerrainFileData two = recordOf(std::nullopt);
  two.terrains.push_back(two.terrains[0]);
  // A different width tells the second entry from the first, so the checks can show which one the
  // setter holds.
  two.terrains[1].mapSizeX = 40;
  ASSERT_TRUE(w.setter().Import(two));
  w.step();
  std::vector<eng::Terrain*> live = w.liveTerrains();
  ASSERT_EQ(live.size(), 2u);
  // Every entry gets its own terrain, all at the same position, and the setter keeps the last one
  // as its live terrain.
  EXPECT_EQ(w.setter()._Terrain.get(), live[1]);
  EXPECT_EQ(live[1]->terrainData().size().x, 40);
  for (eng::Terrain* t : live) EXPECT_EQ(t->position(), eng::Vec3(-3, 0, -4));

  // An empty list only removes the live one.
  ASSERT_TRUE(w.setter().Import(TerrainFileData{}));
  w.step();
  EXPECT_EQ(w.setter()._Terrain.get(), nullptr);
  // The setter no longer refers to the first of the two terrains, so it stays in the scene. The
  // second is destroyed by the step above, and its pointer in the list must not be followed any
  // more.
  EXPECT_EQ(w.liveTerrains(), std::vector<eng::Terrain*>({live[0]}));
  w.setter().FillHolesInTerrain();  // without a live terrain: nothing
}

TEST_F(TerrainStore, HeightsGoInFromTheOriginClippedAndClamped) {
  TerrainWorld w;
  w.step();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Two rows by three columns, with a NaN, a value above 1 and a negative one in the first row.
  eng::HeightGrid small(2, 3, 0.25f);
  small.at(0, 0) = nan;
  small.at(0, 1) = 7.0f;
  small.at(0, 2) = -1.0f;
  ASSERT_TRUE(w.setter().Import(recordOf(std::nullopt, small)));
  const eng::TerrainData& d = w.setter()._Terrain->terrainData();
  EXPECT_EQ(d.heightmapResolution(), kHeightRes);
  // A grid is indexed by row and then column, height by column and then row: the 7 stored at (0,
  // 1) is read as height(1, 0) and clamped to 1. The NaN and the -1 both become 0.
  EXPECT_EQ(d.height(0, 0), 0.0f);
  EXPECT_EQ(d.height(1, 0), 1.0f);
  EXPECT_EQ(d.height(2, 0), 0.0f);
  EXPECT_EQ(d.height(2, 1), 0.25f);
  // Column 3 and row 2 lie just outside the 2 x 3 source, so these samples are 0.
  EXPECT_EQ(d.height(3, 0), 0.0f);
  EXPECT_EQ(d.height(0, 2), 0.0f);

  // The opposite case: a source larger than the terrain is cut to its resolution, and the terrain
  // is not resized to fit.
  ASSERT_TRUE(w.setter().Import(recordOf(std::nullopt, eng::HeightGrid(40, 40, 0.75f))));
  EXPECT_EQ(w.setter()._Terrain->terrainData().heights(), eng::HeightGrid(kHeightRes, kHeightRes, 0.75f));
}

TEST_F(TerrainStore, CustomVariantGrassFollowsTheFittedGrassLayer) {
  TerrainWorld w({.customVariant = true});
  w.step();
  // A wider template grid than the alphamap: cells past it are 0.
  eng::TerrainData tpl = w.templateTerrain().terrainData();
  tpl.setDetailResolution(20, 4);
  w.templateTerrain().terrainData() = tpl;
  // No regrowth after the import (the template's 20 cells stay), so the first guess shows.
  w.setter()._DetailResolution = 0;
  w.setter()._GrassLayer = 1;
  w.setter()._GrassAmount = 6;
  eng::SplatGrid splat(kAlphaRes, kAlphaRes, 2, 0.5f);
  splat.at(3, 4, 0) = 0.25f;
  // The two weights of this texel still add up to 1, so the fit leaves the 0.75 as it is.
  splat.at(3, 4, 1) = 0.75f;
  eng::LogCapture log;
  ASSERT_TRUE(w.setter().Import(recordOf(splat)));
  // This variant works its grass out from the splat weights, so the messages about copying the
  // template's layers must not appear.
  EXPECT_FALSE(logged(log, "nacten layer travy"));
  const eng::TerrainData& d = w.setter()._Terrain->terrainData();
  // A detail cell takes the weight at the same row and column, without scaling between the 20
  // detail cells and the coarser alphamap. That is why the raised weight at texel (3, 4) shows in
  // cell (3, 4).
  const eng::DetailGrid& grass = d.detailLayers()[0];
  EXPECT_EQ(grass.at(0, 0), 3);   // 0.5 x 6
  EXPECT_EQ(grass.at(3, 4), 4);   // 0.75 x 6 = 4.5, truncated
  EXPECT_EQ(grass.at(0, 16), 0);  // past the alphamap
  EXPECT_EQ(grass.at(19, 0), 0);
  EXPECT_EQ(d.detailLayers()[1], eng::DetailGrid(20, 20, 0));  // left to the regrowth
}

TEST_F(TerrainStore, MissingTemplateDetailLayersAreSkipped) {
  TerrainWorld w;
  w.step();
  w.setter()._DetailPrototypeLayers = 6;  // the template has three
  eng::LogCapture log;
  ASSERT_TRUE(w.setter().Import(recordOf(std::nullopt)));
  // The message appears for index 5 although the template has no such layer, so it follows the
  // number of layers asked for and not the number copied.
  EXPECT_TRUE(log.contains("nacten layer travy 5"));
  EXPECT_EQ(w.setter()._Terrain->terrainData().detailLayers(), w.templateTerrain().terrainData().detailLayers());
}

// --- Fitting a saved splat grid -------------------------------------------------------------------------

eng::TerrainData fitTarget(int resolution, int layers) {
  eng::TerrainData d;
  d.setAlphamapResolution(resolution);
  // Default-made layers will do, since the expected results depend on how many layers there are
  // and not on what they hold.
  d.setTerrainLayers(std::vector<eng::TerrainLayer>(static_cast<std::size_t>(layers)));
  return d;
}

TEST(TerrainSplatFit, ALargerSourceIsReadAtHalfEvenRoundedRowsAndColumns) {
  // Six rows into five: the middle target row lies at source row 2.5, which goes to 2.
  eng::SplatGrid source(6, 6, 2);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) {
      // Layer 0 encodes the source row and layer 1 the source column, so the fitted weights show
      // which texel was read. Both start at 1, which keeps every sum well above 0.
      source.at(r, c, 0) = static_cast<float>(1 + r);
      source.at(r, c, 1) = static_cast<float>(1 + 10 * c);
    }
  const eng::SplatGrid fitted = TerrainSetter::FixSplatmapForTerrain(source, fitTarget(5, 2));
  // Target row r reads source row r / 4 x 5, which gives 0, 1.25, 2.5, 3.75 and 5. Target texel
  // (2, 3) thus reads source texel (2, 4) with the values 3 and 41, and its weights are 3/44 and
  // 41/44.
  const int expected[5] = {0, 1, 2, 4, 5};
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) {
      const float a = static_cast<float>(1 + expected[r]);
      const float b = static_cast<float>(1 + 10 * expected[c]);
      EXPECT_FLOAT_EQ(fitted.at(r, c, 0), a / (a + b)) << r << "," << c;
      EXPECT_FLOAT_EQ(fitted.at(r, c, 1), b / (a + b)) << r << "," << c;
    }

  // 1024 rows into 512: row r reads row round-half-even(r / 511 x 1023).
  eng::SplatGrid tall(1024, 1, 2, 0.0f);
  for (int r : {2, 510, 1023}) tall.at(r, 0, 1) = 1.0f;
  const eng::SplatGrid big = TerrainSetter::FixSplatmapForTerrain(tall, fitTarget(512, 2));
  // Row 1 lies at 2.002 and reads row 2, row 255 lies at 510.499 and reads row 510, and row 511
  // reads the last row, 1023, where plain doubling would stop at 1022.
  for (int r : {1, 255, 511}) EXPECT_EQ(big.at(r, 0, 1), 1.0f) << r;
  // The source rows read here hold no weight in either layer. Such a texel becomes 1 in layer 0,
  // so layer 1 stays 0. Row 256, for example, lies at 512.501 and reads row 513.
  for (int r : {0, 2, 254, 256, 510}) EXPECT_EQ(big.at(r, 0, 1), 0.0f) << r;
}

TEST(TerrainSplatFit, LayersAreCutOrPaddedAndEveryTexelNormalised) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::vector<float> source;
    std::vector<float> expected;
  };
  // Layers are cut before the weights are normalised: in the first case the four kept ones add up
  // to 0.5 and are doubled, while the dropped 0.3 and 0.2 have no influence. A sum of 0 cannot be
  // divided by, so the whole weight goes to the first layer. A tiny sum past the threshold is
  // still normalised and keeps its own layer.
  const std::vector<Case> cases = {
      {"six into four", {0.125f, 0.25f, 0.0625f, 0.0625f, 0.3f, 0.2f}, {0.25f, 0.5f, 0.125f, 0.125f}},
      {"two into four", {0.25f, 0.75f}, {0.25f, 0.75f, 0, 0}},
      {"sum above one", {1, 3, 0, 4}, {0.125f, 0.375f, 0, 0.5f}},
      {"all zero", {0, 0, 0, 0}, {1, 0, 0, 0}},
      {"sum at the threshold", {0.000001f, 0, 0, 0}, {1, 0, 0, 0}},
      {"just past it", {0, 0.000002f, 0, 0}, {0, 1, 0, 0}},
      {"bad weights count as 0", {nan, -1, inf, 0.5f}, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::SplatGrid source(2, 2, static_cast<int>(c.source.size()));
    for (int r = 0; r < 2; ++r)
      for (int col = 0; col < 2; ++col)
        for (int l = 0; l < source.layers; ++l) source.at(r, col, l) = c.source[static_cast<std::size_t>(l)];
    const eng::SplatGrid fitted = TerrainSetter::FixSplatmapForTerrain(source, fitTarget(2, 4));
    ASSERT_EQ(fitted.rows, 2);
    ASSERT_EQ(fitted.layers, 4);
    // The texels are all alike, so one stands for the rest. The vectors are compared exactly,
    // which works because the expected weights are fractions that a float holds without rounding.
    EXPECT_EQ(texel(fitted, 1, 1), c.expected);
  }
}

TEST(TerrainSplatFit, NoUsableSourceGivesTheTerrainsOwnAlphamaps) {
  eng::TerrainData d = fitTarget(4, 4);
  // Even weights of 0.25 differ from the 1, 0, 0, 0 that a texel without weight gets, so the
  // checks can tell the terrain's own alphamaps from a normalised empty source.
  const eng::SplatGrid own(4, 4, 4, 0.25f);
  ASSERT_TRUE(d.setAlphamaps(0, 0, own));
  EXPECT_EQ(TerrainSetter::FixSplatmapForTerrain(std::nullopt, d), own);
  // A grid that is present but has no rows, no columns or no layers counts as no source, just like
  // a missing one.
  for (const eng::SplatGrid& empty : {eng::SplatGrid(0, 4, 4), eng::SplatGrid(4, 0, 4), eng::SplatGrid(4, 4, 0)})
    EXPECT_EQ(TerrainSetter::FixSplatmapForTerrain(empty, d), own);
}

// --- The setter's start and frames ----------------------------------------------------------------------

TEST_F(TerrainStore, StartCloneReplacesTheSandboxTerrainByItsImportedCopy) {
  TerrainWorld w({.terrainPosition = {6, 1, 8}, .sandbox = true});
  // Set before the first step, because the setter's start reads the flag during that step.
  SavedValues::_CreateCloneOnBeginning = true;
  // Copied before the step in which the scene's terrain is saved as AutoSave and replaced by the
  // import of that file.
  const eng::TerrainData scene = w.sceneTerrain().terrainData();
  w.step();
  EXPECT_FALSE(SavedValues::_CreateCloneOnBeginning);
  ASSERT_TRUE(eng::io::isFile(TerrainWorld::terrainFile("AutoSave")));
  eng::Terrain* copy = w.setter()._Terrain.get();
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, &w.sceneTerrain());
  EXPECT_EQ(copy->terrainData().heights(), scene.heights());
  EXPECT_EQ(copy->position(), eng::Vec3(6, 1, 8));
  // The setter takes its default position from the scene's terrain, and imports place terrains
  // there. This is what puts the copy exactly where the original stood.
  EXPECT_EQ(w.setter()._DefaultTerrainPosition, eng::Vec3(6, 1, 8));
  const std::optional<TerrainFileData> file =
      Serialization::DeserializeCompressed(*eng::io::readBytes(TerrainWorld::terrainFile("AutoSave")));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->terrains[0].heightMap, scene.heights());
}

TEST_F(TerrainStore, StartCloneWhoseSaveFailsKeepsTheTerrainTheOldFileAndTheFlag) {
  const eng::io::Bytes older = *Serialization::SerializeCompressed(recordOf(std::nullopt));
  ASSERT_TRUE(eng::io::writeBytes(TerrainWorld::terrainFile("AutoSave"), older));
  TerrainWorld w({.sandbox = true});
  SavedValues::_CreateCloneOnBeginning = true;
  // The fault is active only during the step in which the start copy is saved, and it is removed
  // before the files are read back.
  const eng::io::AtomicWriteFault previous = eng::io::setAtomicWriteFault(
      [](eng::io::AtomicWriteStep step, const eng::io::Path&) { return step == eng::io::AtomicWriteStep::Write; });
  eng::LogCapture log;
  w.step();
  eng::io::setAtomicWriteFault(previous);
  // The flag is cleared only once the copy has been made. After a failed save it stays set, no
  // import follows and the scene's terrain remains the live one.
  EXPECT_TRUE(SavedValues::_CreateCloneOnBeginning);
  EXPECT_EQ(w.setter()._Terrain.get(), &w.sceneTerrain());
  EXPECT_EQ(eng::io::readBytes(TerrainWorld::terrainFile("AutoSave")), older);
  EXPECT_FALSE(log.contains("ZAVOLAL SE IMPORT"));
  EXPECT_TRUE(errorLogged(
      log, "TerrainSetter: the start copy of the terrain is not made: Terrain of \"AutoSave\" not written"));
}

TEST_F(TerrainStore, NoStartCloneOutsideASandboxOrWithoutTheFlag) {
  for (const bool sandbox : {false, true}) {
    TerrainWorld w({.sandbox = sandbox});
    // Each round meets exactly one of the two conditions: the flag without a sandbox, then a
    // sandbox without the flag. Neither is enough alone, and the flag must keep its value both
    // times.
    SavedValues::_CreateCloneOnBeginning = !sandbox;
    w.step();
    EXPECT_EQ(w.setter()._Terrain.get(), &w.sceneTerrain());
    EXPECT_EQ(SavedValues::_CreateCloneOnBeginning, !sandbox);
    EXPECT_FALSE(eng::io::exists(TerrainWorld::terrainFile("AutoSave")));
  }
}

TEST_F(TerrainStore, LateStartFillsTheHolesAfterAThirdOfASecond) {
  TerrainWorld w;
  eng::TerrainData& d = w.sceneTerrain().terrainData();
  // In a hole grid false marks a hole and true marks solid ground, so this cuts a 2 x 2 hole at
  // (3, 4).
  d.setHoles(3, 4, eng::HoleGrid(2, 2, false));
  EXPECT_EQ(w.setter()._DefaultGrassAmount, 6);
  EXPECT_EQ(w.setter()._DefaultGrassSkipChance, 0.1f);
  w.step();
  EXPECT_EQ(w.setter().fullRegrowths(), 1);
  // This wait ends short of a third of a second and the next one, at 0.34 s in total, just past
  // it, so the fill and its regrowth must fall between the two checks.
  w.stepFor(0.28f);
  EXPECT_TRUE(d.isHole(3, 4));
  EXPECT_EQ(w.setter().fullRegrowths(), 1);
  w.stepFor(0.06f);
  EXPECT_FALSE(d.isHole(3, 4));
  // Holes belong to the cells between height samples, so the grid has one cell fewer than samples
  // on each side.
  EXPECT_EQ(d.holes(), eng::HoleGrid(kHeightRes - 1, kHeightRes - 1, true));
  EXPECT_EQ(w.setter().fullRegrowths(), 2);
}

TEST_F(TerrainStore, GrassRegrowsOnMouseReleasesOnlyWhileProEditing) {
  TerrainWorld w;
  // Waits past the late start, whose own regrowth would otherwise be counted as one caused by the
  // mouse.
  w.stepFor(0.5f);
  const int before = w.setter().fullRegrowths();
  w.input().click(0, {10, 10});
  w.step(3);
  EXPECT_EQ(w.setter().fullRegrowths(), before);

  SavedValues::_IsProEditing = true;
  w.input().mouseDown(0, {10, 10});
  // Pressing and holding the button must not regrow anything. Only the release does, and just once
  // although three frames follow it.
  w.step(3);
  EXPECT_EQ(w.setter().fullRegrowths(), before);
  w.input().mouseUp(0, {10, 10});
  w.step(3);
  EXPECT_EQ(w.setter().fullRegrowths(), before + 1);
  // Releasing button 1 changes nothing even while pro editing is on; only button 0 counts.
  w.input().click(1, {10, 10});
  w.step(3);
  EXPECT_EQ(w.setter().fullRegrowths(), before + 1);
}

// Writes its switches into one string, so a single comparison checks both their number and their
// order.
class EnableCounter : public eng::Component {
 public:
  std::string calls;
  void onEnable() override { calls += "on "; }
  void onDisable() override { calls += "off "; }
};

TEST_F(TerrainStore, RebakeSwitchesTheNavigationBuilderOffAndOnAgain) {
  TerrainWorld w;
  eng::Object* nav = w.runtime().createObject("Navigation");
  auto* builder = nav->addComponent<eng::NavBuilder>();
  // Sits on the same object as the builder and hears only its own switches. The expected calls
  // therefore mean that the setter switches the whole object and not just the builder component.
  auto* counter = nav->addComponent<EnableCounter>();
  w.setter()._NavmeshBuilder = builder;
  w.step();
  // Drops whatever was recorded while the object was set up, so that only the rebake's own
  // switches are compared.
  counter->calls.clear();
  w.setter().RebakeNavmesh();
  EXPECT_EQ(counter->calls, "off on ");
  EXPECT_TRUE(builder->isActiveAndEnabled());
  w.setter()._NavmeshBuilder = nullptr;
  w.setter().RebakeNavmesh();  // without a builder: nothing
}

}  // namespace
}  // namespace game::testing_terrain
