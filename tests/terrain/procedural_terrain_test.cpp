// The terrain generator: its derived values, the height pass's borders, the splat painting's sums and
// warnings, the press and two-frame countdown with the road network's calls, the tree scatter's limits and
// the clear commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/ui/ui_slider.hpp"
#include "frontend/fonts_setup.hpp"
#include "sandbox/item.hpp"
#include "sandbox/sandbox_history.hpp"
#include "terrain/legit_terrain.hpp"
#include "terrain/procedural_terrain_runtime.hpp"
#include "terrain/terrain_setter.hpp"
#include "tests/terrain/road_world.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace game {
void registerGameTypes();
namespace {

using eng::Vec3;
using testing_roads::RoadWorld;

eng::Terrain* addTerrain(testing_field::FieldWorld& w, int res, const Vec3& size, int alphaRes, int layers) {
  eng::TerrainData d;
  d.setHeightmapResolution(res);
  d.setSize(size);
  d.setHeights(0, 0, eng::HeightGrid(res, res, 0.25f));
  d.setAlphamapResolution(alphaRes);
  d.setTerrainLayers(std::vector<eng::TerrainLayer>(static_cast<size_t>(layers)));
  eng::Object* o = eng::createTerrainObject(w.runtime(), d, 8, "Terrain", nullptr);
  o->addComponent<LegitTerrain>();
  return o->getComponent<eng::Terrain>();
}

ProceduralTerrainRuntime* generator(testing_field::FieldWorld& w) {
  registerGameTypes();  // the tree templates are copied through the class descriptions
  auto* g = w.object("Procedural Terrain")->addComponent<ProceduralTerrainRuntime>();
  g->randomizeSeedOnGenerate = false;
  return g;
}

TEST(ProceduralTerrain, DerivedValuesFollowRoughnessAndSmoothing) {
  ProceduralTerrainRuntime p;
  struct Octaves {
    float roughness;
    int octaves;
  } octaves[] = {{0, 3}, {1, 7}, {-2, 3}, {5, 7}, {0.375f, 4} /* 4.5 to even */, {0.625f, 6} /* 5.5 */, {0.55f, 5}};
  for (const Octaves& c : octaves) {
    SCOPED_TRACE(c.roughness);
    p.roughness = c.roughness;
    EXPECT_EQ(p.derived().octaves, c.octaves);
  }
  struct Passes {
    float postSmooth;
    int passes;
  } passes[] = {{0.05f, 1}, {0.001f, 0}, {0.0005f, 0}, {0, 0}, {0.15f, 1}, {0.25f, 2}, {0.5f, 3}, {40, 6}};
  for (const Passes& c : passes) {
    SCOPED_TRACE(c.postSmooth);
    p.postSmooth = c.postSmooth;
    EXPECT_EQ(p.derived().blurPasses, c.passes);
  }
}

TEST(ProceduralTerrain, HeightsStayInRangeAndBordersAreNeitherErodedNorBlurred) {
  RoadWorld w;
  eng::Terrain* t = addTerrain(w, 513, {512, 100, 512}, 512, 4);
  ProceduralTerrainRuntime* g = generator(w);
  g->amplitude = 1;  // the steepest ground, so that erosion has work on every pass
  g->GenerateHeights();
  const eng::HeightGrid worked = t->terrainData().heights();
  for (const float h : worked.values) {
    ASSERT_GE(h, 0.0f);
    ASSERT_LE(h, 1.0f);
  }
  g->applyErosion = false;
  g->postSmooth = 0;
  g->GenerateHeights();
  const eng::HeightGrid raw = t->terrainData().heights();
  int changedInside = 0;
  for (int i = 0; i < 513; ++i)
    for (int j = 0; j < 513; ++j) {
      const bool border = i == 0 || j == 0 || i == 512 || j == 512;
      if (border) {
        ASSERT_EQ(worked.at(i, j), raw.at(i, j)) << i << "," << j;
      } else if (worked.at(i, j) != raw.at(i, j)) {
        ++changedInside;
      }
    }
  EXPECT_GT(changedInside, 513 * 513 / 2);

  // Painting samples no border cell: the outermost texels read the same cells as their inner neighbours.
  g->AutoPaintSplatmap();
  const eng::SplatGrid& painted = t->terrainData().alphamaps();
  for (int k = 0; k < 512; ++k)
    for (int l = 0; l < 4; ++l) {
      ASSERT_EQ(painted.at(0, k, l), painted.at(1, k, l)) << k;
      ASSERT_EQ(painted.at(511, k, l), painted.at(510, k, l)) << k;
      ASSERT_EQ(painted.at(k, 0, l), painted.at(k, 1, l)) << k;
      ASSERT_EQ(painted.at(k, 511, l), painted.at(k, 510, l)) << k;
    }
}

TEST(ProceduralTerrain, ErosionMovesMaterialDownhillAndLosesWhatReachesTheBorder) {
  // A single peak in the middle of a 5 x 5 flat: one pass moves part of its excess to the first neighbour
  // in order, (-1, 0).
  eng::HeightGrid g(5, 5, 0.0f);
  g.at(2, 2) = 0.5f;
  ProceduralTerrainRuntime::ThermalErosion(g, 5, 5, 1, 0.1f, 0.5f);
  EXPECT_FLOAT_EQ(g.at(2, 2), 0.5f - 0.1f);  // (0.5 - 0.1) * 0.5 * 0.5
  EXPECT_FLOAT_EQ(g.at(2, 1), 0.1f);
  EXPECT_FLOAT_EQ(g.at(2, 3), 0.0f);
  // Next to the border it slides onto it and is gone.
  eng::HeightGrid e(3, 3, 0.0f);
  e.at(1, 1) = 0.5f;
  ProceduralTerrainRuntime::ThermalErosion(e, 3, 3, 1, 0.1f, 0.5f);
  EXPECT_FLOAT_EQ(e.at(1, 1), 0.4f);
  EXPECT_EQ(e.at(1, 0), 0.0f);
  // The blur averages the 3 x 3 block and keeps the border.
  eng::HeightGrid b(3, 3, 0.0f);
  b.at(1, 1) = 0.9f;
  b.at(0, 0) = 0.9f;
  ProceduralTerrainRuntime::BoxBlur(b, 3, 3);
  EXPECT_FLOAT_EQ(b.at(1, 1), 0.2f);
  EXPECT_EQ(b.at(0, 0), 0.9f);
}

TEST(ProceduralTerrain, PaintingSumsToOneAndWarnsWhenThereIsNothingToPaint) {
  RoadWorld w;
  eng::Terrain* t = addTerrain(w, 129, {256, 60, 256}, 128, 4);
  ProceduralTerrainRuntime* g = generator(w);
  g->amplitude = 0.8f;
  g->rockDirtOutline = 0.2f;
  g->snowBlendGrassIntoRock = 0.3f;
  g->GenerateHeights();
  // The water line through the middle of the ground, so that shores, meadows and slopes all occur.
  std::vector<float> sorted = t->terrainData().heights().values;
  std::sort(sorted.begin(), sorted.end());
  g->seaLevel = sorted[sorted.size() / 2] - 0.04f;
  g->AutoPaintSplatmap();
  const eng::SplatGrid& map = t->terrainData().alphamaps();
  std::set<int> used;
  for (int r = 0; r < map.rows; ++r)
    for (int c = 0; c < map.columns; ++c) {
      float sum = 0;
      for (int l = 0; l < 4; ++l) {
        sum += map.at(r, c, l);
        if (map.at(r, c, l) > 0.5f) used.insert(l);
      }
      ASSERT_NEAR(sum, 1.0f, 1e-5f) << r << "," << c;
      ASSERT_EQ(map.at(r, c, 3), 0.0f);
    }
  EXPECT_GE(used.size(), 2u);  // the ground is not one layer

  const eng::SplatGrid before = map;
  g->grassLayerIndex = g->rockLayerIndex = g->dirtLayerIndex = -1;
  {
    eng::LogCapture cap;
    g->AutoPaintSplatmap();
    EXPECT_TRUE(cap.contains(eng::LogLevel::Warning, "All layer indices are set to -1 (unused). Nothing to paint."));
  }
  EXPECT_TRUE(t->terrainData().alphamaps().values == before.values);

  RoadWorld bare;
  addTerrain(bare, 33, {64, 20, 64}, 32, 0);
  eng::LogCapture cap;
  generator(bare)->AutoPaintSplatmap();
  EXPECT_TRUE(cap.contains(eng::LogLevel::Warning, "Terrain has no TerrainLayers."));
}

// A sandbox with the road network: a 64 m terrain, the setter, one road across it, five sliders, the
// overlay and the editing camera with its overview pose.
struct PressWorld {
  RoadWorld w;
  eng::Terrain* terrain = nullptr;
  ProceduralTerrainRuntime* g = nullptr;
  std::vector<eng::UiSlider*> sliders;
  PressWorld() {
    terrain = addTerrain(w, 65, {64, 20, 64}, 64, 4);
    w.object("TerrainSetter")->addComponent<Vellacraft::TerrainSetter>();
    w.addStyle();
    w.giveRebuildSound();
    w.point("1_0_0", {10, 6, 20});
    w.point("1_1_0", {30, 6, 20});
    g = generator(w);
    g->worldScale = 60;
    for (int i = 0; i < 5; ++i) {
      auto* s = w.object("Slider " + std::to_string(i))->addComponent<eng::UiSlider>();
      s->maxValue = 1000;
      g->_TerrainSlider.push_back(s);
      sliders.push_back(s);
    }
    g->_GeneratingScreenOverlay = w.object("Generating Overlay");
    g->_GeneratingScreenOverlay->setActive(false);
    g->_TerrainEditingCamera = w.object("Editing Camera", {1, 2, 3});
    g->_GeneratingTerrainCamTransform = w.object("Overview Pose", {0, 300, -100});
  }
};

TEST(ProceduralTerrain, ThePressShowsTheOverlayAndTheGroundChangesTwoFramesLaterThenRoadsFollow) {
  PressWorld p;
  eng::Object* gestures = p.w.object("Touch Gestures");
  p.w.object("Fonts")->addComponent<FontsSetup>()->_TouchGestures = gestures;
  p.w.stepFor(1.2f);  // the roads are built on the first ground
  const float values[] = {0.7f, 0.5f, 0.3f, 0.2f, 90};
  for (int i = 0; i < 5; ++i) p.sliders[static_cast<size_t>(i)]->setValue(values[i]);
  const eng::HeightGrid before = p.terrain->terrainData().heights();
  const int sounds = p.w.rebuildSounds();

  p.g->ExitGeneratingTerrainButtonPress();  // not opened: the camera stays
  EXPECT_EQ(p.g->_TerrainEditingCamera->transform().position(), Vec3(1, 2, 3));
  p.g->GoGenerateTerrainButtonPress();
  p.g->GoGenerateTerrainButtonPress();  // twice: the pose to go back to is still the first
  EXPECT_EQ(p.g->_TerrainEditingCamera->transform().position(), Vec3(0, 300, -100));
  EXPECT_FALSE(gestures->activeSelf());  // no strokes while the overview is shown
  p.g->GenerateTerrainPress();
  EXPECT_FLOAT_EQ(p.g->amplitude, 0.7f);
  EXPECT_FLOAT_EQ(p.g->roughness, 0.3f);
  EXPECT_FLOAT_EQ(p.g->worldScale, 90);
  EXPECT_TRUE(p.g->_GeneratingScreenOverlay->activeSelf());
  EXPECT_EQ(p.g->_Generate, 1);
  p.w.step();
  EXPECT_EQ(p.g->_Generate, 2);
  EXPECT_TRUE(p.terrain->terrainData().heights() == before);
  p.w.step();
  EXPECT_EQ(p.g->_Generate, 0);
  const eng::HeightGrid generated = p.terrain->terrainData().heights();
  EXPECT_FALSE(generated == before);
  EXPECT_TRUE(p.w.roads()._ActivatePathColliders);  // the ordered rebuild switches them back on
  const auto road = p.w.roads().GetRoad(1);
  ASSERT_TRUE(road && road->_RoadObject);
  const auto* collider = road->_RoadObject->getComponent<eng::MeshCollider>();
  ASSERT_NE(collider, nullptr);
  EXPECT_FALSE(collider->enabled());
  EXPECT_TRUE(p.g->_GeneratingScreenOverlay->activeSelf());
  p.w.stepFor(0.24f);
  EXPECT_FALSE(p.g->_GeneratingScreenOverlay->activeSelf());
  EXPECT_EQ(p.w.rebuildSounds(), sounds);
  p.w.stepFor(0.8f);
  EXPECT_EQ(p.w.rebuildSounds(), sounds + 1);
  EXPECT_TRUE(road->_RoadObject->getComponent<eng::MeshCollider>()->enabled());
  // The rebuild started from the new ground: far from the road it is the generated one.
  const eng::HeightGrid after = p.terrain->terrainData().heights();
  for (int z = 50; z < 64; ++z)
    for (int x = 0; x < 65; ++x) ASSERT_EQ(after.at(z, x), generated.at(z, x)) << x << "," << z;

  p.g->ExitGeneratingTerrainButtonPress();
  EXPECT_EQ(p.g->_TerrainEditingCamera->transform().position(), Vec3(1, 2, 3));
  EXPECT_TRUE(gestures->activeSelf());
}

// A 512 m terrain, generated and painted, with two tree templates: one a placed item, one not.
struct TreeWorld {
  RoadWorld w;
  eng::Terrain* terrain = nullptr;
  ProceduralTerrainRuntime* g = nullptr;
  TreeWorld() {
    terrain = addTerrain(w, 129, {512, 120, 512}, 128, 4);
    g = generator(w);
    g->amplitude = 0.6f;
    g->worldScale = 300;
    g->GenerateHeights();
    g->AutoPaintSplatmap();
    eng::Object* itemTree = w.templateObject("Item Tree");
    itemTree->addComponent<Tree>();
    itemTree->addComponent<Item>();
    eng::Object* plainTree = w.templateObject("Plain Tree");
    plainTree->addComponent<Tree>();
    g->treePrefabs = {itemTree, plainTree};
    g->meadowChance = 1;  // every drawn spot that passes the ground tests is kept
  }
  std::vector<eng::Object*> trees() {
    std::vector<eng::Object*> out;
    for (Tree* t : w.runtime().findObjectsOfType<Tree>())
      if (!t->object().isDestroying()) out.push_back(&t->object());
    return out;
  }
};

TEST(ProceduralTerrain, TreesKeepTheirSpacingGroundAndCountAndTakeFreshIds) {
  TreeWorld tw;
  ProceduralTerrainRuntime& g = *tw.g;
  g.treeAmount = 0.5f;  // round(0.5 x 0.262144 x 700) = round(91.75) = 92
  const int firstId = SandboxHistory::_nextId;
  g.RegenerateTrees();
  const std::vector<eng::Object*> trees = tw.trees();
  ASSERT_GT(trees.size(), 40u);
  EXPECT_LE(trees.size(), 92u);
  const eng::TerrainData& d = tw.terrain->terrainData();
  std::set<std::pair<int, int>> cells;
  std::set<int> ids;
  int items = 0;
  for (eng::Object* t : trees) {
    EXPECT_EQ(t->transform().parent(), &g.treesParent->transform());
    const Vec3 p = t->transform().position();
    const float u = p.x / 512, v = p.z / 512;
    EXPECT_LE(eng::math::angle(d.interpolatedNormal(u, v), eng::math::kUp), g.maxTreeSlopeDeg + 1e-3f);
    const int row = eng::math::roundHalfEven(v * 127), col = eng::math::roundHalfEven(u * 127);
    EXPECT_LE(d.alphamaps().at(row, col, g.dirtLayerIndex), g.maxDirtWeightForTrees);
    const int cx = static_cast<int>(p.x / 6), cz = static_cast<int>(p.z / 6);
    for (const auto& [ox, oz] : cells) EXPECT_TRUE(std::abs(ox - cx) > 1 || std::abs(oz - cz) > 1);
    cells.insert({cx, cz});
    const float scale = t->transform().localScale().x;
    EXPECT_TRUE(scale >= 1.5f && scale <= 3.0f) << scale;
    if (const Item* item = t->getComponent<Item>()) {
      ++items;
      EXPECT_GE(item->_Id, firstId);
      EXPECT_TRUE(ids.insert(item->_Id).second);
    }
  }
  EXPECT_GT(items, 0);
  EXPECT_LT(items, static_cast<int>(trees.size()));  // the plain template took no id
  EXPECT_EQ(SandboxHistory::_nextId, firstId + items);

  // A second press replaces the first set.
  std::set<eng::Object*> first(trees.begin(), trees.end());
  g.GenerateTreesButtonPress();
  EXPECT_GE(g.treeAmount, 0.15f);
  EXPECT_LE(g.treeAmount, 0.8f);
  tw.w.step();
  for (eng::Object* t : tw.trees()) EXPECT_EQ(first.count(t), 0u);
  EXPECT_FALSE(tw.trees().empty());

  // A density at the floor only clears.
  g.treeAmount = 0.0001f;
  g.RegenerateTrees();
  tw.w.step();
  EXPECT_TRUE(tw.trees().empty());
}

TEST(ProceduralTerrain, ClearMapRemovesItemsAndUnitsAndRebuildsRoadsASecondLater) {
  PressWorld p;
  p.w.stepFor(1.2f);
  const int sounds = p.w.rebuildSounds();
  p.w.object("Crate")->addComponent<Item>();
  p.w.object("Unit")->addComponent<SoldierWW1_Soldier>();
  eng::Object* keep = p.w.object("Scenery");
  p.g->ClearMap();
  p.w.step();
  EXPECT_TRUE(p.w.runtime().findObjectsOfType<Item>(true).empty());
  EXPECT_TRUE(p.w.runtime().findObjectsOfType<SoldierWW1>(true).empty());
  EXPECT_FALSE(keep->isDestroying());
  p.w.stepFor(0.9f);
  EXPECT_EQ(p.w.rebuildSounds(), sounds);
  p.w.stepFor(0.2f);
  EXPECT_EQ(p.w.rebuildSounds(), sounds + 1);
}

TEST(ProceduralTerrain, WithoutSetterOrRoadSystemGenerationAndClearingStillRun) {
  testing_field::FieldWorld w;
  eng::Terrain* t = addTerrain(w, 65, {64, 20, 64}, 64, 4);
  ProceduralTerrainRuntime* g = generator(w);
  g->worldScale = 60;
  const eng::HeightGrid before = t->terrainData().heights();
  const eng::SplatGrid splat = t->terrainData().alphamaps();
  g->GenerateTerrainPress();
  w.step(3);
  EXPECT_EQ(g->_Generate, 0);
  EXPECT_FALSE(t->terrainData().heights() == before);
  EXPECT_FALSE(t->terrainData().alphamaps() == splat);
  w.object("Crate")->addComponent<Item>();
  g->ClearMap();
  w.step();
  EXPECT_TRUE(w.runtime().findObjectsOfType<Item>(true).empty());
}

}  // namespace
}  // namespace game
