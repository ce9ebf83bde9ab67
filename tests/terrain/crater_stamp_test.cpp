// Stamping one pattern into the ground: which samples, texels and cells change and to what, how a square
// over an edge is clipped and shared with the neighbour terrain, and the lookups the stamp is built on.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/base/log.hpp"
#include "tests/terrain/crater_world.hpp"
#include "terrain/craters/pit.hpp"
#include "terrain/craters/terrain_kit.hpp"

namespace game {
namespace {

using Quarrow::brightness;
using Quarrow::Pit;
using Quarrow::TerrainKit;
using Quarrow::TilesBlock;
using testing_craters::CraterWorld;
using testing_craters::greyTexture;
using testing_craters::rampGrey;
using testing_craters::rampPattern;
using testing_craters::TerrainSpec;
using testing_craters::uniformTexture;

constexpr eng::Color kZero{0.5f, 0.5f, 0.5f, 1};
constexpr float kHeightScale = 2;

// How far a ramp pixel moves a normalised height on the 100 m high terrain: the ramp's darkest grey sets
// the pattern's range (its brightest stays below the zero grey, so the range runs up to the 0.5 start).
float rampDrop(int x, int y) {
  const float l = brightness({rampGrey(x, y), rampGrey(x, y), rampGrey(x, y)});
  const float range = 0.5f - brightness({rampGrey(0, 0), rampGrey(0, 0), rampGrey(0, 0)});
  return kHeightScale * (brightness(kZero) - l) / range / 100.0f;
}

// Grey of mask pixel (x, y): 0 on every fourth diagonal, else a quarter step from 0.25 to 1.
float maskGrey(int x, int y) { return (x + y) % 4 == 0 ? 0.0f : 0.25f * static_cast<float>(1 + (x * y) % 4); }

TEST(CraterStamp, CentreStampChangesOnlyItsRectanglesByPatternAndMask) {
  CraterWorld w;
  eng::Terrain* t = w.addTerrain();
  eng::TerrainData& data = t->terrainData();
  const eng::HeightGrid heightsBefore = data.heights();
  const eng::SplatGrid splatBefore = data.alphamaps();
  const Pit pit(rampPattern(), greyTexture(11, maskGrey), kZero);

  std::optional<TilesBlock> block = pit.GetTilesBlock(t, {250, 50, 250}, 10, kHeightScale, false, 0, 1, 0);
  ASSERT_TRUE(block);
  ASSERT_EQ(block->tiles.size(), 1u);
  block->DigTiles(0);  // no cache: at once

  // Heights: samples 251..261 each way, sample (251 + i, 251 + j) taking pattern pixel (j, i).
  const auto changed = testing_craters::changedSamples(heightsBefore, data.heights());
  ASSERT_EQ(changed.size(), 121u);
  for (const auto& [r, c] : changed) {
    ASSERT_TRUE(r >= 251 && r <= 261 && c >= 251 && c <= 261) << r << "," << c;
    EXPECT_NEAR(data.heights().at(r, c), 0.5f - rampDrop(c - 251, r - 251), 1e-6f);
  }
  EXPECT_TRUE(data.lodPending());  // drawn later, with the level-of-detail update

  // Splat: texels 251..261 on the 512 grid, one mask pixel each; layer 1 rises to the mask, the rest scale.
  const eng::SplatGrid& splat = data.alphamaps();
  for (int r = 240; r < 272; ++r)
    for (int c = 240; c < 272; ++c) {
      const bool inside = r >= 251 && r <= 261 && c >= 251 && c <= 261;
      const float m = inside ? maskGrey(c - 251, r - 251) : 0.0f;
      const float g = brightness({m, m, m});
      EXPECT_NEAR(splat.at(r, c, 1), g, 1e-6f) << r << "," << c;
      EXPECT_NEAR(splat.at(r, c, 0), 1 - g, 1e-6f) << r << "," << c;
    }
  int texelsChanged = 0;
  for (std::size_t i = 0; i < splat.values.size(); ++i) texelsChanged += splat.values[i] != splatBefore.values[i];
  EXPECT_GT(texelsChanged, 0);

  // Grass: cells 63..65 on the 128 grid read mask pixels 0, 4 and 7 of each axis; a pixel above 0 clears.
  const int pick[3] = {0, 4, 7};
  for (int l = 0; l < 2; ++l) {
    const eng::DetailGrid& grass = data.detailLayers()[static_cast<std::size_t>(l)];
    for (int r = 60; r < 70; ++r)
      for (int c = 60; c < 70; ++c) {
        const bool inside = r >= 63 && r <= 65 && c >= 63 && c <= 65;
        const bool cleared = inside && maskGrey(pick[c - 63], pick[r - 63]) > 0;
        EXPECT_EQ(grass.at(r, c), cleared ? 0 : 5) << r << "," << c;
      }
  }
  EXPECT_EQ(data.detailLayers()[0].at(63, 63), 5);  // mask pixel (0, 0) is black
}

TEST(CraterStamp, InvertRaisesByTheAmountsItWouldLower) {
  CraterWorld w;
  eng::Terrain* down = w.addTerrain();
  eng::Terrain* up = w.addTerrain({.position = {0, 0, 1000}});
  const Pit pit(rampPattern(), nullptr, kZero);
  pit.Dig(down, {250, 50, 250}, 10, kHeightScale, false, 0, 1, 0);
  pit.Dig(up, {250, 50, 1250}, 10, kHeightScale, true, 0, 1, 0);
  int compared = 0;
  for (int r = 250; r <= 262; ++r)
    for (int c = 250; c <= 262; ++c) {
      const float lowered = down->terrainData().heights().at(r, c) - 0.5f;
      const float raised = up->terrainData().heights().at(r, c) - 0.5f;
      EXPECT_NEAR(raised, -lowered, 1e-6f);
      compared += lowered < 0;
    }
  EXPECT_EQ(compared, 121);
}

// Turned a quarter, sample (251 + i, 251 + j) reads pixel (11 - i, j); the first row falls past the
// pattern's edge and is skipped.
TEST(CraterStamp, AnAngleTurnsThePatternAndSamplesPastItsEdgeAreSkipped) {
  CraterWorld w;
  eng::Terrain* t = w.addTerrain();
  const eng::HeightGrid before = t->terrainData().heights();
  Pit(rampPattern(), nullptr, kZero).Dig(t, {250, 50, 250}, 10, kHeightScale, false, 90, 1, 0);
  const auto changed = testing_craters::changedSamples(before, t->terrainData().heights());
  EXPECT_EQ(changed.size(), 110u);
  for (const auto& [r, c] : changed) {
    ASSERT_TRUE(r >= 252 && r <= 261 && c >= 251 && c <= 261) << r << "," << c;
    EXPECT_NEAR(t->terrainData().heights().at(r, c), 0.5f - rampDrop(11 - (r - 251), c - 251), 1e-6f);
  }
}

struct PatternCase {
  const char* name;
  float patternGrey;
  float zeroGrey;
  float maskGrey;
  eng::Vec4 weightsBefore;  // layers 0..3 at the centre texel
  int paintedLayer;
  eng::Vec4 weightsAfter;
};

TEST(CraterStamp, FlatPatternsLeaveHeightsAndMasksSetTheWeights) {
  const PatternCase cases[] = {
      // A pattern of the zero colour (not 0.5) still paints and clears grass.
      {"zero colour", 0.3f, 0.3f, 1, {1, 0, 0, 0}, 1, {0, 1, 0, 0}},
      // No contrast at all: the range is 0, no height can be scaled by it.
      {"uniform half", 0.5f, 0.5f, 0.5f, {1, 0, 0, 0}, 1, {0.5f, 0.5f, 0, 0}},
      // Mask 0.5 raises the layer to at least 0.5 and halves the others.
      {"half mask under a stronger layer", 0.5f, 0.5f, 0.5f, {0.25f, 0.75f, 0, 0}, 1, {0.125f, 0.75f, 0, 0}},
      {"half mask over a weaker layer", 0.3f, 0.3f, 0.5f, {0.25f, 0.75f, 0, 0}, 0, {0.5f, 0.375f, 0, 0}},
      {"full mask", 0.3f, 0.3f, 1, {0.25f, 0.5f, 0.25f, 0}, 3, {0, 0, 0, 1}},
  };
  for (const PatternCase& k : cases) {
    SCOPED_TRACE(k.name);
    CraterWorld w;
    eng::Terrain* t = w.addTerrain();
    eng::TerrainData& data = t->terrainData();
    eng::SplatGrid start(1, 1, 4);
    for (int l = 0; l < 4; ++l) start.at(0, 0, l) = k.weightsBefore[l];
    data.setAlphamaps(256, 256, start);
    const eng::HeightGrid heightsBefore = data.heights();
    eng::LogCapture log;
    const Pit pit(uniformTexture(k.patternGrey), uniformTexture(k.maskGrey),
                  eng::Color(k.zeroGrey, k.zeroGrey, k.zeroGrey));
    pit.Dig(t, {250, 50, 250}, 10, kHeightScale, false, 0, k.paintedLayer, 0);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(data.heights() == heightsBefore);
    for (float h : data.heights().values) ASSERT_TRUE(std::isfinite(h));
    for (int l = 0; l < 4; ++l) EXPECT_NEAR(data.alphamaps().at(256, 256, l), k.weightsAfter[l], 1e-6f) << l;
    EXPECT_EQ(data.detailLayers()[1].at(64, 64), 0);  // grass cleared under the mask
    EXPECT_EQ(data.detailLayers()[1].at(70, 64), 5);
  }
}

struct EdgeCase {
  float x, z;
};

// A square over a lone terrain's edge: only the inside changes, and each sample still takes the pixel it
// would take unclipped, so the clipped side's pattern columns and rows are skipped rather than shifted.
TEST(CraterStamp, SquareOverALoneTerrainsEdgeIsClippedWithThePatternAligned) {
  const EdgeCase cases[] = {{2, 250}, {498, 250}, {250, 2}, {250, 498}, {2, 2}, {498, 498}, {2, 498}, {498, 2}};
  for (const EdgeCase& k : cases) {
    SCOPED_TRACE(testing::Message() << k.x << ", " << k.z);
    CraterWorld w;
    eng::Terrain* t = w.addTerrain();
    const eng::HeightGrid before = t->terrainData().heights();
    const Pit pit(rampPattern(), nullptr, kZero);
    std::optional<TilesBlock> block = pit.GetTilesBlock(t, {k.x, 50, k.z}, 10, kHeightScale, false, 0, 1, 0);
    ASSERT_TRUE(block);
    ASSERT_EQ(block->tiles.size(), 1u);
    block->Batch();
    const int loX = eng::math::roundHalfEven((k.x - 5) / 500 * 512);
    const int hiX = eng::math::roundHalfEven((k.x + 5) / 500 * 512);
    const int loZ = eng::math::roundHalfEven((k.z - 5) / 500 * 512);
    const int hiZ = eng::math::roundHalfEven((k.z + 5) / 500 * 512);
    const auto changed = testing_craters::changedSamples(before, t->terrainData().heights());
    const int expectedCount = (std::min(hiX, 512) - std::max(loX, 0) + 1) * (std::min(hiZ, 512) - std::max(loZ, 0) + 1);
    EXPECT_EQ(static_cast<int>(changed.size()), expectedCount);
    EXPECT_LT(expectedCount, 121);
    for (const auto& [r, c] : changed)
      EXPECT_NEAR(t->terrainData().heights().at(r, c), 0.5f - rampDrop(c - loX, r - loZ), 1e-6f) << r << "," << c;
  }
}

TEST(CraterStamp, SquareOverTwoTerrainsMakesOnePartEachAndMeetsAtTheSeam) {
  CraterWorld w;
  eng::Terrain* a = w.addTerrain();
  eng::Terrain* b = w.addTerrain({.position = {500, 0, 0}});
  a->setNeighbors(nullptr, nullptr, b, nullptr);
  b->setNeighbors(a, nullptr, nullptr, nullptr);
  const Pit pit(rampPattern(), nullptr, kZero);
  std::optional<TilesBlock> block = pit.GetTilesBlock(a, {498, 50, 250}, 10, kHeightScale, false, 0, 1, 0);
  ASSERT_TRUE(block);
  ASSERT_EQ(block->tiles.size(), 2u);
  EXPECT_EQ(block->tiles[0].terrain.get(), a);
  EXPECT_EQ(block->tiles[1].terrain.get(), b);
  block->Batch();
  // Columns 505..512 of a take pattern columns 0..7, columns 0..3 of b take 7..10: the shared edge (a's
  // 512, b's 0) gets the same pixel on both sides.
  for (int i = 0; i < 11; ++i) {
    for (int j = 0; j < 8; ++j)
      EXPECT_NEAR(a->terrainData().heights().at(251 + i, 505 + j), 0.5f - rampDrop(j, i), 1e-6f);
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(b->terrainData().heights().at(251 + i, j), 0.5f - rampDrop(7 + j, i), 1e-6f);
    EXPECT_EQ(a->terrainData().heights().at(251 + i, 512), b->terrainData().heights().at(251 + i, 0));
  }
  EXPECT_EQ(b->terrainData().heights().at(256, 4), 0.5f);
}

TEST(CraterStamp, MissingTerrainOrPatternIsLoggedAndACentreOffTheTerrainIsSilent) {
  CraterWorld w;
  eng::Terrain* t = w.addTerrain();
  const eng::HeightGrid before = t->terrainData().heights();
  {
    eng::LogCapture log;
    Pit(rampPattern(), nullptr, kZero).Dig(t, {-0.5f, 50, 250}, 10, kHeightScale, false, 0, 1, 0);
    Pit(rampPattern(), nullptr, kZero).Dig(t, {250, 50, 500.5f}, 10, kHeightScale, false, 0, 1, 0);
    EXPECT_TRUE(log.lines().empty());
  }
  {
    eng::LogCapture log;
    EXPECT_FALSE(Pit(rampPattern(), nullptr, kZero).GetTilesBlock(nullptr, {250, 50, 250}, 10, 2, false, 0, 1, 0));
    EXPECT_TRUE(log.contains("Set the terrain prior digging!"));
  }
  {
    eng::LogCapture log;
    EXPECT_FALSE(Pit(nullptr, uniformTexture(1), kZero).GetTilesBlock(t, {250, 50, 250}, 10, 2, false, 0, 1, 0));
    EXPECT_TRUE(log.contains("Set the pattern prior digging!"));
  }
  EXPECT_TRUE(t->terrainData().heights() == before);
}

TEST(CraterStamp, TreesWithinTheRuptureRadiusGoAndTheOthersKeepTheirOrder) {
  CraterWorld w;
  eng::Terrain* t = w.addTerrain();
  const float near = 3.0f / 500, far = 6.0f / 500;
  t->terrainData().setTreeInstances({{{0.2f, 0.5f, 0.2f}}, {{0.5f + near, 0.5f, 0.5f}}, {{0.5f, 0.5f, 0.5f + far}},
                                     {{0.5f, 0.5f, 0.5f}}, {{0.8f, 0.5f, 0.8f}}});
  const Pit pit(rampPattern(), nullptr, kZero);
  pit.Dig(t, {250, 50, 250}, 10, kHeightScale, false, 0, 1, 5);
  const auto& trees = t->terrainData().treeInstances();
  ASSERT_EQ(trees.size(), 3u);
  EXPECT_FLOAT_EQ(trees[0].position.x, 0.2f);
  EXPECT_FLOAT_EQ(trees[1].position.z, 0.5f + far);
  EXPECT_FLOAT_EQ(trees[2].position.x, 0.8f);
  pit.Dig(t, {100, 50, 100}, 10, kHeightScale, false, 0, 1, 0);  // radius 0 keeps every tree
  EXPECT_EQ(t->terrainData().treeInstances().size(), 3u);
}

TEST(TerrainKit, FindRelStepsToNeighboursAndDiagonalsThroughTheFirstOneNamed) {
  CraterWorld w;
  // c is the centre terrain; r its right and t its top neighbour. r has no top link, t's right is d.
  eng::Terrain* c = w.addTerrain({.heights = 5, .alphas = 4, .details = 4});
  eng::Terrain* r = w.addTerrain({.position = {500, 0, 0}, .heights = 5, .alphas = 4, .details = 4});
  eng::Terrain* t = w.addTerrain({.position = {0, 0, 500}, .heights = 5, .alphas = 4, .details = 4});
  eng::Terrain* d = w.addTerrain({.position = {500, 0, 500}, .heights = 5, .alphas = 4, .details = 4});
  eng::Terrain* l = w.addTerrain({.position = {-500, 0, 0}, .heights = 5, .alphas = 4, .details = 4});
  eng::Terrain* lb = w.addTerrain({.position = {-500, 0, -500}, .heights = 5, .alphas = 4, .details = 4});
  c->setNeighbors(l, t, r, nullptr);
  t->setNeighbors(nullptr, nullptr, d, c);
  l->setNeighbors(nullptr, nullptr, c, lb);
  struct Case {
    eng::Vec3 point;
    eng::Terrain* expected;
  };
  const Case cases[] = {
      {{500, 0, 500}, c},     // edges belong to the terrain
      {{501, 0, 250}, r},
      {{-1, 0, 250}, l},
      {{250, 0, 501}, t},
      {{250, 0, -1}, nullptr},  // no bottom neighbour
      {{501, 0, 501}, nullptr}, // right's top first, and r has none, even though t's right is d
      {{-1, 0, 501}, nullptr},  // top's left: t has no left
      {{-1, 0, -1}, lb},        // no bottom neighbour: the left's bottom
      {{501, 0, -1}, nullptr},
  };
  for (const Case& k : cases)
    EXPECT_EQ(TerrainKit::FindRel(c, k.point), k.expected) << k.point.x << ", " << k.point.z;
  EXPECT_EQ(TerrainKit::Find({750, 0, 750}), d);
  EXPECT_EQ(TerrainKit::Find({2000, 0, 0}), nullptr);
}

TEST(TerrainKit, GridPositionsAltitudeAndSignedAngles) {
  CraterWorld w;
  eng::Terrain* t = w.addTerrain({.position = {-10, 5, 20}, .size = {512, 100, 256}, .heights = 5, .alphas = 4,
                                  .details = 4});
  using P = Quarrow::GridPos;
  EXPECT_EQ(TerrainKit::GetResolutionPos(t, {-10 + 2.5f, 0, 20 + 1.25f}, 512), P(2, 2));  // halves to even
  EXPECT_EQ(TerrainKit::GetResolutionPos(t, {-10 + 3.5f, 0, 20 + 1.75f}, 512), P(4, 4));
  EXPECT_EQ(TerrainKit::GetResolutionPos(nullptr, {-10 + 3.5f, 0, 20 + 1.75f}, 512), P(4, 4));
  EXPECT_EQ(TerrainKit::GetResolutionPos(nullptr, {-100, 0, 0}, 512), P(0, 0));  // no terrain there
  EXPECT_FLOAT_EQ(TerrainKit::Altitude({100, 5 + 50 + 3, 100}), 3);
  EXPECT_FLOAT_EQ(TerrainKit::Altitude({-100, 7, 0}), 7);
  EXPECT_FLOAT_EQ(TerrainKit::SignedVectorAngle(eng::math::kForward, eng::math::kRight, eng::math::kUp), 90);
  EXPECT_FLOAT_EQ(TerrainKit::SignedVectorAngle(eng::math::kForward, -eng::math::kRight, eng::math::kUp), -90);
  EXPECT_NEAR(TerrainKit::SignedVectorAngle(eng::math::kForward, {1, 0, 1}, eng::math::kUp), 45, 1e-4f);
  EXPECT_EQ(TerrainKit::SignedVectorAngle(eng::math::kForward, {0, 0, 0}, eng::math::kUp), 0);
}

}  // namespace
}  // namespace game
