// The grass quality table, the strategy camera's farther grass, the grass remover and the grass generator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/camera_controls.hpp"
#include "core/scenes_controller.hpp"
#include "engine/base/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_holder.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/runtime/transform.hpp"
#include "terrain/grass_generator.hpp"
#include "terrain/terrain_grass_remover_runtime.hpp"
#include "tests/terrain/grass_ground.hpp"

namespace game::testing_terrain {
namespace {

// Keeps the strategy-camera flag of one test from the next.
class CameraFlagScope {
 public:
  // The flag is static and outlives each test's world, so the value found here is put back in the
  // destructor, also when a failed assertion leaves the test early.
  CameraFlagScope() : saved_(SavedValues::_IsInRtsCamMode) {}
  ~CameraFlagScope() { SavedValues::_IsInRtsCamMode = saved_; }

 private:
  bool saved_;
};

// A custom-variant world with full grass everywhere, its setter's authored values set apart from the
// defaults, and a real quality component on an object of its own (not yet started).
struct QualityWorld {
  // Members are destroyed in reverse order. Declared first, the scope goes last, so the saved flag
  // is written back after the world has been torn down and has the final word.
  CameraFlagScope flag;
  TerrainWorld w{{.customVariant = true}};
  GrassGround ground{w, {.alpha = 16, .detail = 16}};
  TerrainOptimizations* quality = nullptr;

  QualityWorld() {
    ground.fillAll({1, 0, 0});
    ground.apply();
    // The setter's working values are 6 and 0.1, as the no-change tests below expect. With
    // defaults of 5 and 0.15, a reading of 5 shows that the quality code copied the default, and a
    // reading of 6 shows that it left the setter alone.
    w.setter()._DefaultGrassAmount = 5;
    w.setter()._DefaultGrassSkipChance = 0.15f;
    quality = w.runtime().createObject("Quality")->addComponent<TerrainOptimizations>();
    // Neither 33 nor 0.125 occurs in the game or menu table, so finding them again later proves
    // that nothing was written to the terrain.
    terrain().setDetailObjectDistance(33);
    terrain().setDetailObjectDensity(0.125f);
  }
  eng::Terrain& terrain() { return w.sceneTerrain(); }
  // Counts the cells of layer 0 that hold any grass, out of 16 x 16 = 256. A cell adds 1 whatever
  // its amount, so the result follows the skip chance and not the density of a cell.
  int grassCells() {
    int n = 0;
    for (const int c : w.sceneTerrain().terrainData().detailLayers()[0].values) n += c > 0;
    return n;
  }
};

TEST(TerrainQuality, GameTableSetsDistanceDensityAndTheSettersGrass) {
  struct Row {
    int level;
    bool strategyCamera;
    float distance, density;
    int amount;
    float skipChance;
  };
  // The strategy camera changes the distance alone: level 1 goes from 90 to 180 and level 4 from
  // 250 to 320, with density, amount and skip chance equal in both rows. Level 0 has no grass to
  // extend, so its two rows are the same.
  const Row rows[] = {
      {0, false, 0, 0, 0, 1},          {0, true, 0, 0, 0, 1},
      {1, false, 90, 0.55f, 5, 0.81f}, {1, true, 180, 0.55f, 5, 0.81f},
      {2, false, 120, 0.65f, 5, 0.7f}, {2, true, 200, 0.65f, 5, 0.7f},
      {3, false, 190, 0.8f, 5, 0.3f},  {3, true, 270, 0.8f, 5, 0.3f},
      {4, false, 250, 1, 5, 0.15f},    {4, true, 320, 1, 5, 0.15f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("level " + std::to_string(row.level) + (row.strategyCamera ? " from the strategy camera" : ""));
    // A fresh world for each row means that the references and settings of the previous level
    // cannot satisfy this row's checks.
    QualityWorld q;
    SavedValues::_QualityLevel = row.level;
    SavedValues::_IsInRtsCamMode = row.strategyCamera;
    // Taken after the setup, which may have regrown grass itself. The check below is on the
    // difference, exactly one full regrowth per update.
    const int regrowths = q.w.setter().fullRegrowths();
    q.quality->UpdateTerrainOptimizations();  // finds the game terrain and the setter itself
    EXPECT_EQ(q.quality->_Terrain.get(), &q.terrain());
    EXPECT_EQ(q.quality->_TerrainSetter.get(), &q.w.setter());
    EXPECT_EQ(q.terrain().detailObjectDistance(), row.distance);
    EXPECT_EQ(q.terrain().detailObjectDensity(), row.density);
    EXPECT_EQ(q.w.setter()._GrassAmount, row.amount);
    EXPECT_EQ(q.w.setter()._GrassSkipChance, row.skipChance);
    EXPECT_EQ(q.w.setter().fullRegrowths(), regrowths + 1);
    // Amount 0 with skip chance 1 must empty the layer. At the other levels the cells are drawn by
    // chance, so no exact count is asked for; level 1 still leaves about 0.19 x 256 = 49 cells
    // grown.
    if (row.level == 0) {
      EXPECT_EQ(q.grassCells(), 0);
    } else {
      EXPECT_GT(q.grassCells(), 0);
    }
  }
}

TEST(TerrainQuality, HigherLevelsGrowGrassInMoreCells) {
  QualityWorld q;
  SavedValues::_IsInRtsCamMode = false;
  std::vector<int> cells;
  for (const int level : {1, 2, 3, 4}) {
    SavedValues::_QualityLevel = level;
    q.quality->UpdateTerrainOptimizations();
    // One world serves all four levels, because each update regrows the whole layer. The expected
    // counts are near 49, 77, 179 and 218, far enough apart for a strict order.
    cells.push_back(q.grassCells());
  }
  // Skip chances 0.81, 0.7, 0.3 and 0.15 over 256 cells.
  EXPECT_LT(cells[0], cells[1]);
  EXPECT_LT(cells[1], cells[2]);
  EXPECT_LT(cells[2], cells[3]);
}

TEST(TerrainQuality, MenuTableTouchesNoSetter) {
  // Each pair is distance and density. Unlike the game table, level 0 still shows grass in the
  // menu.
  const float menu[5][2] = {{180, 0.15f}, {210, 0.22f}, {260, 0.4f}, {350, 0.6f}, {550, 0.7f}};
  for (int level = 0; level < 5; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    QualityWorld q;
    q.quality->_IsMenu = true;
    q.quality->_IsMainMenuOnly = true;
    // The terrain is assigned by hand and SetTerrain is called directly, so this test covers the
    // table and not the search for the game terrain.
    q.quality->_Terrain = &q.terrain();
    SavedValues::_QualityLevel = level;
    // Set on purpose: the distances expected below are the same as without the strategy camera,
    // since the menu table has no longer variant.
    SavedValues::_IsInRtsCamMode = true;
    const int regrowths = q.w.setter().fullRegrowths();
    q.quality->SetTerrain();
    EXPECT_EQ(q.terrain().detailObjectDistance(), menu[level][0]);
    EXPECT_EQ(q.terrain().detailObjectDensity(), menu[level][1]);
    // The world does contain a setter. The menu path must neither look it up nor give it the
    // default amount, so the amount stays 6 and not 5.
    EXPECT_EQ(q.quality->_TerrainSetter.get(), nullptr);
    EXPECT_EQ(q.w.setter()._GrassAmount, 6);
    EXPECT_EQ(q.w.setter().fullRegrowths(), regrowths);
  }
}

TEST(TerrainQuality, LevelOutsideTheTableOrNoGameTerrainChangesNothing) {
  struct Case {
    const char* what;
    int level;
    bool removeMarker;
  };
  for (const Case c : {Case{"level 5", 5, false}, Case{"level -1", -1, false}, Case{"no game terrain", 2, true}}) {
    SCOPED_TRACE(c.what);
    QualityWorld q;
    // LegitTerrain is what marks the game terrain. It is destroyed at once and not at the end of a
    // frame, because the update runs before any step.
    if (c.removeMarker) q.w.runtime().destroyNow(q.terrain().getComponent<LegitTerrain>());
    SavedValues::_QualityLevel = c.level;
    const int regrowths = q.w.setter().fullRegrowths();
    // A copy, not a reference, so that the comparison at the end sets the old layers against the
    // current ones.
    const auto layers = q.terrain().terrainData().detailLayers();
    q.quality->UpdateTerrainOptimizations();
    EXPECT_EQ(q.terrain().detailObjectDistance(), 33);
    EXPECT_EQ(q.terrain().detailObjectDensity(), 0.125f);
    EXPECT_EQ(q.w.setter()._GrassAmount, 6);
    EXPECT_EQ(q.w.setter()._GrassSkipChance, 0.1f);
    EXPECT_EQ(q.w.setter().fullRegrowths(), regrowths);
    EXPECT_EQ(q.terrain().terrainData().detailLayers(), layers);
  }
}

TEST(TerrainQuality, AnImportedTerrainGetsTheSettingsNotTheOneItReplaces) {
  QualityWorld q;
  SavedValues::_IsInRtsCamMode = false;
  SavedValues::_QualityLevel = 2;
  // Registered at the hub before the import. No frame runs and no update is called after it, so
  // the import itself has to pass on the new terrain and have the level 2 settings applied.
  GameController::_I->_TerrainOptimizations = q.quality;
  q.quality->UpdateTerrainOptimizations();
  ASSERT_EQ(q.quality->_Terrain.get(), &q.terrain());
  ASSERT_TRUE(q.w.setter().Import(recordOf(std::nullopt)));
  eng::Terrain* imported = q.w.setter()._Terrain.get();
  // If the import had kept the old terrain object, the checks below would pass on settings that
  // were already there.
  ASSERT_NE(imported, &q.terrain());
  EXPECT_EQ(q.quality->_Terrain.get(), imported);
  EXPECT_EQ(imported->detailObjectDistance(), 120);
  EXPECT_EQ(imported->detailObjectDensity(), 0.65f);
}

TEST(TerrainQuality, AppliesAtStartAndAgainAQuarterSecondLater) {
  QualityWorld q;
  SavedValues::_IsInRtsCamMode = false;
  SavedValues::_QualityLevel = 1;
  q.w.step();
  EXPECT_EQ(q.terrain().detailObjectDistance(), 90);
  EXPECT_TRUE(q.quality->isScheduled("UpdateTerrainOptimizations"));
  // Changed between the two runs. The new level shows only once the scheduled run comes: after 0.2
  // s the distance is still 90, and after 0.3 s, past the quarter second, it is 190.
  SavedValues::_QualityLevel = 3;
  q.w.stepFor(0.2f);
  EXPECT_EQ(q.terrain().detailObjectDistance(), 90);
  q.w.stepFor(0.1f);
  EXPECT_EQ(q.terrain().detailObjectDistance(), 190);
  // The second run does not schedule a third, so later changes of level need an explicit update.
  EXPECT_FALSE(q.quality->isScheduled("UpdateTerrainOptimizations"));
}

TEST(TerrainQuality, StrategyCameraLengthensTheDistanceUntilThePlayerReachedTheEnd) {
  // Indexed by level, with the normal distance first and the strategy camera's second. The loop
  // leaves out level 0, where both are 0 and a switch could not be seen.
  const float distances[5][2] = {{0, 0}, {90, 180}, {120, 200}, {190, 270}, {250, 320}};
  for (int level = 1; level < 5; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    QualityWorld q;
    SavedValues::_QualityLevel = level;
    SavedValues::_IsInRtsCamMode = false;
    GameController* hub = GameController::_I.get();
    ASSERT_NE(hub, nullptr);
    hub->_TerrainOptimizations = q.quality;
    hub->_ScenesController = q.w.runtime().createObject("Scenes")->addComponent<ScenesController>();
    q.quality->_Terrain = &q.terrain();

    eng::Object* camera = q.w.runtime().createObject("Camera");
    camera->addComponent<eng::Camera>();
    // The object is already active, so adding the controls enables them at once. No step runs in
    // this test: the distance has to change within the enable and disable calls themselves.
    camera->addComponent<CameraControls>();
    EXPECT_EQ(q.terrain().detailObjectDistance(), distances[level][1]);
    camera->setActive(false);
    EXPECT_EQ(q.terrain().detailObjectDistance(), distances[level][0]);
    camera->setActive(true);
    EXPECT_EQ(q.terrain().detailObjectDistance(), distances[level][1]);
    // From here on, disabling the camera no longer shortens the distance. At level 4 it stays 320
    // and does not fall back to 250.
    hub->_ScenesController->_PlayerReachedEnd = true;
    camera->setActive(false);
    EXPECT_EQ(q.terrain().detailObjectDistance(), distances[level][1]);
  }
}

// --- The grass remover ------------------------------------------------------------------------------------

// A 64 x 32 m terrain at the origin with 16 x 16 detail cells (4 x 2 m each) and four layers.
struct RemoverWorld {
  TerrainWorld w{{.terrainPosition = {0, 0, 0}}};
  GrassGround ground{w, {.alpha = 16, .detail = 16}};

  // The size gives the cells their 4 x 2 m: 64 / 16 along x and 32 / 16 along z. Unequal sides
  // make a mix-up of rows and columns visible.
  RemoverWorld() { w.sceneTerrain().terrainData().setSize({64, 10, 32}); }
  // A box of `size` around `centre` that removes grass, padded by `pad`.
  eng::Ref<eng::Object> remover(eng::Vec3 centre, eng::Vec3 size, float pad, bool drawn = true) {
    eng::Object* o = w.runtime().createObject("Grass Remover");
    o->transform().setPosition(centre);
    o->transform().setLocalScale(size);
    if (drawn) {
      o->addComponent<eng::MeshHolder>()->setSharedMesh(eng::MeshHolder::builtIn("box"));
      o->addComponent<eng::MeshRenderer>();
    }
    o->addComponent<TerrainGrassRemoverRuntime>()->padding = pad;
    // The reference tests false once the object has been destroyed, which lets a test ask about
    // the remover after it is gone.
    return o;
  }
};

TEST(GrassRemover, ClearsEveryLayerUnderThePaddedBoxOnceAndIsGone) {
  RemoverWorld r;
  // x 16..24 and z 8..12, padded by 2: x 14..26 is columns 3 to 6, z 6..14 is rows 3 to 6.
  eng::Ref<eng::Object> o = r.remover({20, 0, 10}, {8, 1, 4}, 2);
  r.w.step();
  EXPECT_FALSE(o);
  for (int layer = 0; layer < 4; ++layer)
    for (int row = 0; row < 16; ++row)
      for (int c = 0; c < 16; ++c) {
        // The x edges at 14 and 26 cut through columns 3 and 6, and both are cleared whole. The z
        // edge at 14 lies exactly on the border between rows 6 and 7, and row 7 keeps its grass.
        const bool under = row >= 3 && row <= 6 && c >= 3 && c <= 6;
        EXPECT_EQ(r.ground.count(layer, row, c), under ? 0 : kGroundFill) << layer << ": " << row << ", " << c;
      }
}

TEST(GrassRemover, ABoxOffTheTerrainOrAnUndrawnObjectChangesNothingAndIsGone) {
  struct Case {
    const char* what;
    eng::Vec3 centre;
    bool drawn;
    const char* warning;
  };
  // Padded, the first box covers x 194 to 206 and the second z -44 to -36. Clamping such a range
  // onto the terrain would clear the cells along the edge, which the unchanged layers rule out.
  for (const Case& c : {Case{"beyond +x", {200, 0, 10}, true, nullptr}, Case{"before -z", {20, 0, -40}, true, nullptr},
                       Case{"no renderer", {20, 0, 10}, false, "TerrainGrassRemoverRuntime: Objekt nemá Renderer."}}) {
    SCOPED_TRACE(c.what);
    RemoverWorld r;
    const auto layers = r.w.sceneTerrain().terrainData().detailLayers();
    eng::LogCapture log;
    eng::Ref<eng::Object> o = r.remover(c.centre, {8, 1, 4}, 2, c.drawn);
    r.w.step();
    EXPECT_FALSE(o);
    EXPECT_EQ(r.w.sceneTerrain().terrainData().detailLayers(), layers);
    // A null warning means that the log is not checked for that case, not that it has to be empty.
    if (c.warning) {
      EXPECT_TRUE(log.contains(eng::LogLevel::Warning, c.warning));
    }
  }
}

TEST(GrassRemover, WithoutATerrainItWarnsAndIsGone) {
  eng::Runtime runtime;
  eng::Object* o = runtime.createObject("Grass Remover");
  o->addComponent<eng::MeshHolder>()->setSharedMesh(eng::MeshHolder::builtIn("box"));
  o->addComponent<eng::MeshRenderer>();
  o->addComponent<TerrainGrassRemoverRuntime>();
  // Taken before the step, because the plain pointer must not be used once the remover has
  // destroyed its object.
  eng::Ref<eng::Object> ref = o;
  eng::LogCapture log;
  runtime.step(0.02f);
  EXPECT_TRUE(log.contains(eng::LogLevel::Warning, "TerrainGrassRemoverRuntime: Nenalezen žádný Terrain."));
  EXPECT_FALSE(ref);
}

// --- The grass generator ----------------------------------------------------------------------------------

TEST(GrassGeneratorTool, RKeyRegrowsByItsOwnRulesAndOnlyTheLayersTheFlowersCountAsksFor) {
  TerrainWorld w;
  GrassGround g(w, {.alpha = 16, .detail = 16, .prototypes = 6});
  g.fillRow(0, {1, 0, 0});
  g.fillRow(1, {0.75f, 0.25f, 0});  // others under the generator's limit of 0.3
  g.fillRow(2, {0.6f, 0.4f, 0});    // above it, though the setter would grow here
  // Nothing else competes here, but the first weight itself is too low for grass, so this row ends
  // empty like row 2.
  g.fillRow(3, {0.19f, 0, 0});
  g.setTexel(8, 12, {1, 0, 0});     // read at the same row and column, not transposed
  g.apply();
  auto* generator = w.runtime().createObject("Grass Generator")->addComponent<GrassGenerator>();
  generator->_Terrain = &w.sceneTerrain();
  generator->_DefaultTerrainTemplate = &w.templateTerrain();
  generator->_DetailResolution = 16;
  generator->_TextureInfluence = 0.3f;
  generator->_FlowersCount = 2;
  // With no skipping, every cell of a suitable row must grow, which is what allows a lower bound
  // on each cell below.
  generator->_GrassSkipChance = 0;
  generator->_Detail1SkipChance = 0;
  generator->_Detail2SkipChance = 0;
  w.step(3);
  for (int layer = 0; layer < 6; ++layer) EXPECT_EQ(g.count(layer, 0, 0), kGroundFill) << "not before the key";

  w.input().tapKey(eng::Key::R);
  w.step(3);
  for (int c = 0; c < 16; ++c) {
    // Products are cut down, not rounded: 6 x 1.3 = 7.8 gives 7 at most. Likewise 2 x 1.3 = 2.6
    // gives 2, 3 x 1.3 = 3.9 gives 3, and in row 1 the range 1.875 to 4.875 gives 1 to 4.
    EXPECT_GE(g.count(0, 0, c), 3);  // 6 x (0.5 .. 1.3)
    EXPECT_LE(g.count(0, 0, c), 7);
    EXPECT_GE(g.count(1, 0, c), 1);  // amount 2
    EXPECT_LE(g.count(1, 0, c), 2);
    EXPECT_GE(g.count(2, 0, c), 1);  // amount 3
    EXPECT_LE(g.count(2, 0, c), 3);
    EXPECT_GE(g.count(0, 1, c), 1);  // 6 x 0.625 x (0.5 .. 1.3)
    EXPECT_LE(g.count(0, 1, c), 4);
    for (const int row : {2, 3}) EXPECT_EQ(g.count(0, row, c), 0);
    // A flowers count of 2 regrows layers 1 and 2 beside the grass in layer 0. The layers above
    // keep their fill even where the ground would suit them.
    for (const int layer : {3, 4, 5}) EXPECT_EQ(g.count(layer, 0, c), kGroundFill);
  }
  EXPECT_GE(g.count(0, 8, 12), 3);
  // The mirrored cell was left unpainted, so grass here would mean that row and column had been
  // swapped.
  EXPECT_EQ(g.count(0, 12, 8), 0);

  const eng::Ref<eng::Terrain> terrain = &w.sceneTerrain();
  // Clear destroys the terrain object itself, not just its grass. The step afterwards lets the
  // destruction complete before the reference is tested.
  generator->Clear();
  w.step();
  EXPECT_FALSE(terrain);
}

}  // namespace
}  // namespace game::testing_terrain
