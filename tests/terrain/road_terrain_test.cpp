// The road terrain pass: roads pressed into a flat terrain and painted into its splat map, the road-free base
// coming back where roads leave, crossings, join strips, strides, thinning and the windows the pass touches.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "road_world.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "terrain/legit_terrain.hpp"
#include "terrain/terrain_setter.hpp"

namespace game {
namespace {

using eng::Vec3;
using testing_roads::RoadSample;
using testing_roads::RoadStyle;
using testing_roads::RoadWorld;
using Rect = RoadSystem::TerrainAreaRect;
using Access = eng::TerrainWindowAccess;

constexpr float kBase = 0.25f;  // 5 m of 20
constexpr int kRes = 65;        // one height sample per metre
constexpr int kAlpha = 64;
constexpr int kRoadLayer = 2;

float smooth(float t) {
  t = std::fmin(std::fmax(t, 0.0f), 1.0f);
  return t * t * (3 - 2 * t);
}

// A 64 m flat terrain at the origin with four splat layers, all texels in layer 0; a sandbox road layer, a
// terrain setter and a default style.
struct RoadGround {
  RoadWorld w;
  eng::Terrain* terrain = nullptr;
  Vellacraft::TerrainSetter* setter = nullptr;
  SandboxController* sandbox = nullptr;
  std::vector<Access> accesses;

  explicit RoadGround(int layers = 4, bool withSandbox = true) {
    eng::TerrainData d;
    d.setHeightmapResolution(kRes);
    d.setSize({64, 20, 64});
    d.setHeights(0, 0, eng::HeightGrid(kRes, kRes, kBase));
    d.setAlphamapResolution(kAlpha);
    d.setTerrainLayers(std::vector<eng::TerrainLayer>(static_cast<size_t>(layers)));
    if (layers > 0) {
      eng::SplatGrid splat(kAlpha, kAlpha, layers, 0.0f);
      for (int z = 0; z < kAlpha; ++z)
        for (int x = 0; x < kAlpha; ++x) splat.at(z, x, 0) = 1;
      d.setAlphamaps(0, 0, splat);
    }
    eng::Object* o = eng::createTerrainObject(w.runtime(), d, 8, "Terrain", nullptr);
    o->addComponent<LegitTerrain>();
    terrain = o->getComponent<eng::Terrain>();
    setter = w.object("TerrainSetter")->addComponent<Vellacraft::TerrainSetter>();
    if (withSandbox) {
      sandbox = w.object("Sandbox")->addComponent<SandboxController>();
      sandbox->_RoadTextureLayer = kRoadLayer;
      w.hub()._SandboxController = sandbox;
    }
    w.addStyle();
  }
  RoadSystem& r() { return w.roads(); }
  eng::TerrainData& data() { return terrain->terrainData(); }
  void record() {
    accesses.clear();
    data().setAccessRecorder([this](const Access& a) { accesses.push_back(a); });
  }
  std::vector<RoadWaypoint*> road(int id, const std::vector<Vec3>& points) {
    std::vector<RoadWaypoint*> out;
    for (size_t i = 0; i < points.size(); ++i)
      out.push_back(w.point(std::to_string(id) + "_" + std::to_string(i) + "_0", points[i]));
    return out;
  }
  // Exact stamps: cell by cell, no smoothing, and a straight flat road kept as one segment (a cell reached by
  // several segments compounds their blends).
  void exact() {
    r().useFastBlockyTerrainEdit = false;
    r().smoothTerrainAfterStamp = false;
    RoadStyle& s = *r().GetRoadStyle(0);
    s.terrainCurveReduction = 1000;
    s.terrainCurveMaxSegmentLength = 1000;
  }
  float h(int x, int z) { return data().heights().at(z, x); }
  float layer(int x, int z, int l) { return data().alphamaps().at(z, x, l); }
};

bool inside(const eng::GridRect& g, const Rect& r) {
  return r.valid && g.x >= r.minX && g.y >= r.minZ && g.x + g.width - 1 <= r.maxX && g.y + g.height - 1 <= r.maxZ;
}

TEST(RoadTerrain, AFlatRoadTakesItsCentreHeightFallsOffSmoothlyAndIsPaintedInItsLayer) {
  RoadGround g;
  g.exact();
  g.road(1, {{10, 6, 32}, {54, 6, 32}});  // 1 m above the ground
  const eng::HeightGrid before = g.data().heights();
  g.r().RebuildTerrainFromBaseCache();

  const float top = 6.0f / 20.0f;
  const float inner = 1.3f + 2.5f, outer = inner + 4;
  for (int z = 0; z < kRes; ++z) {
    for (int x = 0; x < kRes; ++x) {
      const float dx = x < 10 ? 10.0f - x : (x > 54 ? x - 54.0f : 0.0f);
      const float d = std::sqrt(dx * dx + (z - 32.0f) * (z - 32.0f));
      if (d > outer + 0.01f) {
        ASSERT_EQ(g.h(x, z), before.at(z, x)) << x << "," << z;
      } else if (d <= inner) {
        ASSERT_FLOAT_EQ(g.h(x, z), top) << x << "," << z;
      } else if (dx == 0) {
        ASSERT_NEAR(g.h(x, z), kBase + smooth((outer - d) / 4) * (top - kBase), 1e-6f) << x << "," << z;
      }
    }
  }
  // Strictly falling across the blend zone.
  for (int z = 36; z < 40; ++z) EXPECT_GT(g.h(32, z), g.h(32, z + 1));

  // Texels under the centre line are wholly the road layer; every texel still sums to 1.
  for (int x = 12; x < 52; ++x) {
    EXPECT_EQ(g.layer(x, 32, kRoadLayer), 1.0f) << x;  // z texel 32 lies at 32.5 m: well inside
    EXPECT_EQ(g.layer(x, 32, 0), 0.0f);
  }
  for (int z = 0; z < kAlpha; ++z)
    for (int x = 0; x < kAlpha; ++x) {
      float sum = 0;
      for (int l = 0; l < 4; ++l) sum += g.layer(x, z, l);
      ASSERT_NEAR(sum, 1.0f, 1e-5f) << x << "," << z;
    }
  EXPECT_EQ(g.layer(2, 2, 0), 1.0f);  // far away: untouched
  EXPECT_TRUE(g.r().hasLastAppliedHeightRect);
  EXPECT_TRUE(g.r().hasLastAppliedAlphaRect);
  ASSERT_EQ(g.setter->rectRegrowths().size(), 1u);
  const Rect& a = g.r().lastAppliedAlphaRect;
  EXPECT_EQ(g.setter->rectRegrowths()[0],
            (Vellacraft::TerrainSetter::AlphaRect{a.minX, a.minZ, a.Width(), a.Height()}));
}

TEST(RoadTerrain, TheDefaultBlockyStampKeepsTheCarriagewayExactAndSoftensOnlyTheBlendZone) {
  RoadGround g;
  g.road(1, {{10, 6, 32}, {54, 6, 32}});
  g.r().RebuildTerrainFromBaseCache();
  const float top = 6.0f / 20.0f;
  // Blocks of 3 start on the centre line's row (rect from z 24): every cell within 2 m of it is exact.
  for (int x = 14; x < 50; ++x)
    for (int z = 30; z <= 34; ++z) ASSERT_FLOAT_EQ(g.h(x, z), top) << x << "," << z;
  for (int x = 0; x < kRes; ++x) {
    EXPECT_EQ(g.h(x, 20), kBase);
    EXPECT_EQ(g.h(x, 44), kBase);
  }
}

TEST(RoadTerrain, RemovedAndMovedRoadsGiveTheBaseBackAndAnEmptyPassWritesNothing) {
  RoadGround g;
  const eng::HeightGrid baseHeights = g.data().heights();
  const eng::SplatGrid baseSplat = g.data().alphamaps();
  std::vector<RoadWaypoint*> points = g.road(1, {{10, 6, 12}, {54, 6, 12}});
  g.r().RebuildTerrainFromBaseCache();
  ASSERT_NE(g.h(32, 12), kBase);

  // Moved: the old place comes back in the same pass that stamps the new one, inside one window.
  for (RoadWaypoint* p : points) {
    Vec3 q = p->transform().position();
    q.z = 50;
    p->transform().setPosition(q);
  }
  const Rect oldRect = g.r().lastAppliedHeightRect;
  g.record();
  g.r().RebuildTerrainFromBaseCache();
  const Rect both = RoadSystem::UnionTerrainRects(oldRect, g.r().lastAppliedHeightRect);
  int heightWrites = 0;
  for (const Access& a : g.accesses)
    if (a.grid == Access::Grid::Heights && a.write) {
      ++heightWrites;
      EXPECT_EQ(a.rect, (eng::GridRect{both.minX, both.minZ, both.Width(), both.Height()}));
    }
  EXPECT_EQ(heightWrites, 1);
  for (int x = 0; x < kRes; ++x)
    for (int z = 0; z < 30; ++z) ASSERT_EQ(g.h(x, z), baseHeights.at(z, x)) << x << "," << z;
  EXPECT_NE(g.h(32, 50), kBase);

  // Deleted: every height and weight bitwise as before, both flags cleared.
  for (RoadWaypoint* p : points) eng::destroy(&p->object());
  g.w.step();
  g.r().RebuildTerrainFromBaseCache();
  EXPECT_TRUE(g.data().heights() == baseHeights);
  EXPECT_TRUE(g.data().alphamaps() == baseSplat);
  EXPECT_FALSE(g.r().hasLastAppliedHeightRect);
  EXPECT_FALSE(g.r().hasLastAppliedAlphaRect);
  // Nothing left to restore: no window read or written, no regrowth.
  const size_t regrowths = g.setter->rectRegrowths().size();
  g.record();
  g.r().RebuildTerrainFromBaseCache();
  EXPECT_TRUE(g.accesses.empty());
  EXPECT_EQ(g.setter->rectRegrowths().size(), regrowths);
}

TEST(RoadTerrain, LaterRoadsWinCrossingsNearestSegmentsWinBendsAndTargetsClamp) {
  {
    RoadGround g;
    g.exact();
    g.road(1, {{4, 6, 32}, {60, 6, 32}});
    g.road(2, {{32, 7, 4}, {32, 7, 60}});
    g.r().RebuildTerrainFromBaseCache();
    EXPECT_FLOAT_EQ(g.h(32, 32), 7.0f / 20.0f);  // the later road over the earlier one
    EXPECT_FLOAT_EQ(g.h(10, 32), 6.0f / 20.0f);
    // In road 2's blend zone over road 1's surface: blended from road 1's stamp, not from the base.
    const float w = smooth((7.8f - 5.0f) / 4);
    EXPECT_NEAR(g.h(37, 32), 0.3f + w * (0.35f - 0.3f), 1e-6f);
  }
  {
    // A bend: the corner's inside cell is decided by the nearer segment (the second one, which climbs).
    RoadGround g;
    g.exact();
    const std::vector<RoadSample> bend = {RoadSample({10, 6, 10}, 1), RoadSample({32, 6, 10}, 1),
                                          RoadSample({32, 10, 40}, 1)};
    g.r().EnsureTerrainBaseCache();
    eng::HeightGrid heights = g.data().heights();
    eng::HeightGrid mask = RoadSystem::CreateMaskBuffer(kRes, kRes);
    g.r().ModifyHeightsForRoad(heights, mask, 0, 0, bend, g.r().GetRoadStyle(0).get());
    // (31, 14): 4 m from segment 1 and 1 m from segment 2, whose centre there is at 6 + 4 × 4 / 30 m.
    EXPECT_NEAR(heights.at(14, 31), (6 + 16.0f / 30) / 20, 1e-6f);
  }
  {
    RoadGround g;
    g.exact();
    g.road(1, {{10, 100, 20}, {54, 100, 20}});
    g.road(2, {{10, -10, 44}, {54, -10, 44}});
    g.r().RebuildTerrainFromBaseCache();
    EXPECT_EQ(g.h(32, 20), 1.0f);
    EXPECT_EQ(g.h(32, 44), 0.0f);
  }
}

TEST(RoadTerrain, WithoutSplatLayersOrWithoutASandboxOnlyHeightsAreStamped) {
  {
    RoadGround g(0);
    g.road(1, {{10, 6, 32}, {54, 6, 32}});
    g.r().RebuildTerrainFromBaseCache();
    EXPECT_FLOAT_EQ(g.h(32, 32), 0.3f);
    EXPECT_FALSE(g.r().hasLastAppliedAlphaRect);
    EXPECT_TRUE(g.setter->rectRegrowths().empty());
  }
  {
    RoadGround g(4, false);
    g.road(1, {{10, 6, 32}, {54, 6, 32}});
    const eng::SplatGrid splat = g.data().alphamaps();
    g.record();
    g.r().RebuildTerrainFromBaseCache();
    EXPECT_FLOAT_EQ(g.h(32, 32), 0.3f);
    EXPECT_TRUE(g.data().alphamaps() == splat);
    bool splatWritten = false;
    for (const Access& a : g.accesses) splatWritten |= a.grid == Access::Grid::Alphamaps && a.write;
    EXPECT_TRUE(splatWritten);
    EXPECT_EQ(g.setter->rectRegrowths().size(), 1u);
    EXPECT_TRUE(g.r().hasLastAppliedAlphaRect);
  }
  {
    // No terrain: a warning, nothing written, the last rectangles kept.
    RoadWorld w;
    w.roads().hasLastAppliedHeightRect = true;
    w.roads().RebuildTerrainFromBaseCache();
    EXPECT_TRUE(w.roads().hasLastAppliedHeightRect);
    EXPECT_FALSE(w.roads().terrainBaseCached);
  }
}

TEST(RoadTerrain, AJoinStripSetsTheGroundBelowItsSurfaceWithStrideOneAndACappedBlend) {
  RoadGround g;
  RoadSystem& r = g.r();
  EXPECT_FLOAT_EQ(r.GetProfileConnectionTerrainBlendWidth(r.GetRoadStyle(0).get()), 1.25f);
  r.EnsureTerrainBaseCache();
  // A flat strip 4 m wide from x 20 to 24 at 7 m, as join samples carry it.
  RoadSample a({20, 7, 32}, 1, {{20, 7, 30}, {20, 7, 34}});
  RoadSample b({24, 7, 32}, 1, {{24, 7, 30}, {24, 7, 34}});
  a.forceTerrainStrideOne = b.forceTerrainStrideOne = true;
  eng::HeightGrid heights = r.cachedBaseHeights;
  eng::HeightGrid mask = RoadSystem::CreateMaskBuffer(kRes, kRes);
  r.ModifyHeightsForRoad(heights, mask, 0, 0, {a, b}, r.GetRoadStyle(0).get());
  const float under = (7 - 0.06f - 0.08f) / 20;
  for (int z = 30; z <= 34; ++z)
    for (int x = 20; x <= 24; ++x) ASSERT_FLOAT_EQ(heights.at(z, x), under) << x << "," << z;
  // One metre out: the smooth step of 1 - 1 / 1.25; every cell its own (no blocks); two metres out: untouched.
  const float w = smooth(1 - 1 / 1.25f);
  EXPECT_NEAR(heights.at(35, 22), kBase + w * (under - kBase), 1e-6f);
  EXPECT_NEAR(heights.at(32, 25), kBase + w * (under - kBase), 1e-6f);
  EXPECT_NEAR(heights.at(35, 23), kBase + w * (under - kBase), 1e-6f);
  EXPECT_EQ(heights.at(36, 22), kBase);
  EXPECT_EQ(heights.at(32, 26), kBase);

  // Through a real T-junction the terrain curve carries join samples too.
  g.road(1, {{4, 6, 32}, {60, 6, 32}});
  g.road(2, {{32, 6, 8}, {32, 6, 27}});
  r.CacheRoadsFromScene();
  const std::vector<RoadSample> curve = r.GenerateRoadCurveForTerrain(r.GetRoad(2).get(), r.GetRoadStyle(0).get());
  int joins = 0;
  for (const RoadSample& s : curve) joins += s.forceTerrainStrideOne && s.hasCustomProfile;
  EXPECT_GT(joins, 0);
  r.RebuildTerrainFromBaseCache();
  EXPECT_FLOAT_EQ(g.h(32, 12), 0.3f);  // the plain stretch
  // Under the join strip: the surface of the last strip holding the cell, less offset and clearance.
  float surface = -1;
  for (size_t i = 0; i + 1 < curve.size(); ++i) {
    const auto p = RoadSystem::ProjectPointToCustomRoadProfileTerrain({32, 26}, curve[i], curve[i + 1]);
    if (p.valid && p.insideProfile) surface = p.height;
  }
  ASSERT_GT(surface, 5.5f);
  EXPECT_FLOAT_EQ(g.h(32, 26), (surface - 0.06f - 0.08f) / 20);
}

TEST(RoadTerrain, StrideFollowsJoinsSlopesAndTheBaseGround) {
  RoadGround g;
  RoadSystem& r = g.r();
  r.EnsureTerrainBaseCache();
  const RoadStyle* style = r.GetRoadStyle(0).get();
  const RoadSample flatA({10, 6, 10}, 1), flatB({20, 6, 10}, 1), steepB({20, 9, 10}, 1);
  RoadSample joinB = flatB;
  joinB.forceTerrainStrideOne = true;
  const Rect rect = RoadSystem::CreateTerrainRect(5, 25, 5, 15);
  EXPECT_EQ(r.GetTerrainStrideForSegment(flatA, flatB, rect, style, 3), 3);
  EXPECT_EQ(r.GetTerrainStrideForSegment(flatA, joinB, rect, style, 3), 1);
  EXPECT_EQ(r.GetTerrainStrideForSegment(flatA, steepB, rect, style, 3), 1);  // 3 in 10
  EXPECT_EQ(r.GetTerrainStrideForSegment(flatA, flatB, rect, nullptr, 3), 3);
  EXPECT_EQ(r.GetTerrainStrideForSegment(flatA, flatB, rect, style, 1), 1);
  // Steep base ground under the segment: 6 m over 20 m at one of the nine samples.
  r.cachedBaseHeights.at(15, 15) = kBase + 6.0f / 20;
  EXPECT_TRUE(r.IsBaseTerrainSlopeHighInRect(rect, 0.25f));
  EXPECT_EQ(r.GetTerrainStrideForSegment(flatA, flatB, rect, style, 3), 1);
  r.cachedBaseHeights.at(15, 15) = kBase;
  r.cachedBaseHeights.at(14, 14) = 1;  // not one of the nine
  EXPECT_FALSE(r.IsBaseTerrainSlopeHighInRect(rect, 0.25f));
  EXPECT_FALSE(r.IsBaseTerrainSlopeHighInRect(RoadSystem::CreateTerrainRect(5, 5, 5, 15), 0.25f));
  r.useFastBlockyTerrainEdit = false;
  EXPECT_EQ(r.GetTerrainStrideForSegment(flatA, flatB, rect, style, 3), 1);
}

TEST(RoadTerrain, TerrainCurveThinning) {
  std::vector<RoadSample> line;
  for (int i = 0; i <= 12; ++i) line.push_back(RoadSample({0, 0, 0.5f * i}, 1));
  RoadStyle s;
  // Defaults: every third sample (reduction 3), the ends always.
  std::vector<RoadSample> out = RoadSystem::ReduceRoadSamplesForTerrain(line, &s);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[1].position.z, 1.5f);
  EXPECT_EQ(out[4].position.z, 6.0f);
  struct Case {
    const char* name;
    int reduction;
    float heightKeep, slopeKeep;
  };
  for (const Case& c : {Case{"reduction 1", 1, 0.35f, 0.25f}, Case{"reduction 0", 0, 0.35f, 0.25f},
                        Case{"height keep 0", 3, 0, 0.25f}, Case{"slope keep 0", 3, 0.35f, 0}}) {
    s.terrainCurveReduction = c.reduction;
    s.terrainVerticalKeepHeightDelta = c.heightKeep;
    s.terrainVerticalKeepSlopeDelta = c.slopeKeep;
    EXPECT_EQ(RoadSystem::ReduceRoadSamplesForTerrain(line, &s).size(), line.size()) << c.name;
  }
  // A crest and a width change are kept.
  s = RoadStyle();
  std::vector<RoadSample> crest = line;
  crest[4].position.y = 0.1f;
  crest[7].widthMultiplier = 1.5f;
  out = RoadSystem::ReduceRoadSamplesForTerrain(crest, &s);
  bool crestKept = false, widthKept = false;
  for (const RoadSample& o : out) {
    crestKept |= o.position.z == 2.0f;
    widthKept |= o.widthMultiplier == 1.5f;
  }
  EXPECT_TRUE(crestKept);
  EXPECT_TRUE(widthKept);
  EXPECT_EQ(RoadSystem::ReduceRoadSamplesForTerrain(line, nullptr).size(), line.size());
}

TEST(RoadTerrain, OnceTheBaseExistsOnlyTheUnionWindowsAreTouched) {
  RoadGround g;
  g.road(1, {{10, 6, 12}, {30, 6, 12}});
  g.road(2, {{40, 6, 40}, {54, 6, 50}});
  g.r().RebuildTerrainFromBaseCache();
  const Rect lastH = g.r().lastAppliedHeightRect, lastA = g.r().lastAppliedAlphaRect;
  eng::destroy(&g.w.pointsOf(1)[0]->object());
  g.w.step();
  g.record();
  g.r().RebuildTerrainFromBaseCache();
  const Rect h = RoadSystem::UnionTerrainRects(lastH, g.r().lastAppliedHeightRect);
  const Rect a = RoadSystem::UnionTerrainRects(lastA, g.r().lastAppliedAlphaRect);
  ASSERT_FALSE(g.accesses.empty());
  for (const Access& acc : g.accesses)
    EXPECT_TRUE(inside(acc.rect, acc.grid == Access::Grid::Heights ? h : a))
        << acc.rect.x << " " << acc.rect.y << " " << acc.rect.width << " " << acc.rect.height;
  ASSERT_EQ(g.setter->rectRegrowths().size(), 2u);
  EXPECT_EQ(g.setter->rectRegrowths()[1], (Vellacraft::TerrainSetter::AlphaRect{a.minX, a.minZ, a.Width(), a.Height()}));
}

TEST(RoadTerrain, AResolutionChangeReCachesTheBaseAndDropsTheOldRectangles) {
  RoadGround g;
  g.road(1, {{10, 6, 50}, {54, 6, 50}});
  g.r().RebuildTerrainFromBaseCache();
  ASSERT_TRUE(g.r().hasLastAppliedHeightRect);
  // Half the resolution: the old rectangle (rows near 50) would lie outside the new grid's base.
  g.data().setHeightmapResolution(33);
  g.data().setHeights(0, 0, eng::HeightGrid(33, 33, 0.4f));
  for (RoadWaypoint* p : g.w.pointsOf(1)) eng::destroy(&p->object());
  g.w.step();
  g.record();
  g.r().RebuildTerrainFromBaseCache();
  EXPECT_EQ(g.r().cachedHeightResolution, 33);
  EXPECT_FALSE(g.r().hasLastAppliedHeightRect);
  EXPECT_EQ(g.r().cachedBaseHeights.at(5, 5), 0.4f);
  for (const Access& a : g.accesses) {
    const int n = a.grid == Access::Grid::Heights ? 33 : kAlpha;
    EXPECT_TRUE(a.rect.x >= 0 && a.rect.y >= 0 && a.rect.x + a.rect.width <= n && a.rect.y + a.rect.height <= n);
  }
  // Explicitly copied rectangles are clipped to the base too.
  const eng::HeightGrid copy = g.r().CopyHeightRectFromCache(RoadSystem::CreateTerrainRect(30, 40, 30, 40));
  EXPECT_EQ(copy.rows, 11);
  EXPECT_EQ(copy.at(0, 0), 0.4f);
}

TEST(RoadTerrain, RectanglesProjectionsAndPaint) {
  const Rect inv = RoadSystem::CreateInvalidTerrainRect();
  EXPECT_FALSE(inv.valid);
  EXPECT_EQ(inv.Width(), 0);
  EXPECT_EQ(inv.Height(), 0);
  EXPECT_FALSE(RoadSystem::CreateTerrainRect(3, 2, 0, 0).valid);
  const Rect a = RoadSystem::CreateTerrainRect(0, 4, 2, 3), b = RoadSystem::CreateTerrainRect(6, 8, -1, 1);
  const Rect u = RoadSystem::UnionTerrainRects(a, b);
  EXPECT_TRUE(u.valid && u.minX == 0 && u.maxX == 8 && u.minZ == -1 && u.maxZ == 3);
  EXPECT_EQ(RoadSystem::UnionTerrainRects(inv, a).maxX, 4);
  EXPECT_EQ(RoadSystem::UnionTerrainRects(a, inv).maxX, 4);
  const Rect c = RoadSystem::IntersectRectWithLocalBuffer(u, 2, 0, 3, 100);
  EXPECT_TRUE(c.valid && c.minX == 2 && c.maxX == 4 && c.minZ == 0 && c.maxZ == 3);
  EXPECT_FALSE(RoadSystem::IntersectRectWithLocalBuffer(u, 20, 0, 3, 3).valid);
  EXPECT_FALSE(RoadSystem::IntersectRectWithLocalBuffer(u, 2147483640, 0, 100, 3).valid);

  // Far bounds saturate before the clamp.
  RoadGround g;
  const Rect far = g.r().WorldBoundsToHeightRect(eng::Bounds::fromMinMax({-3e38f, 0, -3e38f}, {3e38f, 0, 3e38f}));
  EXPECT_TRUE(far.valid && far.minX == 0 && far.maxX == kRes - 1 && far.maxZ == kRes - 1);

  // Triangle heights and the strip's nearest edge.
  float h = 0;
  EXPECT_TRUE(RoadSystem::TryGetTriangleHeightAtPoint({0.25f, 0.25f}, {0, 0, 0}, {1, 1, 0}, {0, 2, 1}, h));
  EXPECT_NEAR(h, 0.25f * 1 + 0.25f * 2, 1e-6f);
  EXPECT_FALSE(RoadSystem::TryGetTriangleHeightAtPoint({2, 2}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, h));
  EXPECT_EQ(h, 0);
  EXPECT_FALSE(RoadSystem::TryGetTriangleHeightAtPoint({0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, h));
  const RoadSample sa({0, 0, 0}, 1, {{-1, 1, 0}, {1, 1, 0}}), sb({0, 0, 2}, 1, {{-1, 3, 2}, {1, 3, 2}});
  RoadSystem::RoadProfileTerrainProjection p = RoadSystem::ProjectPointToCustomRoadProfileTerrain({0.5f, 1}, sa, sb);
  EXPECT_TRUE(p.valid && p.insideProfile);
  EXPECT_NEAR(p.height, 2, 1e-6f);
  p = RoadSystem::ProjectPointToCustomRoadProfileTerrain({3, 1}, sa, sb);
  EXPECT_TRUE(p.valid && !p.insideProfile);
  EXPECT_NEAR(p.distance, 2, 1e-6f);
  EXPECT_NEAR(p.height, 2, 1e-6f);
  EXPECT_FALSE(RoadSystem::ProjectPointToCustomRoadProfileTerrain({0, 0}, sa, RoadSample({0, 0, 2}, 1)).valid);

  // Paint compounds and keeps the weights summing to 1, with and without other weights.
  eng::SplatGrid s(1, 2, 3, 0.0f);
  s.at(0, 0, 0) = 0.6f;
  s.at(0, 0, 1) = 0.4f;
  RoadSystem::ApplySplatPaint(s, 0, 0, 2, 0.5f);
  EXPECT_FLOAT_EQ(s.at(0, 0, 2), 0.5f);
  EXPECT_FLOAT_EQ(s.at(0, 0, 0), 0.3f);
  EXPECT_FLOAT_EQ(s.at(0, 0, 1), 0.2f);
  RoadSystem::ApplySplatPaint(s, 0, 0, 2, 0.5f);
  EXPECT_FLOAT_EQ(s.at(0, 0, 2), 0.75f);
  RoadSystem::ApplySplatPaint(s, 1, 0, 2, 0.25f);  // an all-zero texel: the rest shared evenly
  EXPECT_FLOAT_EQ(s.at(0, 1, 2), 0.25f);
  EXPECT_FLOAT_EQ(s.at(0, 1, 0), 0.375f);
  EXPECT_FLOAT_EQ(s.at(0, 1, 1), 0.375f);
  RoadSystem::ApplySplatPaint(s, 1, 0, 2, 7);  // strength clamped to 1
  EXPECT_FLOAT_EQ(s.at(0, 1, 2), 1);
  EXPECT_FLOAT_EQ(s.at(0, 1, 0), 0);
}

}  // namespace
}  // namespace game
