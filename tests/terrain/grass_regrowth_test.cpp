// Grass and detail regrowth of the terrain setter: the cell rule, the two cell seeds, the rectangle with
// its margin and window, and the shared generator left as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/random.hpp"
#include "tests/terrain/grass_ground.hpp"

namespace game::testing_terrain {
namespace {

constexpr int kSentinel = 99;  // a count no regrowth gives with these amounts

// The next draw of the shared generator from `from` after `call`, and the draw from `from` without it.
template <class Call>
std::pair<float, float> nextDrawWithAndWithout(std::int32_t from, Call call) {
  eng::Random& shared = eng::Random::shared();
  shared.seed(from);
  call();
  const float with = shared.value01();
  shared.seed(from);
  return {with, shared.value01()};
}

TEST(GrassRegrowth, CellRuleOverOneTexelPerDetailCell) {
  // Each case fills four rows of a 32 x 32 ground, one texel per cell; skip chances are 0 so that every
  // eligible cell grows, and the range is what w x 6 x (0.5 .. 1.3) rounds down to.
  struct Case {
    const char* what;
    std::vector<float> texel;  // grass layer 0, then the other layers
    int lo, hi;
    bool someGrow;
  };
  const std::vector<Case> cases = {
      {"full grass", {1, 0, 0}, 3, 7, true},
      {"grass 0.6, others 0.4", {0.6f, 0.25f, 0.15f}, 1, 3, true},
      {"grass exactly at the threshold", {0.2f, 0, 0}, 0, 1, true},
      {"others exactly 0.5", {0.5f, 0.25f, 0.25f}, 0, 1, true},
      {"grass just under the threshold", {0.19f, 0, 0}, 0, 0, false},
      {"others above 0.5", {0.4f, 0.3f, 0.3f}, 0, 0, false},
      {"others 0.6 with grass 0.6", {0.6f, 0.6f, 0}, 0, 0, false},
  };
  TerrainWorld w({.customVariant = true});
  GrassGround g(w, {.alpha = 32, .detail = 32});
  for (std::size_t i = 0; i < cases.size(); ++i)
    for (int r = 4 * static_cast<int>(i); r < 4 * static_cast<int>(i) + 4; ++r) g.fillRow(r, cases[i].texel);
  w.setter()._GrassSkipChance = 0;
  w.setter()._Detail1SkipChance = 0;
  w.setter()._Detail2SkipChance = 0;
  g.apply();

  w.setter().RegenerateGrassFromSplatMaps();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    for (int layer = 0; layer < 3; ++layer) {
      bool grew = false;
      for (int r = 4 * static_cast<int>(i); r < 4 * static_cast<int>(i) + 4; ++r)
        for (int c = 0; c < 32; ++c) {
          const int n = g.count(layer, r, c);
          EXPECT_GE(n, cases[i].lo);
          EXPECT_LE(n, cases[i].hi);
          grew = grew || n > 0;
          // One seed per cell: the three layers with the same amount and skip chance agree.
          EXPECT_EQ(n, g.count(0, r, c));
        }
      EXPECT_EQ(grew, cases[i].someGrow) << "layer " << layer;
    }
  }
  // Rows past the cases have no grass weight at all.
  EXPECT_EQ(g.count(0, 31, 31), 0);
}

TEST(GrassRegrowth, SwitchedOffNoEntryPointChangesAnyLayer) {
  for (const bool customVariant : {false, true}) {
    SCOPED_TRACE(customVariant ? "detail resolution 0" : "not a custom level variant");
    TerrainWorld w({.customVariant = customVariant});
    GrassGround g(w, {.alpha = 16, .detail = 16, .fill = kSentinel});
    g.fillAll({1, 0, 0});
    g.apply();
    if (customVariant) w.setter()._DetailResolution = 0;
    const auto before = w.setter()._Terrain->terrainData().detailLayers();
    w.setter().RegenerateGrassFromSplatMaps();
    w.setter().RegenerateOtherDetails(1);
    w.setter().RegenerateOtherDetails(2);
    w.setter().RegenerateGrassFromSplatMapsAlphaRect(2, 2, 4, 4);
    EXPECT_EQ(w.setter()._Terrain->terrainData().detailLayers(), before);
  }
}

TEST(GrassRegrowth, FullRegrowthRepeatsItselfNestsLayersAndLeavesTheSharedGeneratorAlone) {
  TerrainWorld w({.customVariant = true});
  GrassGround g(w, {.alpha = 64, .detail = 32});
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 64; ++c) {
      const float grass = static_cast<float>((r * 7 + c * 3) % 11) / 10.0f;
      g.setTexel(r, c, {grass, (1 - grass) * 0.5f, (1 - grass) * 0.5f});
    }
  g.apply();

  const auto [with, without] = nextDrawWithAndWithout(1234, [&] { w.setter().RegenerateGrassFromSplatMaps(); });
  EXPECT_EQ(with, without);
  const auto first = w.setter()._Terrain->terrainData().detailLayers();
  eng::Random::shared().seed(99);  // whatever the generator held before
  w.setter().RegenerateGrassFromSplatMaps();
  EXPECT_EQ(w.setter()._Terrain->terrainData().detailLayers(), first);

  int grown0 = 0, grown1 = 0;
  for (int r = 0; r < 32; ++r)
    for (int c = 0; c < 32; ++c) {
      grown0 += g.count(0, r, c) > 0;
      grown1 += g.count(1, r, c) > 0;
      if (g.count(1, r, c) > 0) {
        EXPECT_GT(g.count(0, r, c), 0) << "cell " << r << ", " << c;
      }
      EXPECT_EQ(g.count(3, r, c), kGroundFill) << "only layers 0 to 2 regrow";
    }
  // Skip chances 0.1 and 0.5: layer 1 grows in fewer cells than layer 0.
  EXPECT_GT(grown0, grown1);
  EXPECT_GT(grown1, 0);
}

TEST(GrassRegrowth, FullRegrowthKeepsToTheLiveGridWhenTheTemplateIsLarger) {
  TerrainWorld w({.customVariant = true});
  GrassGround g(w, {.alpha = 16, .detail = 16, .templateDetail = 40});
  g.fillAll({1, 0, 0});
  g.apply();
  w.setter()._GrassSkipChance = 0;
  w.setter().RegenerateGrassFromSplatMaps();
  const eng::DetailGrid& grass = w.setter()._Terrain->terrainData().detailLayers()[0];
  ASSERT_EQ(grass.rows, 16);
  ASSERT_EQ(grass.columns, 16);
  for (const int n : grass.values) {
    EXPECT_GE(n, 3);
    EXPECT_LE(n, 7);
  }
}

TEST(GrassRegrowth, RectangleRegrowsOnlyTheTexelRectangleGrownByTwoCells) {
  struct Case {
    const char* what;
    int x, y, width, height;                // alphamap texels (32 a side)
    int minColumn, maxColumn, minRow, maxRow;  // detail cells (16 a side) expected to change
  };
  const Case cases[] = {
      {"inside", 10, 4, 3, 2, 3, 9, 0, 5},
      {"at the far corner, past the edge", 30, 29, 10, 10, 13, 15, 12, 15},
      {"a width of 0 counts as 1", 16, 16, 0, 0, 6, 11, 6, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerrainWorld w({.customVariant = true});
    GrassGround g(w, {.alpha = 32, .detail = 16, .fill = kSentinel});
    g.fillAll({1, 0, 0});
    g.apply();
    const auto [with, without] =
        nextDrawWithAndWithout(77, [&] { w.setter().RegenerateGrassFromSplatMapsAlphaRect(c.x, c.y, c.width, c.height); });
    EXPECT_EQ(with, without);
    for (int layer = 0; layer < 4; ++layer)
      for (int r = 0; r < 16; ++r)
        for (int col = 0; col < 16; ++col) {
          const bool inside = layer < 3 && r >= c.minRow && r <= c.maxRow && col >= c.minColumn && col <= c.maxColumn;
          const int n = g.count(layer, r, col);
          if (inside) {
            EXPECT_LE(n, 7) << "layer " << layer << " cell " << r << ", " << col;
          } else {
            EXPECT_EQ(n, kSentinel) << "layer " << layer << " cell " << r << ", " << col;
          }
        }
  }
}

TEST(GrassRegrowth, RectangleSeedsDifferFromTheFullRegrowths) {
  TerrainWorld w({.customVariant = true});
  GrassGround g(w, {.alpha = 32, .detail = 32});
  g.fillAll({1, 0, 0});
  g.apply();
  w.setter()._GrassSkipChance = 0;
  w.setter().RegenerateGrassFromSplatMaps();
  const eng::DetailGrid full = w.setter()._Terrain->terrainData().detailLayers()[0];
  w.setter().RegenerateGrassFromSplatMapsAlphaRect(0, 0, 32, 32);
  const eng::DetailGrid rect = w.setter()._Terrain->terrainData().detailLayers()[0];
  EXPECT_NE(rect, full);
  // The same rule though: every cell still 3 to 7, and the same cell gets the same count again.
  for (const int n : rect.values) {
    EXPECT_GE(n, 3);
    EXPECT_LE(n, 7);
  }
  w.setter().RegenerateGrassFromSplatMapsAlphaRect(0, 0, 32, 32);
  EXPECT_EQ(w.setter()._Terrain->terrainData().detailLayers()[0], rect);
}

TEST(GrassRegrowth, CellsWhoseTexelTheWindowLacksGetZero) {
  TerrainWorld w({.customVariant = true});
  GrassGround g(w, {.alpha = 16, .detail = 16, .fill = kSentinel});
  g.fillAll({1, 0, 0});
  g.apply();
  const eng::TerrainData& data = w.setter()._Terrain->terrainData();
  // Texel columns 2 to 5 of every row: cells of columns 0, 1 and 6 and up read outside it.
  const eng::SplatGrid window = data.getAlphamaps(2, 0, 4, 16);
  w.setter().RegenerateDetailLayerRectFromSplatMaps(0, 6, 0, 3, 9, 4, 2, 0.0f, 0, window);
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) {
      const int n = g.count(0, r, c);
      if (r < 3 || r > 4 || c > 9) {
        EXPECT_EQ(n, kSentinel) << r << ", " << c;
      } else if (c < 2 || c > 5) {
        EXPECT_EQ(n, 0) << r << ", " << c;
      } else {
        EXPECT_GE(n, 3) << r << ", " << c;
      }
    }
  // A layer the terrain lacks, or a rectangle wholly off the grid, changes nothing.
  const auto before = data.detailLayers();
  w.setter().RegenerateDetailLayerRectFromSplatMaps(7, 6, 0, 0, 15, 15, 0, 0.0f, 0, window);
  w.setter().RegenerateDetailLayerRectFromSplatMaps(0, 6, 20, 20, 30, 30, 0, 0.0f, 0, window);
  EXPECT_EQ(data.detailLayers(), before);
}

}  // namespace
}  // namespace game::testing_terrain
