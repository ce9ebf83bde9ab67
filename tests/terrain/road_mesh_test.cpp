// Road curves and meshes: spline sampling and thinning, cross-sections, stitching, caps, texture coordinates,
// curve frames and projections, and the road objects a build makes and keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/geom/mesh.hpp"
#include "engine/nav/nav_source.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_holder.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain.hpp"
#include "road_world.hpp"
#include "terrain/legit_terrain.hpp"

namespace game {
namespace {

using eng::Vec3;
using testing_roads::Road;
using testing_roads::RoadSample;
using testing_roads::RoadStyle;
using testing_roads::RoadWorld;
using Row = RoadSystem::RoadMeshProfileRow;

std::vector<float> zOf(const std::vector<RoadSample>& curve) {
  std::vector<float> out;
  for (const RoadSample& s : curve) out.push_back(s.position.z);
  return out;
}

// The ASSERT leaves only this helper when the sizes differ, so the loop never indexes past the
// shorter list, while the calling test carries on after the failure.
void expectNear(const std::vector<float>& got, const std::vector<float>& want, float tolerance) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << i;
}

// A road of points along +z, built with the system's rules.
struct BuiltRoad {
  std::shared_ptr<Road> road;
  // Sampled and thinned centre line. The mesh below is generated straight from it, so tests can
  // compare a built road object against both.
  std::vector<RoadSample> curve;
  std::shared_ptr<eng::Mesh> mesh;
};
// Names the points 1_0_0, 1_1_0 and so on, which puts them all on road 1. Caching has to come
// before GetRoad, since that is what collects the points into a road. The mesh comes directly from
// the curve and BuildRoadMesh is not called, so a test that needs the road object must call it
// itself. A style has to be added first if style 0 is to be used.
BuiltRoad straightRoad(RoadWorld& w, const std::vector<Vec3>& positions, float scale = 1) {
  for (size_t i = 0; i < positions.size(); ++i) w.point("1_" + std::to_string(i) + "_0", positions[i], false, scale);
  w.roads().CacheRoadsFromScene();
  BuiltRoad b;
  b.road = w.roads().GetRoad(1);
  const std::shared_ptr<RoadStyle> style = w.roads().GetRoadStyle(0);
  b.curve = w.roads().GenerateRoadCurveForMesh(b.road.get(), style.get());
  b.mesh = w.roads().GenerateRoadMesh(b.curve, style.get(), false);
  return b;
}

TEST(RoadMesh, ALoneTenMetreRoadSamplesThinsAndMeshesAsTheDefaultsSay) {
  RoadWorld w;
  w.addStyle();
  // Sampled every 0.5 m by the spline (not evenly, since the ends have no neighbours), then thinned.
  const std::vector<RoadSample> raw =
      RoadSystem::GenerateCatmullRomSamples({{0, 0, 0}, {0, 0, 10}}, {1, 1}, 0.5f);
  // 10 m at 0.5 m spacing gives 20 intervals, hence 21 samples.
  ASSERT_EQ(raw.size(), 21u);
  const std::vector<float> rawZ = zOf(raw);
  // With each end point standing in for its missing neighbour, the spline is z = 5t + 15t² - 10t³.
  // At t = 0.05 that is 0.25 + 0.0375 - 0.00125 = 0.28625, and at t = 0.2 it is 1 + 0.6 - 0.08 =
  // 1.52.
  expectNear(std::vector<float>(rawZ.begin(), rawZ.begin() + 5), {0, 0.28625f, 0.64f, 1.05375f, 1.52f}, 1e-4f);
  const BuiltRoad b = straightRoad(w, {{0, 0, 0}, {0, 0, 10}});
  // Thinning picks from the raw samples and moves none of them: these are samples 0, 4, 7, 10, 13,
  // 16 and 20. Sample 7 lies at 3.15875, which is why the tolerance is wider here.
  expectNear(zOf(b.curve), {0, 1.52f, 3.16f, 5, 6.84f, 8.48f, 10}, 5e-3f);

  const eng::Mesh& mesh = *b.mesh;
  EXPECT_EQ(mesh.name(), "Generated Profile Road Mesh");
  // Seven rows of four vertices make 28. Six strips of six triangles plus two caps of two
  // triangles make 40.
  ASSERT_EQ(mesh.vertexCount(), 28u);
  EXPECT_EQ(mesh.triangleCount(), 40u);
  const std::vector<Vec3> row0(mesh.vertices().begin(), mesh.vertices().begin() + 4);
  // The outer points lie 2.5 + 1.3 = 3.8 m from the centre line and 0.35 m below the carriageway,
  // which itself sits at 0.06: 0.06 - 0.35 = -0.29.
  const std::vector<Vec3> want = {{-3.8f, -0.29f, 0}, {-2.5f, 0.06f, 0}, {2.5f, 0.06f, 0}, {3.8f, -0.29f, 0}};
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(row0[k].x, want[k].x, 1e-5f) << k;
    EXPECT_NEAR(row0[k].y, want[k].y, 1e-5f) << k;
    EXPECT_NEAR(row0[k].z, want[k].z, 1e-5f) << k;
  }
  // The first strip, then (after five more) the start cap and the end cap.
  const std::vector<uint32_t>& t = mesh.triangles();
  EXPECT_EQ(std::vector<uint32_t>(t.begin(), t.begin() + 18),
            (std::vector<uint32_t>{0, 4, 1, 1, 4, 5, 1, 5, 2, 2, 5, 6, 2, 6, 3, 3, 6, 7}));
  // The last row starts at vertex 6 * 4 = 24. Its cap is wound the opposite way to the start cap,
  // so that the two face away from each other.
  EXPECT_EQ(std::vector<uint32_t>(t.end() - 12, t.end()),
            (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 24, 26, 25, 24, 27, 26}));
  // The upper side faces up.
  EXPECT_GT(mesh.normals()[5].y, 0.9f);
  // u runs across in metres of texture width, v along in repeat lengths (1 m without a texture).
  EXPECT_NEAR(mesh.uv()[0].x, -3.8f, 1e-5f);
  EXPECT_NEAR(mesh.uv()[27].y, 10, 1e-3f);
}

TEST(RoadMesh, ShortAndDegenerateCurves) {
  RoadWorld w;
  // A road shorter than the spacing is still cut into two intervals, which gives it a middle
  // sample. Thinning then drops that sample and keeps both ends.
  const std::vector<RoadSample> tiny =
      RoadSystem::GenerateCatmullRomSamples({{0, 0, 0}, {0, 0, 0.1f}}, {1, 1}, 0.5f);
  expectNear(zOf(tiny), {0, 0.05f, 0.1f}, 1e-5f);
  expectNear(zOf(RoadSystem::SimplifyRoadSamplesAdaptive(tiny, 1, 0.5f, 1.5f)), {0, 0.1f}, 1e-6f);
  EXPECT_TRUE(RoadSystem::GenerateCatmullRomSamples({{0, 0, 0}}, {1}, 0.5f).empty());

  // One sample spans no strip. The result is still a mesh object, but an empty and unnamed one, so
  // callers get no null pointer here.
  const std::shared_ptr<eng::Mesh> one = w.roads().GenerateRoadMesh({RoadSample({0, 0, 0}, 1)}, nullptr, false);
  EXPECT_EQ(one->vertexCount(), 0u);
  EXPECT_EQ(one->name(), "");
  // The smallest real road: two rows of four vertices, one strip of six triangles and two caps of
  // two. The null style makes the system's own values apply.
  const std::shared_ptr<eng::Mesh> two =
      w.roads().GenerateRoadMesh({RoadSample({0, 0, 0}, 1), RoadSample({0, 0, 4}, 1)}, nullptr, false);
  EXPECT_EQ(two->vertexCount(), 8u);
  EXPECT_EQ(two->triangleCount(), 6u + 4u);
}

TEST(RoadMesh, ThePreviewProfileIsNarrowAndFlat) {
  RoadWorld w;
  w.addStyle();
  const RoadStyle* style = w.roads().GetRoadStyle(0).get();
  const auto profile = w.roads().BuildRoadProfileData(style, true, 1, true);
  // The preview keeps the 5 m carriageway but only 0.15 of the shoulder's width and 0.3 of its
  // drop: 2.5 + 1.3 * 0.15 = 2.695 and -0.35 * 0.3 = -0.105.
  expectNear(profile.offsets, {-2.695f, -2.5f, 2.5f, 2.695f}, 1e-5f);
  expectNear(profile.heights, {-0.105f, 0, 0, -0.105f}, 1e-5f);
  const std::vector<RoadSample> curve = {RoadSample({0, 0, 0}, 1), RoadSample({0, 0, 4}, 1)};
  const auto preview = w.roads().GenerateRoadMesh(curve, style, true);
  EXPECT_EQ(preview->name(), "Generated Preview Road Mesh");
  // Twice the outer offset: 2 * 2.695 = 5.39 for the preview, against 2 * 3.8 = 7.6 for the full
  // profile.
  EXPECT_NEAR(preview->bounds().size().x, 5.39f, 1e-4f);
  EXPECT_NEAR(w.roads().GenerateRoadMesh(curve, style, false)->bounds().size().x, 7.6f, 1e-4f);
  // The same without a style, from the system's fallbacks.
  expectNear(w.roads().BuildRoadProfileData(nullptr, true, 1, true).offsets, {-2.695f, -2.5f, 2.5f, 2.695f}, 1e-5f);
}

TEST(RoadMesh, ProfileCoordinatesLineTheLowPolyRowUpWithTheDetailedOne) {
  RoadWorld w;
  const auto low = w.roads().BuildRoadProfileData(nullptr, false, 1, true);
  const auto detailed = w.roads().BuildRoadProfileData(nullptr, false, 1, false);
  expectNear(detailed.heights, {-0.35f, -0.1575f, 0, 0.06f, 0.06f, 0, -0.1575f, -0.35f}, 1e-6f);
  // A row is given as its first vertex index, its vertex count and its coordinates across the
  // road. The coordinates are offsets rescaled to 0..1, so the carriageway edge at -2.5 becomes
  // (3.8 - 2.5) / 7.6 = 0.1711 in both rows, however many points each has.
  const Row a{0, 4, RoadSystem::BuildProfileCoords(low.offsets)};
  const Row b{4, 8, RoadSystem::BuildProfileCoords(detailed.offsets)};
  expectNear(a.profileCoords, {0, 0.1711f, 0.8289f, 1}, 1e-4f);
  expectNear(b.profileCoords, {0, 0.0855f, 0.1711f, 0.4178f, 0.5822f, 0.8289f, 0.9145f, 1}, 1e-4f);
  EXPECT_TRUE(RoadSystem::BuildProfileCoords({}).empty());

  std::vector<int> tris;
  RoadSystem::AddProfileStripTriangles(tris, a, b);
  // The strip walks both rows from left to right and adds a triangle for each step, moving on in
  // the row whose next coordinate is smaller; on a tie the first row moves. From 0 and 4, the
  // second row steps to 5 (0.0855), then the first row to 1 (0.1711), then the second to 6. That
  // makes 3 + 7 = 10 triangles, with no vertex skipped.
  EXPECT_EQ(tris, (std::vector<int>{0, 4, 5, 0, 5, 1, 1, 5, 6, 1, 6, 7, 1, 7, 8, 1, 8, 2, 2, 8, 9, 2, 9, 10, 2, 10, 3,
                                    3, 10, 11}));
  tris.clear();
  RoadSystem::AddProfileStripTriangles(tris, a, Row{4, 1, {0}});  // a row of one vertex makes no strip
  // Two vertices span no area, so a cap for them adds nothing either.
  RoadSystem::AddRoadEndCapTrianglesForRow(tris, Row{0, 2, {0, 1}}, true);
  EXPECT_TRUE(tris.empty());
  // The arguments after the list are the first vertex of the first row, the first vertex of the
  // last row and the vertices per row. Each cap is a fan around its row's first vertex.
  RoadSystem::AddRoadEndCapTriangles(tris, 0, 8, 4);
  EXPECT_EQ(tris, (std::vector<int>{0, 1, 2, 0, 2, 3, 8, 10, 9, 8, 11, 10}));
}

TEST(RoadMesh, CustomRowsAreUsedWhenTheirCountFitsAProfile) {
  RoadWorld w;
  std::vector<Vec3> five;
  for (int k = 0; k < 5; ++k) five.push_back({static_cast<float>(k), 1, 0});
  std::vector<Vec3> eight;
  for (int k = 0; k < 8; ++k) eight.push_back({static_cast<float>(k), 2, 8});
  // The three samples cover the three cases: custom vertices whose count fits no profile, no
  // custom vertices, and a count that fits the detailed profile.
  const std::vector<RoadSample> curve = {RoadSample({0, 0, 0}, 1, five), RoadSample({0, 0, 4}, 1),
                                         RoadSample({0, 0, 8}, 1, eight)};
  EXPECT_TRUE(RoadSystem::CurveHasCustomProfiles(curve));
  // An empty vertex list does not count as a custom profile.
  EXPECT_FALSE(RoadSample({0, 0, 0}, 1, {}).hasCustomProfile);
  const auto mesh = w.roads().GenerateRoadMesh(curve, nullptr, false);
  // Five custom vertices ask for a detailed row but do not fit its eight: computed; the eight are kept.
  ASSERT_EQ(mesh->vertexCount(), 8u + 4u + 8u);
  // The custom row would have put x = 0 here; -3.8 shows that the row was computed.
  EXPECT_NEAR(mesh->vertices()[0].x, -3.8f, 1e-5f);
  // The third row starts after 8 + 4 = 12 vertices.
  EXPECT_EQ(mesh->vertices()[12], eight[0]);
  EXPECT_EQ(mesh->vertices()[19], eight[7]);
}

TEST(RoadMesh, WidthsAreFlooredAndTextureRepeatFollowsTheTextureAspect) {
  RoadWorld w;
  RoadStyle& style = w.addStyle();
  style.material = std::make_shared<eng::Material>();
  style.material->setMainTexture(std::make_shared<eng::Texture>(512, 1024));
  // The repeat length is the texture's height over its width: 1024 / 512 = 2 here, and 32 / 64 =
  // 0.5 for the placing material below.
  EXPECT_FLOAT_EQ(w.roads().GetUvWorldLength(&style), 2);
  const BuiltRoad b = straightRoad(w, {{0, 0, 0}, {0, 0, 10}}, 0.05f);
  // A point scaled to 0.05 builds as if scaled to 0.15: half width 0.375 m plus the shoulder.
  EXPECT_NEAR(b.mesh->vertices()[0].x, -1.675f, 1e-5f);
  // The width floor scales the carriageway only: 2.5 * 0.15 = 0.375. The shoulder keeps its full
  // 1.3 m, which gives the 1.675 above.
  EXPECT_NEAR(b.mesh->vertices()[1].x, -0.375f, 1e-5f);
  // u stretches with the width; the texture repeats every 2 m along the road.
  EXPECT_NEAR(b.mesh->uv()[1].x, -0.375f / 0.15f, 1e-4f);
  // 10 m of road over a 2 m repeat.
  EXPECT_NEAR(b.mesh->uv().back().y, 5, 1e-3f);

  style.material->setMainTexture(nullptr);  // the placing material's texture stands in
  style.PlacingMaterial = std::make_shared<eng::Material>();
  style.PlacingMaterial->setMainTexture(std::make_shared<eng::Texture>(64, 32));
  EXPECT_FLOAT_EQ(w.roads().GetUvWorldLength(&style), 0.5f);
  // With the automatic length off, the style's own length counts, but not below 0.01; v is
  // distance divided by this length, so it must stay clear of zero.
  style.autoUvLengthFromTextureAspect = false;
  style.uvWorldLength = 0.001f;
  EXPECT_FLOAT_EQ(w.roads().GetUvWorldLength(&style), 0.01f);
  EXPECT_FLOAT_EQ(w.roads().GetUvWorldLength(nullptr), 1);
}

TEST(RoadCurve, FramesArcPositionsAndProjections) {
  // The first two samples coincide, so segment 0 has no length. Segment 1 is 5 m long (3, 4, 0)
  // and segment 2 is 10 m long along +z.
  const std::vector<RoadSample> curve = {RoadSample({0, 0, 0}, 1), RoadSample({0, 0, 0}, 1),
                                         RoadSample({3, 4, 0}, 2), RoadSample({3, 4, 10}, 4)};
  // A segment without length has no direction, so the frame falls back to the default axes instead
  // of normalizing a zero vector.
  const RoadSystem::RoadFrame still = RoadSystem::EvaluateRoadFrame(curve, 0, 0.5f);
  EXPECT_EQ(still.forward, eng::math::kForward);
  EXPECT_EQ(still.right, eng::math::kRight);
  const RoadSystem::RoadFrame rising = RoadSystem::EvaluateRoadFrame(curve, 1, 2);  // t clamped
  EXPECT_EQ(rising.position, Vec3(3, 4, 0));
  EXPECT_NEAR(rising.forward.y, 0.8f, 1e-6f);
  // The right vector stays level even though the road climbs: it is perpendicular to the heading
  // (0.6, 0.8, 0) and to up, which leaves (0, 0, -1).
  EXPECT_NEAR(rising.right.z, -1, 1e-6f);
  EXPECT_EQ(RoadSystem::EvaluateRoadFrame({}, 0, 0).right, eng::math::kRight);

  EXPECT_FLOAT_EQ(RoadSystem::GetRoadCurveLength(curve), 15);
  // Segment 7 is clamped to the last one, 2, so the distance is 0 + 5 + 0.25 * 10 = 7.5.
  const RoadSystem::RoadArcPosition arc = RoadSystem::GetRoadArcPosition(curve, 7, 0.25f);
  EXPECT_EQ(arc.segmentIndex, 2);
  EXPECT_FLOAT_EQ(arc.distance, 7.5f);
  EXPECT_FLOAT_EQ(RoadSystem::GetRoadArcPosition(curve, 1, 0.5f).distance, 2.5f);
  EXPECT_FLOAT_EQ(RoadSystem::GetRoadArcPosition({curve[0]}, 0, 1).distance, 0);

  // The point is given as x and z, and distance is measured in plan, ignoring height. The nearest
  // spot is on segment 2 at z = 6, 2 m away in x. At 0.6 of the segment the width is 2 + 0.6 * (4
  // - 2) = 3.2.
  const RoadSystem::RoadProjection p = RoadSystem::ProjectPointToRoad({5, 6}, curve);
  EXPECT_TRUE(p.valid);
  EXPECT_FLOAT_EQ(p.distance, 2);
  EXPECT_FLOAT_EQ(p.height, 4);
  EXPECT_FLOAT_EQ(p.widthMultiplier, 3.2f);
  // A curve made only of segments without length has nothing to project onto and reports an
  // invalid result.
  EXPECT_FALSE(RoadSystem::ProjectPointToRoad({0, 0}, {curve[0], curve[1]}).valid);
}

TEST(RoadBuild, ARoadObjectCarriesTheMeshTheMaterialAndAColliderCopy) {
  RoadWorld w;
  eng::Object* ground = w.object("Ground");
  ground->setLayer(10);
  ground->addComponent<eng::Terrain>();
  ground->addComponent<LegitTerrain>();
  // Moving the system off the origin makes the position check below meaningful: the road object is
  // its child, yet must stay at the world origin because the mesh vertices are already in world
  // coordinates.
  w.roads().transform().setPosition({5, 0, 5});
  RoadStyle& style = w.addStyle();
  style.material = std::make_shared<eng::Material>();
  // Set alongside the style's material to show that the style's one wins while it exists.
  w.roads().roadMaterial = std::make_shared<eng::Material>();
  const BuiltRoad b = straightRoad(w, {{0, 0, 0}, {0, 0, 10}});
  w.roads().BuildRoadMesh(b.road.get());

  eng::Object* o = b.road->_RoadObject.get();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->name(), "Road_1_Style_0");
  EXPECT_EQ(o->parent(), &w.roads().object());
  EXPECT_EQ(o->transform().position(), Vec3(0, 0, 0));
  EXPECT_EQ(o->layer(), 10);
  EXPECT_NE(o->getComponent<eng::NavSource>(), nullptr);
  auto* holder = o->getComponent<eng::MeshHolder>();
  auto* collider = o->getComponent<eng::MeshCollider>();
  auto* renderer = o->getComponent<eng::MeshRenderer>();
  EXPECT_EQ(b.road->_RoadObjectRenderer.get(), renderer);
  EXPECT_EQ(renderer->sharedMaterial(), style.material);
  EXPECT_EQ(holder->sharedMesh()->name(), "Generated Profile Road Mesh");
  EXPECT_EQ(holder->sharedMesh()->vertices(), b.mesh->vertices());
  ASSERT_NE(collider->mesh(), nullptr);
  // The collider holds a separate mesh with equal vertices, so replacing the render mesh leaves
  // collision as it was.
  EXPECT_NE(collider->mesh().get(), holder->sharedMesh().get());
  EXPECT_EQ(collider->mesh()->name(), "Generated Profile Road Mesh Collider");
  EXPECT_EQ(collider->mesh()->vertices(), b.mesh->vertices());

  // A preview build replaces only the render mesh; a style without material falls back to the system's.
  const std::shared_ptr<const eng::Mesh> fullCollider = collider->mesh();
  style.material = nullptr;
  w.roads()._UseEditPreviewRoadProfile = true;
  w.roads().BuildRoadMesh(b.road.get(), false);
  EXPECT_EQ(holder->sharedMesh()->name(), "Generated Preview Road Mesh");
  EXPECT_EQ(collider->mesh(), fullCollider);
  EXPECT_EQ(renderer->sharedMaterial(), w.roads().roadMaterial);
  // Asking for the collider brings it up to date from the preview profile as well. The component
  // pointers taken earlier remain in use because a rebuild reuses the same object.
  w.roads().BuildRoadMesh(b.road.get(), true);
  EXPECT_EQ(collider->mesh()->name(), "Generated Preview Road Mesh Collider");
  EXPECT_EQ(o->name(), "Road_1_Style_0");
}

TEST(RoadBuild, ARoadOfOnePointHasItsObjectSwitchedOffUntilItsSecondPointComes) {
  RoadWorld w;
  RoadWaypoint* first = w.point("1_0_0", {0, 0, 0});
  RoadWaypoint* second = w.point("1_1_0", {0, 0, 5});
  // An inactive point is left out when the roads are cached, so the road exists with a single
  // point. Each later change of a point needs a new caching pass before the build sees it.
  second->object().setActive(false);
  w.roads().CacheRoadsFromScene();
  w.roads().BuildRoadMesh(w.roads().GetRoad(1).get());
  EXPECT_FALSE(w.roads().GetRoad(1)->_RoadObject);  // never built

  second->object().setActive(true);
  w.roads().CacheRoadsFromScene();
  w.roads().BuildRoadMesh(w.roads().GetRoad(1).get());
  eng::Object* o = w.roads().GetRoad(1)->_RoadObject.get();
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(o->activeSelf());

  second->object().setActive(false);
  w.roads().CacheRoadsFromScene();
  w.roads().BuildRoadMesh(w.roads().GetRoad(1).get());
  // The object is switched off and not destroyed, so the same pointer is valid here and comes back
  // on below.
  EXPECT_FALSE(o->activeSelf());
  second->object().setActive(true);
  w.roads().CacheRoadsFromScene();
  w.roads().BuildRoadMesh(w.roads().GetRoad(1).get());
  EXPECT_TRUE(o->activeSelf());
  EXPECT_EQ(first->RoadId, 1);
}

TEST(RoadBuild, EveryReplacedMeshIsReleased) {
  RoadWorld w;
  w.addStyle();
  const BuiltRoad b = straightRoad(w, {{0, 0, 0}, {0, 0, 10}, {10, 0, 20}});
  // Weak pointers, so that recording a mesh does not itself keep it alive.
  std::vector<std::weak_ptr<const eng::Mesh>> seen;
  eng::Object* o = nullptr;
  for (int i = 0; i < 100; ++i) {
    // Every third pass, starting with the first, is a full build with a collider; the others
    // replace only the preview render mesh. The collider therefore exists from pass 0, and the
    // last pass, 99, replaces both meshes.
    w.roads()._UseEditPreviewRoadProfile = i % 3 != 0;
    w.roads().BuildRoadMesh(b.road.get(), i % 3 == 0);
    o = b.road->_RoadObject.get();
    seen.push_back(o->getComponent<eng::MeshHolder>()->sharedMesh());
    seen.push_back(o->getComponent<eng::MeshCollider>()->mesh());
  }
  // The two meshes still in use are expected to be alive, so they are left out of the count.
  const std::shared_ptr<const eng::Mesh> render = o->getComponent<eng::MeshHolder>()->sharedMesh();
  const std::shared_ptr<const eng::Mesh> collision = o->getComponent<eng::MeshCollider>()->mesh();
  int alive = 0;
  for (const auto& m : seen)
    if (const auto p = m.lock(); p && p != render && p != collision) ++alive;
  EXPECT_EQ(alive, 0);
}

TEST(RoadBuild, FarAndNonFinitePointsGiveABoundedCurve) {
  RoadWorld w;
  w.addStyle();
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The coordinate 3e38 is finite but close to the float limit, so squaring it or doubling it
  // overflows. Three of the five points are finite and remain.
  const std::vector<Vec3> points = {{0, 0, 0}, {3e38f, 0, 0}, {nan, 0, 0}, {-3e38f, 0, inf}, {0, 0, 10}};
  const std::vector<RoadSample> raw = RoadSystem::GenerateCatmullRomSamples(points, {1, 1, 1, 1, 1}, 0.25f);
  // At 0.25 m spacing a segment this long would ask for an unworkable number of samples; the cap
  // of 10000 per segment keeps memory and time bounded.
  EXPECT_LE(raw.size(), 3u * 10000u + 1u);  // the non-finite points left out, each segment capped
  // ASSERT stops at the first bad sample, which avoids thousands of repeated failures.
  for (const RoadSample& s : raw) ASSERT_TRUE(std::isfinite(s.position.x) && std::isfinite(s.position.z));

  RoadWaypoint* far = w.point("1_1_0", {3e38f, 0, 0});
  w.point("1_0_0", {0, 0, 0});
  w.point("1_2_0", {0, 0, 10});
  w.point("1_3_0", {nan, 0, 0});
  // A scale that is not a number reaches the road's width, so the width has to be handled as well
  // as the positions.
  far->transform().setLocalScale({nan, 1, 1});
  w.roads().CacheRoadsFromScene();
  w.roads().BuildRoadMesh(w.roads().GetRoad(1).get());
  const auto* holder = w.roads().GetRoad(1)->_RoadObject->getComponent<eng::MeshHolder>();
  EXPECT_GT(holder->sharedMesh()->vertexCount(), 0u);
  w.step();  // the collider of the far road is cooked and stepped
}

}  // namespace
}  // namespace game
