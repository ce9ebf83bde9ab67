// The road collider bakers: the bone strip, the welded run-time collider and the upward top-surface collider.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "core/game_controller.hpp"
#include "engine/base/log.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/mesh_holder.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "terrain/road_colliders/road_low_poly_collider.hpp"
#include "terrain/road_colliders/road_runtime_collider_builder.hpp"
#include "terrain/road_colliders/road_top_surface_collider.hpp"
#include "tests/battlefield/field_fixture.hpp"

namespace game {
namespace {

using testing_field::FieldWorld;

// The index format is chosen before the triangles are set, since a 16-bit index cannot name more
// than kMaxVertices16 vertices. Normals come from the winding, so the order of each index triple
// decides which way a test mesh faces.
std::shared_ptr<eng::Mesh> meshOf(const std::vector<eng::Vec3>& vertices, const std::vector<std::uint32_t>& tris) {
  auto m = std::make_shared<eng::Mesh>("Road");
  if (vertices.size() > eng::Mesh::kMaxVertices16) m->setIndexFormat(eng::IndexFormat::UInt32);
  m->setVertices(vertices);
  m->setTriangles(tris);
  m->recalculateNormals();
  m->recalculateBounds();
  return m;
}

// A flat road quad, 4 wide across x and 10 long along z, at height 0 in its own space, facing up.
std::shared_ptr<eng::Mesh> roadQuad() { return meshOf({{-2, 0, 0}, {2, 0, 0}, {2, 0, 10}, {-2, 0, 10}}, {0, 2, 1, 0, 3, 2}); }

// The ray covers heights 50 down to -50, and the result is empty when nothing lies under (x, z).
std::optional<eng::RaycastHit> rayDown(FieldWorld& w, float x, float z) {
  return w.physics().raycast({x, 50, z}, {0, -1, 0}, 100);
}

// ---- Low-poly bone strip -----------------------------------------------------------------------------------

TEST(RoadLowPolyCollider, BoneChainGivesTheOpenBoxStrip) {
  FieldWorld w;
  // Positions are in world space even under a parent: with the road and its bones at height 1, the
  // strip's own vertices come out at height 0 and the ray further down hits at 1.
  eng::Object* road = w.object("Road", {0, 1, 0});
  auto* strip = road->addComponent<RoadLowPolyCollider>();
  strip->startBone = w.object("Start", {0, 1, 0}, road);
  strip->endBone = w.object("End", {0, 1, 10}, road);
  strip->useBoneRightAxis = false;
  strip->RebuildCollider();
  const eng::Mesh& m = *strip->colliderMesh;
  EXPECT_EQ(m.name(), "Road LowPoly Collider");
  // Four vertices for each of the two points, and four sides of two triangles for the one segment
  // between them. Caps would add to the eight.
  ASSERT_EQ(m.vertexCount(), 8u);
  EXPECT_EQ(m.triangleCount(), 8u);
  // Top left, top right, bottom left, bottom right; right is up x forward = +x for a chain along +z.
  EXPECT_EQ(m.vertices()[0], eng::Vec3(-2, 0, 0));
  EXPECT_EQ(m.vertices()[1], eng::Vec3(2, 0, 0));
  EXPECT_NEAR(m.vertices()[2].y, -0.4f, 1e-6f);
  EXPECT_EQ(m.uv()[5], eng::Vec2(1, 1));
  // Open ends: no triangle lies wholly in the first or the last point's four vertices.
  for (std::size_t t = 0; t < m.triangles().size(); t += 3) {
    const auto& i = m.triangles();
    // With four vertices a point, hi < 4 means all three corners sit at the start and lo >= 4 that
    // all sit at the end; a wall triangle has corners in both groups.
    const std::uint32_t lo = std::min({i[t], i[t + 1], i[t + 2]}), hi = std::max({i[t], i[t + 1], i[t + 2]});
    EXPECT_FALSE(hi < 4 || lo >= 4) << t;
  }
  w.step();
  const auto hit = rayDown(w, 0.5f, 5);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 1.0f, 1e-3f);

  // Empty middle entries are skipped; a missing end bone leaves the last strip as it was.
  strip->middleBones = {nullptr, w.object("Middle", {2, 1, 5}, road), nullptr};
  strip->RebuildCollider();
  EXPECT_EQ(strip->colliderMesh->vertexCount(), 12u);
  EXPECT_EQ(strip->colliderMesh->triangleCount(), 16u);
  strip->endBone = nullptr;
  strip->RebuildCollider();
  EXPECT_EQ(strip->colliderMesh->vertexCount(), 12u);
}

// ---- Run-time collider builder -----------------------------------------------------------------------------

TEST(RoadRuntimeColliderBuilder, QuantizeRoundsHalvesToEvenInSixtyFourBits) {
  struct Case {
    float v, grid;
    // 64 bits wide because 1e7 on a 0.001 cell is 10,000,000,000, more than 32 bits can hold.
    std::int64_t cell;
  };
  // A grid of zero or less falls back to 0.001, which is how 3 becomes 3000. Otherwise the value
  // is divided by the grid and rounded: 0.02 / 0.03 = 0.67 gives 1, and the halves 1.5 and 2.5
  // both give 2.
  for (const Case& c : {Case{0.5f, 1, 0}, Case{1.5f, 1, 2}, Case{2.5f, 1, 2}, Case{-0.5f, 1, 0}, Case{-1.5f, 1, -2},
                        Case{0.01f, 0.03f, 0}, Case{0.02f, 0.03f, 1}, Case{3, 0, 3000}, Case{3, -1, 3000},
                        Case{1e7f, 0, 10000000000}})
    EXPECT_EQ(RoadRuntimeColliderBuilder::Quantize({c.v, 0, 0}, c.grid).x, c.cell) << c.v << " / " << c.grid;
}

class RuntimeBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    road = w.object("Road", {0, 0, 0});
    collider = road->addComponent<eng::MeshCollider>();
    source = road->addComponent<eng::MeshHolder>();
  }
  // A builder set up before it is enabled, without the rebuild after enabling.
  RoadRuntimeColliderBuilder* builder() {
    // The road is inactive while the builder is added, so enabling waits until setActive(true),
    // when rebuildOnEnable is already off. On an active road the default settings would schedule a
    // rebuild at once.
    road->setActive(false);
    auto* b = road->addComponent<RoadRuntimeColliderBuilder>();
    b->rebuildOnEnable = false;
    b->sourceMeshFilter = source;
    road->setActive(true);
    return b;
  }
  FieldWorld w;
  eng::Object* road = nullptr;
  eng::MeshCollider* collider = nullptr;
  eng::MeshHolder* source = nullptr;
};

TEST_F(RuntimeBuilderTest, WeldMergesIntoTheFirstVertexAndDropsCollapsedTriangles) {
  // Vertices 0 and 1 are 1 cm apart and merge, so old indices 0, 1, 2, 3 become 0, 0, 1, 2.
  // Triangles (0, 3, 2) and (1, 3, 2) both turn into (0, 2, 1) and both stay, while (0, 1, 2)
  // turns into (0, 0, 1) and goes.
  source->setSharedMesh(meshOf({{0, 0, 0}, {0.01f, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 3, 2, 1, 3, 2, 0, 1, 2}));
  auto* b = builder();
  b->logStats = true;
  eng::LogCapture log;
  b->RebuildCollider();
  const eng::Mesh& m = *b->_colliderMesh;
  ASSERT_EQ(m.vertexCount(), 3u);
  EXPECT_EQ(m.vertices()[0], eng::Vec3(0, 0, 0));
  EXPECT_EQ(m.triangles(), (std::vector<std::uint32_t>{0, 2, 1, 0, 2, 1}));
  EXPECT_TRUE(log.contains("Road collider rebuilt: vertices 4 -> 3, tris 3 -> 2"));
  EXPECT_EQ(m.name(), "Road_RuntimeRoadCollider");
  EXPECT_EQ(collider->mesh(), b->_colliderMesh);
  EXPECT_FALSE(collider->convex());
}

TEST_F(RuntimeBuilderTest, TinyTrianglesGoOnlyWithRemovalOn) {
  // Area 0.00005 m^2 next to a normal one; no welding, so only the area test can drop it.
  source->setSharedMesh(meshOf({{10, 0, 10}, {10.01f, 0, 10}, {10, 0, 10.01f}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}},
                               {0, 2, 1, 3, 4, 5}));
  for (const bool removal : {true, false}) {
    auto* b = builder();
    b->weldVertices = false;
    b->removeDegenerateTriangles = removal;
    b->RebuildCollider();
    EXPECT_EQ(b->_colliderMesh->triangleCount(), removal ? 1u : 2u) << removal;
    eng::destroy(b);
    w.step();
  }
}

TEST_F(RuntimeBuilderTest, RebuildsShortlyAfterEnableAndARayHitsTheRoadWhereItIs) {
  road->transform().setPose({5, 2, -3}, eng::math::euler(0, 90, 0));
  eng::Object* view = w.object("Road view", {5, 2, -3});
  view->transform().setRotation(eng::math::euler(0, 90, 0));
  view->transform().setLocalScale({2, 1, 2});
  auto* visible = view->addComponent<eng::MeshHolder>();
  visible->setSharedMesh(roadQuad());
  auto* nav = w.object("Nav source")->addComponent<eng::MeshHolder>();
  auto* b = road->addComponent<RoadRuntimeColliderBuilder>();
  b->sourceMeshFilter = visible;
  b->_NavMeshMeshFilter = nav;
  EXPECT_EQ(b->targetCollider.get(), collider);
  EXPECT_EQ(b->colliderSpace.get(), road);
  // The rebuild is delayed: still nothing after 0.06 s, done by 0.16 s.
  w.stepFor(0.06f);
  EXPECT_EQ(collider->mesh(), nullptr);
  w.stepFor(0.1f);
  ASSERT_NE(collider->mesh(), nullptr);
  EXPECT_EQ(nav->sharedMesh(), b->_colliderMesh);
  w.step();
  // The view's +z (length 20 with its scale) runs along world +x from (5, 2, -3).
  const auto hit = rayDown(w, 20, -3);
  // The road covers x 5 to 25. Had the view's scale been lost it would end at 15 and this ray
  // would miss; the one at 30 lies past the end either way.
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 2, 1e-3f);
  EXPECT_FALSE(rayDown(w, 30, -3));
}

TEST_F(RuntimeBuilderTest, ScaledSkinnedRoadIsBakedOnceWithItsScale) {
  eng::Object* view = w.object("Skinned road", {0, 1, 0});
  view->transform().setLocalScale({1, 1, 3});
  auto* skinned = view->addComponent<eng::SkinnedMesh>();
  skinned->mesh = roadQuad();
  auto* b = builder();
  b->sourceSkinnedRenderer = skinned;
  b->RebuildCollider();
  EXPECT_EQ(b->_bakedSourceMesh->name(), "Road_BakedColliderSource");
  w.step();
  // Scaled by 3, the 10 long mesh ends at 30. Without the scale it would end at 10 and this ray
  // would miss; with the scale applied twice the ray at 31 would hit.
  ASSERT_TRUE(rayDown(w, 0, 29));  // the renderer shows the road 30 long
  EXPECT_FALSE(rayDown(w, 0, 31));
}

TEST_F(RuntimeBuilderTest, DraggingRebuildsAtItsInterval) {
  source->setSharedMesh(roadQuad());
  auto* b = builder();
  // With rebuildOnEnable off, time alone brings no rebuild, so the mesh found later can come only
  // from the dragging.
  w.stepFor(0.2f);
  EXPECT_EQ(collider->mesh(), nullptr);
  b->IsDragging(true);
  w.stepFor(0.2f);
  EXPECT_NE(collider->mesh(), nullptr);
}

// ---- Top-surface collider ----------------------------------------------------------------------------------

class TopSurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    road = w.object("Top road", {0, 0, 0});
    collider = road->addComponent<eng::MeshCollider>();
    skinned = road->addComponent<eng::SkinnedMesh>();
  }
  // The tests never hand over a renderer or a collider: the component takes both from the road
  // object, which is why SetUp adds them first.
  RoadTopSurfaceCollider* top() { return road->addComponent<RoadTopSurfaceCollider>(); }
  FieldWorld w;
  eng::Object* road = nullptr;
  eng::MeshCollider* collider = nullptr;
  eng::SkinnedMesh* skinned = nullptr;
};

TEST_F(TopSurfaceTest, KeepsTheUpwardFacesOfABoxRaisedByTheOffset) {
  skinned->mesh = std::make_shared<eng::Mesh>(eng::Mesh::primitive(eng::PrimitiveType::Box));
  auto* t = top();
  t->surfaceOffset = 0.25f;
  t->RebuildCollider();
  const eng::Mesh& m = *t->colliderMesh;
  EXPECT_EQ(m.name(), "Top road_TopSurfaceCollider");
  EXPECT_EQ(t->bakedMesh->name(), "Top road_BakedRoadMesh");
  // The box is 1 high around its origin, so its top lies at 0.5, and the offset of 0.25 makes
  // 0.75. Of its 12 triangles the top's two remain, and vertices no longer used are left out,
  // hence four.
  EXPECT_EQ(m.triangleCount(), 2u);
  EXPECT_EQ(m.vertexCount(), 4u);
  for (const eng::Vec3& v : m.vertices()) EXPECT_NEAR(v.y, 0.75f, 1e-5f);
  EXPECT_EQ(m.indexFormat(), eng::IndexFormat::UInt16);
  EXPECT_EQ(collider->mesh(), t->colliderMesh);
  w.step();
  const auto hit = rayDown(w, 0.1f, 0.1f);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 0.75f, 1e-3f);
}

TEST_F(TopSurfaceTest, WallsOnlyLeaveTheColliderWithoutAMesh) {
  skinned->mesh = meshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 2, 1, 0, 3, 2});
  collider->setMesh(roadQuad());
  eng::LogCapture log;
  auto* t = top();
  t->RebuildCollider();
  EXPECT_TRUE(log.contains(eng::LogLevel::Warning, "[Top road] No top-surface triangles matched filter."));
  EXPECT_EQ(collider->mesh(), nullptr);

  skinned->mesh = std::make_shared<eng::Mesh>();
  t->RebuildCollider();
  EXPECT_TRUE(log.contains(eng::LogLevel::Warning, "[Top road] Baked mesh is empty."));
  // Clearing the field alone might leave a renderer on the object for the component to find again,
  // so the renderer is destroyed too.
  t->skinnedMeshRenderer = nullptr;
  eng::destroy(skinned);
  w.step();
  t->RebuildCollider();
  EXPECT_TRUE(log.contains(eng::LogLevel::Warning, "[Top road] Skinned renderer is missing."));
}

TEST_F(TopSurfaceTest, ResultFilterOnlyShowsTheBakedMesh) {
  skinned->mesh = roadQuad();
  auto* shown = w.object("Shown")->addComponent<eng::MeshHolder>();
  auto* t = top();
  t->_ResultMeshFilter = shown;
  t->rebuildOnStart = true;
  t->_AutoUpdateTime = 0.1f;
  // 1.5 s covers the start, the call a second later and several 0.1 s updates; none of them may
  // give the collider a mesh here.
  w.stepFor(1.5f);
  EXPECT_EQ(shown->sharedMesh(), t->bakedMesh);
  EXPECT_EQ(shown->sharedMesh()->vertexCount(), 4u);
  EXPECT_EQ(collider->mesh(), nullptr);
}

TEST_F(TopSurfaceTest, LargeMeshesTakeThirtyTwoBitIndices) {
  constexpr int kSide = 257;  // 66,049 vertices
  std::vector<eng::Vec3> v;
  std::vector<std::uint32_t> tris;
  for (int z = 0; z < kSide; ++z)
    for (int x = 0; x < kSide; ++x) v.emplace_back(static_cast<float>(x), 0, static_cast<float>(z));
  for (int z = 0; z + 1 < kSide; ++z)
    for (int x = 0; x + 1 < kSide; ++x) {
      // Vertices are stored row by row, so a + 1 is the neighbour along x and a + kSide the one
      // along z. Taking z before x makes each triangle face up, as the filter requires.
      const std::uint32_t a = z * kSide + x;
      tris.insert(tris.end(), {a, a + kSide, a + 1, a + 1, a + kSide, a + kSide + 1});
    }
  skinned->mesh = meshOf(v, tris);
  auto* t = top();
  t->simplifyByGrid = false;
  t->RebuildCollider();
  EXPECT_EQ(t->colliderMesh->vertexCount(), 66049u);
  EXPECT_EQ(t->colliderMesh->indexFormat(), eng::IndexFormat::UInt32);
  t->simplifyByGrid = true;
  t->gridSize = 2;  // every second row and column welds away
  t->RebuildCollider();
  // On cells of 2, 257 vertices a side come down to 129, or 16,641 in all. The format is chosen
  // anew from the count at each rebuild, so the indices go back to 16 bits.
  EXPECT_LT(t->colliderMesh->vertexCount(), 65536u);
  EXPECT_EQ(t->colliderMesh->indexFormat(), eng::IndexFormat::UInt16);
}

TEST_F(TopSurfaceTest, PeriodicRebuildsStopOnceTheBattleStarts) {
  skinned->mesh = roadQuad();
  auto* t = top();
  t->_AutoUpdateTime = 0.2f;
  w.stepFor(1.1f);  // past the call scheduled a second after start
  ASSERT_NE(collider->mesh(), nullptr);
  // Emptied by hand, so a mesh found 0.3 s later proves that another 0.2 s interval has rebuilt
  // it.
  collider->setMesh(nullptr);
  w.stepFor(0.3f);
  EXPECT_NE(collider->mesh(), nullptr);
  w.hub()._BattleStarted = true;
  collider->setMesh(nullptr);
  w.stepFor(1.0f);
  EXPECT_EQ(collider->mesh(), nullptr);
}

TEST(RoadTopSurfaceCollider, GridSimplifyWeldsByCellAndDropsCollapsedTriangles) {
  // 0.05 / 0.15 = 0.33 falls in cell 0 with the first vertex, so old indices 0, 1, 2, 3 become 0,
  // 0, 1, 2. Triangle (0, 1, 2) collapses to (0, 0, 1) and stays only when removal is off; (1, 2,
  // 3) becomes (0, 1, 2).
  std::vector<eng::Vec3> v{{0, 0, 0}, {0.05f, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  std::vector<std::uint32_t> tris{0, 1, 2, 1, 2, 3};
  for (const bool remove : {true, false}) {
    auto vv = v;
    auto tt = tris;
    RoadTopSurfaceCollider::GridSimplify(vv, tt, 0.15f, remove);
    EXPECT_EQ(vv, (std::vector<eng::Vec3>{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}));
    EXPECT_EQ(tt, remove ? (std::vector<std::uint32_t>{0, 1, 2}) : (std::vector<std::uint32_t>{0, 0, 1, 0, 1, 2}));
  }
}

}  // namespace
}  // namespace game
