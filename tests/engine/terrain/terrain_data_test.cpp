/*
 * Exercises TerrainData on its own, without a runtime or a physics world. The cases start from one
 * 9 x 9 terrain whose sample spacing differs between x and z, so swapped axes show up in
 * positions. They write windows of heights, splat weights, detail and holes, then read them back
 * through the window getters, the whole grids, the interpolated queries or the built mesh. Windows
 * are addressed as x, y, width, height, while grids are built and indexed by row, then column.
 * Version counters and a recording listener show when a height change reaches the data and when it
 * reaches drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/base/log.hpp"
#include "engine/terrain/terrain_data.hpp"

namespace eng {
namespace {

// 9 x 9 samples over 80 x 40 m with a 20 m height range: samples every 10 m along x and 5 m along z.
TerrainData smallTerrain() {
  TerrainData t;
  t.setHeightmapResolution(9);
  t.setSize({80, 20, 40});
  return t;
}

// Gives each cell its own value, so a transposed or shifted window cannot compare equal. Heights
// are clamped to 0..1: a 9 x 9 grid from base 0.2 ends at 0.2 + 0.01 * 80 = 1, so a higher base or
// a larger grid would not survive the round trip.
HeightGrid ramp(int rows, int columns, float base) {
  HeightGrid g(rows, columns);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) g.at(r, c) = base + 0.01f * static_cast<float>(r * columns + c);
  }
  return g;
}

TEST(TerrainWindows, HeightWindowsRoundTripAnywhereIncludingEdges) {
  struct Case {
    int x, y, w, h;
  };
  // The whole grid, single cells in both corners, windows touching the right and the far edge, and
  // a single row inside.
  const Case cases[] = {{0, 0, 9, 9}, {0, 0, 1, 1}, {8, 8, 1, 1}, {6, 0, 3, 2}, {0, 5, 2, 4}, {2, 3, 4, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
    TerrainData t = smallTerrain();
    const HeightGrid g = ramp(c.h, c.w, 0.2f);
    t.setHeights(c.x, c.y, g);
    EXPECT_EQ(t.getHeights(c.x, c.y, c.w, c.h), g);
    // Untouched neighbours stay at 0.
    float outside = 0;
    for (int r = 0; r < 9; ++r) {
      for (int col = 0; col < 9; ++col) {
        const bool in = col >= c.x && col < c.x + c.w && r >= c.y && r < c.y + c.h;
        if (!in) outside += t.heights().at(r, col);
      }
    }
    // Stored heights are never negative, so nothing can cancel out and a zero sum means each
    // outside cell is still zero.
    EXPECT_EQ(outside, 0.0f);
  }
}

TEST(TerrainWindows, XIsTheColumnAndYTheRow) {
  TerrainData t = smallTerrain();
  t.setHeights(1, 6, HeightGrid(1, 3, 0.5f));  // one row (z = 6), columns x = 1..3
  EXPECT_EQ(t.heights().at(6, 1), 0.5f);
  EXPECT_EQ(t.heights().at(6, 3), 0.5f);
  // The same indices swapped: this cell would be set if x were taken as the row.
  EXPECT_EQ(t.heights().at(1, 6), 0.0f);
  // Spacing is 10 m along x and 5 m along z, so column 3 and row 6 both land at 30 m, and 0.5 of
  // the 20 m range is 10 m.
  EXPECT_EQ(t.samplePosition(3, 6), Vec3(30, 10, 30));
  EXPECT_EQ(t.getHeights(1, 6, 3, 1).columns, 3);
}

TEST(TerrainWindows, WritesClipAndClampReadsOutsideAreErrors) {
  LogCapture logs;
  TerrainData t = smallTerrain();
  t.setHeights(7, -1, HeightGrid(3, 3, 0.25f));  // only columns 7..8 of rows 0..1 exist
  EXPECT_EQ(t.heights().at(0, 7), 0.25f);
  EXPECT_EQ(t.heights().at(1, 8), 0.25f);
  EXPECT_EQ(t.heights().at(2, 8), 0.0f);

  HeightGrid wild(1, 3);
  wild.at(0, 0) = 1.5f;
  wild.at(0, 1) = -2.0f;
  wild.at(0, 2) = std::numeric_limits<float>::quiet_NaN();
  // Out-of-range heights are pulled to the nearest limit and NaN becomes 0. Neither this nor the
  // clipping above logs anything.
  t.setHeights(0, 4, wild);
  EXPECT_EQ(t.getHeights(0, 4, 3, 1).values, (std::vector<float>{1.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(logs.lines().empty());

  // Reads are not clipped as writes are: a window that leaves the grid anywhere gives an empty
  // grid and one log line. Here columns 7..9 are asked for and 8 is the last.
  EXPECT_TRUE(t.getHeights(7, 7, 3, 1).empty());
  EXPECT_TRUE(t.getHeights(-1, 0, 2, 2).empty());
  EXPECT_TRUE(t.getHoles(0, 0, 9, 1).empty());  // the hole grid is 8 x 8
  EXPECT_EQ(logs.lines().size(), 3u);
}

TEST(TerrainWindows, SplatDetailAndHoleWindowsRoundTrip) {
  LogCapture logs;
  TerrainData t = smallTerrain();
  t.setAlphamapResolution(6);
  t.setTerrainLayers({{"grass"}, {"rock"}, {"dirt"}});
  EXPECT_EQ(t.alphamaps().at(5, 5, 0), 1.0f);  // fresh texels are all layer 0
  EXPECT_EQ(t.alphamaps().at(5, 5, 2), 0.0f);

  SplatGrid s(2, 3, 3);
  for (std::size_t i = 0; i < s.values.size(); ++i) s.values[i] = 0.05f * static_cast<float>(i);
  // Weights are stored as given, not scaled to sum to 1: the last texel holds 0.75, 0.8 and 0.85.
  ASSERT_TRUE(t.setAlphamaps(3, 4, s));  // touching the last row and column
  EXPECT_EQ(t.getAlphamaps(3, 4, 3, 2), s);
  EXPECT_EQ(t.alphamaps().at(5, 3, 1), s.at(1, 0, 1));
  EXPECT_FALSE(t.setAlphamaps(0, 0, SplatGrid(1, 1, 2, 1.0f)));  // wrong layer count

  t.setDetailResolution(16, 8);
  t.setDetailPrototypes({{}, {}});
  DetailGrid d(3, 2);
  d.values = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(t.setDetailLayer(14, 13, 1, d));
  EXPECT_EQ(t.getDetailLayer(14, 13, 2, 3, 1), d);
  EXPECT_EQ(t.getDetailLayer(14, 13, 2, 3, 0), DetailGrid(3, 2, 0));
  // The window fits, so it is the layer index that is refused: two prototypes allow layers 0 and
  // 1.
  EXPECT_FALSE(t.setDetailLayer(0, 0, 2, d));
  EXPECT_TRUE(t.getDetailLayer(0, 0, 1, 1, -1).empty());

  // Holes belong to the cells between samples, so 9 samples give 8 cells a side.
  ASSERT_EQ(t.holesResolution(), 8);
  HoleGrid h(2, 2, true);
  // True means solid ground and false a hole. Row 1 of a window placed at y = 6 is row 7, hence
  // the hole at (0, 7).
  h.at(1, 0) = false;
  t.setHoles(0, 6, h);
  EXPECT_EQ(t.getHoles(0, 6, 2, 2), h);
  EXPECT_TRUE(t.isHole(0, 7));
  EXPECT_FALSE(t.isHole(1, 7));
  EXPECT_EQ(logs.count("TerrainData:"), 0);
  // One line for each refused call: the wrong layer count, detail layer 2 and detail layer -1.
  EXPECT_EQ(logs.lines().size(), 3u);
}

TEST(TerrainData, ResizingKeepsWhatStillFits) {
  TerrainData t = smallTerrain();
  t.setAlphamapResolution(4);
  t.setTerrainLayers({{"a"}, {"b"}});
  SplatGrid s(1, 1, 2);
  s.values = {0.25f, 0.75f};
  t.setAlphamaps(2, 2, s);
  // Adding a layer keeps the painted weights and starts the new layer at 0.
  t.setTerrainLayers({{"a"}, {"b"}, {"c"}});
  EXPECT_EQ(t.alphamaps().at(2, 2, 1), 0.75f);
  EXPECT_EQ(t.alphamaps().at(2, 2, 2), 0.0f);
  // Dropping layers does not rescale what remains: the texel keeps 0.25 although no other layer is
  // left to make up the rest.
  t.setTerrainLayers({{"a"}});
  EXPECT_EQ(t.alphamaps().at(2, 2, 0), 0.25f);

  t.setDetailResolution(8, 4);
  t.setDetailPrototypes({{}});
  t.setDetailLayer(0, 0, 0, DetailGrid(1, 1, 7));
  t.setDetailPrototypes({{}, {}});
  EXPECT_EQ(t.detailLayers()[0].at(0, 0), 7);
  EXPECT_EQ(t.detailLayers()[1], DetailGrid(8, 8, 0));

  t.setHeights(0, 0, HeightGrid(9, 9, 0.5f));
  // Unlike the layer lists, a new heightmap resolution keeps nothing: heights go back to 0, and
  // the hole grid is remade one cell smaller than the heightmap, all solid.
  t.setHeightmapResolution(17);
  EXPECT_EQ(t.heights(), HeightGrid(17, 17, 0.0f));
  EXPECT_EQ(t.holes(), HoleGrid(16, 16, true));
}

TEST(TerrainData, TreesMustNameAPrototype) {
  LogCapture logs;
  TerrainData t = smallTerrain();
  TreeInstance tree;
  // With no prototypes yet, index 1 names nothing and the tree is refused. The same tree is
  // accepted once two prototypes exist.
  tree.prototypeIndex = 1;
  EXPECT_FALSE(t.addTreeInstance(tree));
  t.setTreePrototypes({{"oak", 0.2f}, {"pine", 0.1f}});
  EXPECT_TRUE(t.addTreeInstance(tree));
  tree.prototypeIndex = 0;
  EXPECT_TRUE(t.addTreeInstance(tree));
  t.setTreePrototypes({{"oak", 0.2f}});  // the pine goes, and its trees with it
  ASSERT_EQ(t.treeInstances().size(), 1u);
  EXPECT_EQ(t.treeInstances()[0].prototypeIndex, 0);
  EXPECT_EQ(logs.lines().size(), 2u);
}

// A plane: normalised height 0.5 * column / 8 + 0.25 * row / 8, so world y = x / 8 + z / 8 on 80 x 20 x 40.
TerrainData slope() {
  TerrainData t = smallTerrain();
  HeightGrid g(9, 9);
  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 9; ++c) g.at(r, c) = 0.5f * static_cast<float>(c) / 8 + 0.25f * static_cast<float>(r) / 8;
  }
  t.setHeights(0, 0, g);
  return t;
}

TEST(TerrainSampling, HeightAndNormalMatchAKnownSlope) {
  const TerrainData t = slope();
  // The ground rises 1/8 m per metre along both axes, so the normal is (-1/8, 1, -1/8) normalised.
  // On a plane it is the same everywhere, edges included.
  const Vec3 expected = glm::normalize(Vec3(-0.125f, 1, -0.125f));
  const float uvs[][2] = {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0.13f, 0.91f}, {0.999f, 0.0f}, {0.0625f, 0.3f}};
  for (const auto& uv : uvs) {
    SCOPED_TRACE(testing::Message() << uv[0] << "," << uv[1]);
    EXPECT_NEAR(t.interpolatedHeight(uv[0], uv[1]), uv[0] * 80 / 8 + uv[1] * 40 / 8, 1e-4f);
    const Vec3 n = t.interpolatedNormal(uv[0], uv[1]);
    EXPECT_NEAR(n.x, expected.x, 1e-5f);
    EXPECT_NEAR(n.y, expected.y, 1e-5f);
    EXPECT_NEAR(n.z, expected.z, 1e-5f);
  }
  // Outside 0..1 reads the edge.
  EXPECT_FLOAT_EQ(t.interpolatedHeight(-1, 2), t.interpolatedHeight(0, 1));
  // Column 8 gives 0.5 and row 4 gives 0.125; 0.625 of 20 m is 12.5 m.
  EXPECT_EQ(t.samplePosition(8, 4), Vec3(80, 12.5f, 20));
  EXPECT_EQ(t.samplePosition(20, -3), t.samplePosition(8, 0));  // indices clamp
}

TEST(TerrainSampling, InterpolatesBetweenSamples) {
  TerrainData t = smallTerrain();
  t.setHeights(2, 3, HeightGrid(1, 1, 1.0f));  // one raised sample, 20 m high, at x = 20, z = 15
  const float du = 1.0f / 8, dv = 1.0f / 8;
  EXPECT_FLOAT_EQ(t.interpolatedHeight(2 * du, 3 * dv), 20.0f);
  EXPECT_FLOAT_EQ(t.interpolatedHeight(2.5f * du, 3 * dv), 10.0f);
  EXPECT_FLOAT_EQ(t.interpolatedHeight(2.5f * du, 3.5f * dv), 5.0f);  // bilinear, not the triangle's 10
  // A quarter of a cell before the peak in x and half a cell in z: 0.75 * 0.5 * 20 = 7.5.
  EXPECT_FLOAT_EQ(t.interpolatedHeight(1.75f * du, 2.5f * dv), 7.5f);
  EXPECT_FLOAT_EQ(t.interpolatedHeight(4 * du, 3 * dv), 0.0f);
  // The bump's flanks lean away from it: east flank to +x, west to -x, the near one to -z.
  EXPECT_NEAR(t.interpolatedNormal(3 * du, 3 * dv).x, std::sqrt(0.5f), 1e-6f);  // 20 m over 20 m
  EXPECT_LT(t.interpolatedNormal(1 * du, 3 * dv).x, 0.0f);
  EXPECT_LT(t.interpolatedNormal(2 * du, 2 * dv).z, 0.0f);
  // Normals compare the samples on either side. At the peak both neighbours are 0, so the result
  // points straight up.
  EXPECT_EQ(t.interpolatedNormal(2 * du, 3 * dv), Vec3(0, 1, 0));
}

struct Recorder {
  std::vector<HeightChange> seen;
  // The callback holds a pointer to this recorder, which must not move or go away while changes
  // can still be announced.
  HeightListener fn() {
    return [this](const HeightChange& c) { seen.push_back(c); };
  }
};

TEST(TerrainHeightChanges, DelayedWritesReachListenersAtOnceAndDrawingAtTheSync) {
  TerrainData t = smallTerrain();
  Recorder rec;
  const int id = t.addHeightListener(rec.fn());
  const auto h0 = t.heightsVersion(), l0 = t.lodVersion();

  t.setHeightsDelayLOD(1, 1, HeightGrid(2, 2, 1.0f));
  t.setHeightsDelayLOD(5, 4, HeightGrid(1, 2, 1.0f));
  // Each write counts as a new heights version at once, while the drawing version waits for the
  // sync.
  EXPECT_EQ(t.heightsVersion(), h0 + 2);
  EXPECT_EQ(t.lodVersion(), l0);
  EXPECT_TRUE(t.lodPending());
  // The pending area is the box around both writes: columns 1..6 and rows 1..4, so 6 wide and 4
  // high, including cells neither touched.
  EXPECT_EQ(t.pendingLodRect(), (GridRect{1, 1, 6, 4}));
  EXPECT_FLOAT_EQ(t.interpolatedHeight(1.0f / 8, 1.0f / 8), 20.0f);  // the data is already new
  ASSERT_EQ(rec.seen.size(), 2u);
  EXPECT_EQ(rec.seen[1].kind, HeightChange::Kind::Heights);
  EXPECT_EQ(rec.seen[1].rect, (GridRect{5, 4, 2, 1}));
  EXPECT_TRUE(rec.seen[1].lodDeferred);

  t.syncHeightmap();
  t.syncHeightmap();  // nothing left to draw
  EXPECT_EQ(t.lodVersion(), l0 + 1);
  EXPECT_FALSE(t.lodPending());
  ASSERT_EQ(rec.seen.size(), 3u);
  EXPECT_EQ(rec.seen[2].kind, HeightChange::Kind::LodSync);
  EXPECT_EQ(rec.seen[2].rect, (GridRect{1, 1, 6, 4}));

  // A plain write is drawn at once, and takes anything postponed with it.
  t.setHeightsDelayLOD(0, 0, HeightGrid(1, 1, 0.5f));
  t.setHeights(8, 8, HeightGrid(3, 3, 0.5f));
  // Four writes so far; syncing does not count as a height change.
  EXPECT_EQ(t.heightsVersion(), h0 + 4);
  // The plain write and the postponed one it takes along raise the drawing version once between
  // them.
  EXPECT_EQ(t.lodVersion(), l0 + 2);
  EXPECT_FALSE(t.lodPending());
  ASSERT_EQ(rec.seen.size(), 6u);
  EXPECT_EQ(rec.seen[4].rect, (GridRect{8, 8, 1, 1}));  // clipped
  EXPECT_FALSE(rec.seen[4].lodDeferred);
  EXPECT_EQ(rec.seen[5].kind, HeightChange::Kind::LodSync);
  EXPECT_EQ(rec.seen[5].rect, (GridRect{0, 0, 1, 1}));

  t.setHeights(20, 20, HeightGrid(2, 2, 1.0f));  // wholly outside: nothing happened
  EXPECT_EQ(t.heightsVersion(), h0 + 4);
  t.removeHeightListener(id);
  t.setHeights(0, 0, HeightGrid(1, 1, 0.0f));
  EXPECT_EQ(rec.seen.size(), 6u);
}

TEST(TerrainHeightChanges, CopiesLeaveListenersBehindAndAssignmentReshapes) {
  TerrainData live = smallTerrain();
  Recorder rec;
  live.addHeightListener(rec.fn());

  TerrainData copy = live;  // no listeners travel with the copy
  copy.setHeights(0, 0, HeightGrid(2, 2, 1.0f));
  EXPECT_TRUE(rec.seen.empty());
  EXPECT_EQ(live.heights().at(0, 0), 0.0f);
  EXPECT_FALSE(copy == live);

  TerrainData other = smallTerrain();
  other.setHeightmapResolution(33);
  const auto before = live.heightsVersion();
  live = other;
  EXPECT_TRUE(live == other);
  // Assignment must move the version past its own earlier value, so that whoever remembered that
  // value notices the new data.
  EXPECT_GT(live.heightsVersion(), before);
  // The target keeps its own listeners, and they hear a single change covering the whole new grid.
  ASSERT_EQ(rec.seen.size(), 1u);
  EXPECT_EQ(rec.seen[0].kind, HeightChange::Kind::Reshaped);
  EXPECT_EQ(rec.seen[0].rect, (GridRect{0, 0, 33, 33}));
  live.setSize({10, 10, 10});
  EXPECT_EQ(rec.seen.size(), 2u);
}

TEST(TerrainMesh, FollowsTheSamplesAndFacesUp) {
  const TerrainData t = slope();
  const Mesh m = t.toMesh();
  ASSERT_EQ(m.vertexCount(), 81u);
  ASSERT_EQ(m.triangleCount(), 128u);
  // Vertices run row by row, so index 9 * 4 + 8 is row 4, column 8.
  EXPECT_EQ(m.vertices()[9 * 4 + 8], t.samplePosition(8, 4));
  EXPECT_EQ(m.uv()[9 * 4 + 8], Vec2(1, 0.5f));
  EXPECT_EQ(m.bounds().min(), Vec3(0, 0, 0));
  EXPECT_EQ(m.bounds().max(), Vec3(80, 15, 40));
  for (std::size_t i = 0; i < m.triangleCount(); ++i) {
    const auto& v = m.vertices();
    const auto* k = &m.triangles()[3 * i];
    const Vec3 n = glm::normalize(glm::cross(v[k[1]] - v[k[0]], v[k[2]] - v[k[0]]));
    // The dot product checks winding and normals together: a reversed triangle would give -1. One
    // corner is enough because the slope is flat.
    ASSERT_NEAR(glm::dot(n, m.normals()[k[0]]), 1.0f, 1e-5f) << i;  // front faces up, normals agree
  }

  const Mesh thin = t.toMesh(3);  // samples 0, 3, 6 and the edge 8
  // Four samples a side make 16 vertices. The edge is kept although 8 is no multiple of 3; without
  // it the mesh would stop short and the bounds would differ.
  EXPECT_EQ(thin.vertexCount(), 16u);
  EXPECT_EQ(thin.vertices()[3], t.samplePosition(8, 0));
  EXPECT_EQ(thin.bounds(), m.bounds());
}

TEST(TerrainMesh, HolesCanBeCutAndBigMeshesUse32BitIndices) {
  TerrainData t = smallTerrain();
  t.setHoles(4, 4, HoleGrid(1, 1, false));
  EXPECT_EQ(t.toMesh().triangleCount(), 128u);  // holes stay data unless asked
  EXPECT_EQ(t.toMesh(1, true).triangleCount(), 126u);
  // Step 4 leaves 2 x 2 quads, or 8 triangles. One hole cell removes the whole coarse quad
  // covering it.
  EXPECT_EQ(t.toMesh(4, true).triangleCount(), 6u);  // the quad over cells 4..7 goes

  t.setHeightmapResolution(257);
  const Mesh big = t.toMesh();
  EXPECT_EQ(big.vertexCount(), 257u * 257u);
  // 257 * 257 = 66049 vertices are more than 16-bit indices can address; step 2 leaves 129 * 129 =
  // 16641, which fit.
  EXPECT_EQ(big.indexFormat(), IndexFormat::UInt32);
  EXPECT_EQ(t.toMesh(2).indexFormat(), IndexFormat::UInt16);
}

}  // namespace
}  // namespace eng
