// When roads are rebuilt: the editing cycle of a road point driven by the pointer, deletions and undo, the
// start-up look for the terrain, and the road colliders.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.hpp"
#include "engine/input/input_backend.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "road_world.hpp"
#include "terrain/legit_terrain.hpp"
#include "terrain/roads/road_placing_object.hpp"
#include "terrain/roads/road_waypoint_visibility_manager.hpp"
#include "terrain/terrain_setter.hpp"
#include "tests/support/input_timeline.hpp"

namespace game {
namespace {

using eng::Vec3;
using testing_roads::Road;
using testing_roads::RoadWorld;

constexpr float kBase = 0.25f;  // 5 m of 20
constexpr int kRes = 65;        // one height sample per metre
constexpr float kRoadY = 6;     // 1 m above the ground, so that a stamp shows

constexpr const char* kPreview = "Generated Preview Road Mesh";
constexpr const char* kProfile = "Generated Profile Road Mesh";

// A 64 m flat terrain with four paint layers, the terrain setter, the point-handle manager, the input, a
// style with its normal and placing materials, a rebuild sound that stays, and two roads of two points:
// road 1 along z = 20 from x = 10 to 30, road 2 along z = 44.
struct EditWorld {
  RoadWorld w;
  eng::ScriptedInput* input = nullptr;
  eng::Terrain* terrain = nullptr;
  std::shared_ptr<eng::Material> normal = std::make_shared<eng::Material>();
  std::shared_ptr<eng::Material> placing = std::make_shared<eng::Material>();

  explicit EditWorld(bool withTerrain = true, bool withRoads = true) {
    auto& in = static_cast<eng::Input&>(w.runtime().addSystem(std::make_unique<eng::Input>(), eng::kInputOrder));
    input = &in.scripted();
    if (withTerrain) addTerrain();
    w.object("TerrainSetter")->addComponent<Vellacraft::TerrainSetter>();
    w.object("Road points")->addComponent<RoadWaypointVisibilityManager>();
    w.hub()._SandboxController->_RoadTextureLayer = 2;
    auto& style = w.addStyle();
    style.material = normal;
    style.PlacingMaterial = placing;
    w.giveRebuildSound();
    if (withRoads) {
      road(1, {{10, kRoadY, 20}, {30, kRoadY, 20}});
      road(2, {{10, kRoadY, 44}, {54, kRoadY, 44}});
    }
  }
  void addTerrain() {
    eng::TerrainData d;
    d.setHeightmapResolution(kRes);
    d.setSize({64, 20, 64});
    d.setHeights(0, 0, eng::HeightGrid(kRes, kRes, kBase));
    d.setAlphamapResolution(64);
    d.setTerrainLayers(std::vector<eng::TerrainLayer>(4));
    eng::SplatGrid splat(64, 64, 4, 0.0f);
    for (float& v : splat.values) v = 0.25f;
    d.setAlphamaps(0, 0, splat);
    eng::Object* o = eng::createTerrainObject(w.runtime(), d, 8, "Terrain", nullptr);
    o->addComponent<LegitTerrain>();
    terrain = o->getComponent<eng::Terrain>();
  }
  std::vector<RoadWaypoint*> road(int id, const std::vector<Vec3>& points) {
    std::vector<RoadWaypoint*> out;
    for (size_t i = 0; i < points.size(); ++i)
      out.push_back(w.point(std::to_string(id) + "_" + std::to_string(i) + "_0", points[i]));
    return out;
  }
  RoadSystem& r() { return w.roads(); }
  float h(int x, int z) { return terrain->terrainData().heights().at(z, x); }
  std::shared_ptr<Road> get(int id) { return r().GetRoad(id); }
  eng::MeshCollider* collider(int id) {
    const std::shared_ptr<Road> road = get(id);
    return road && road->_RoadObject ? road->_RoadObject->getComponent<eng::MeshCollider>() : nullptr;
  }
  std::shared_ptr<const eng::Mesh> colliderMesh(int id) {
    const eng::MeshCollider* c = collider(id);
    return c ? c->mesh() : nullptr;
  }
  std::shared_ptr<eng::Material> material(int id) {
    const std::shared_ptr<Road> road = get(id);
    return road && road->_RoadObjectRenderer ? road->_RoadObjectRenderer->sharedMaterial() : nullptr;
  }
  // The road-point ghost as the palette makes it, on the cursor's road.
  RoadWaypoint* ghost(const Vec3& at) {
    RoadWaypoint* g = w.point("", at, true);
    g->object().addComponent<RoadPlacingObject>();
    return g;
  }
};

// What road 1 looked like after the frame's steps, before the end of the frame.
class LateLook : public eng::Component {
 public:
  EditWorld* world = nullptr;
  std::shared_ptr<eng::Mesh> render;
  std::shared_ptr<const eng::Mesh> collider;
  void onLateStep() override {
    render = world->w.meshOf(1);
    collider = world->colliderMesh(1);
  }
};

TEST(RoadRebuilds, PlacingAPointPreviewsTheEditedRoadAndTheReleaseRebuildsEverythingOnce) {
  EditWorld e;
  e.w.stepFor(1.1f);  // the start-up has meshed the roads
  const std::shared_ptr<const eng::Mesh> startCollider1 = e.colliderMesh(1), startCollider2 = e.colliderMesh(2);
  ASSERT_TRUE(startCollider1 && startCollider2);
  e.r().StartEditingRoad(1, 0);

  // The ghost switches the placing look on: the other road takes the preview profile at once.
  RoadWaypoint* ghost = e.ghost({50, kRoadY, 20});
  EXPECT_TRUE(e.r()._RoadEdited);
  EXPECT_TRUE(e.r()._UseEditPreviewRoadProfile);
  EXPECT_EQ(e.w.meshOf(2)->name(), kPreview);
  EXPECT_EQ(e.w.meshOf(1)->name(), kProfile);
  e.w.step();
  EXPECT_EQ(RoadWorld::text(ghost), "1_2_0");
  EXPECT_EQ(e.w.meshOf(1)->name(), kPreview);
  EXPECT_EQ(e.material(1), e.placing);
  EXPECT_EQ(e.material(2), e.placing);
  ASSERT_TRUE(e.r()._SharedRoadConnectionCacheValid);

  // Each frame re-meshes the edited road alone, keeps the connection cache and leaves the colliders.
  const std::shared_ptr<eng::Mesh> other = e.w.meshOf(2);
  const auto grid = e.r()._SharedRoadConnectionCache.segmentGrid;
  for (int frame = 0; frame < 3; ++frame) {
    const std::shared_ptr<eng::Mesh> before = e.w.meshOf(1);
    e.w.step();
    EXPECT_NE(e.w.meshOf(1), before);
    EXPECT_EQ(e.w.meshOf(1)->name(), kPreview);
  }
  EXPECT_EQ(e.w.meshOf(2), other);
  EXPECT_EQ(e.r()._SharedRoadConnectionCache.segmentGrid, grid);
  EXPECT_EQ(e.colliderMesh(1), startCollider1);
  EXPECT_EQ(e.colliderMesh(2), startCollider2);
  EXPECT_EQ(e.h(40, 20), kBase);  // previews never touch the ground

  // The press places the point where the ghost is; the release ends the edit, and the ghost goes with it.
  auto* late = e.w.object("Late look")->addComponent<LateLook>();
  late->world = &e;
  test::InputTimeline t(RoadWorld::kDt);
  t.frame(1).mouseDown(0, {400, 300}).frame(3).mouseUp(0, {400, 300});
  RoadWaypoint* placed = nullptr;
  t.play(*e.input, [&] {
    if (t.played() == 1) placed = e.w.point("", {50, kRoadY, 20});
    if (t.played() == 3) eng::destroy(&ghost->object());
    e.w.step();
    if (t.played() == 2) {
      EXPECT_EQ(RoadWorld::text(placed), "1_2_0");
      EXPECT_EQ(e.w.rebuildSounds(), 0);
      EXPECT_EQ(e.h(40, 20), kBase);
    }
  }, 3);

  EXPECT_FALSE(e.r()._RoadEdited);
  EXPECT_FALSE(e.r()._UseEditPreviewRoadProfile);
  EXPECT_EQ(e.material(1), e.normal);
  EXPECT_EQ(e.material(2), e.normal);
  EXPECT_EQ(e.w.rebuildSounds(), 1);
  const std::vector<eng::AudioSource*> sounds = e.w.runtime().findObjectsOfType<eng::AudioSource>();
  EXPECT_EQ(sounds.front()->transform().position(), Vec3(0, 0, 0));
  EXPECT_NEAR(e.h(40, 20), kRoadY / 20, 1e-4f);  // the placed stretch is stamped
  EXPECT_NEAR(e.h(30, 44), kRoadY / 20, 1e-4f);
  // The full build gave fresh collider copies; the ghost's end re-meshed once more and left them.
  ASSERT_TRUE(late->collider);
  EXPECT_NE(late->collider, startCollider1);
  EXPECT_NE(e.colliderMesh(2), startCollider2);
  EXPECT_EQ(late->collider->name(), std::string(kProfile) + " Collider");
  EXPECT_EQ(e.colliderMesh(1), late->collider);
  EXPECT_NE(e.w.meshOf(1), late->render);
  EXPECT_EQ(e.w.meshOf(1)->name(), kProfile);
  e.w.step(3);
  EXPECT_EQ(e.w.rebuildSounds(), 1);
}

TEST(RoadRebuilds, AReleaseWithoutAnEditOnlyPutsTheNormalLookBack) {
  EditWorld e;
  e.w.stepFor(1.1f);
  e.r()._ActualRoadId = 0;
  e.r().UpdateRoadsMaterial(true);
  EXPECT_TRUE(e.r()._PreviewProfileMeshesApplied);
  EXPECT_EQ(e.w.meshOf(1)->name(), kPreview);  // no cursor road: all of them
  test::InputTimeline t(RoadWorld::kDt);
  t.click(0, {10, 10});
  t.play(*e.input, [&] { e.w.step(); });
  EXPECT_FALSE(e.r()._UseEditPreviewRoadProfile);
  EXPECT_FALSE(e.r()._PreviewProfileMeshesApplied);
  EXPECT_EQ(e.w.meshOf(1)->name(), kProfile);
  EXPECT_EQ(e.material(1), e.normal);
  EXPECT_EQ(e.w.rebuildSounds(), 0);
  EXPECT_EQ(e.h(20, 20), kBase);

  // A full rebuild without any road still plays its sound.
  EditWorld empty(true, false);
  empty.r().RebuildAllRoads();
  EXPECT_EQ(empty.w.rebuildSounds(), 1);
}

TEST(RoadRebuilds, DeletionsRenumberOneFrameLaterAndRebuildAfterTheOrderedDelay) {
  EditWorld e;
  RoadWaypoint* third = e.w.point("1_2_0", {50, kRoadY, 20});
  RoadWaypoint* stray = e.w.point("0_0_0", {0, 0, 0});
  e.w.stepFor(1.1f);
  e.r().RebuildAllRoads();
  const int sounds = e.w.rebuildSounds();
  ASSERT_NEAR(e.h(30, 44), kRoadY / 20, 1e-4f);

  // A point of no road: a full rebuild 0.03 s later.
  eng::destroy(&stray->object());
  e.r().OrderRoadsRebuild();
  e.r().UpdateRoadsMaterial(false);
  EXPECT_TRUE(e.r().isScheduled("RebuildAllRoads"));
  e.w.step();
  EXPECT_EQ(e.w.rebuildSounds(), sounds);
  e.w.step();
  EXPECT_EQ(e.w.rebuildSounds(), sounds + 1);

  // The middle point of road 1: renumbered from 0 one frame later, rebuilt 0.03 s after that.
  std::vector<RoadWaypoint*> road1 = e.w.pointsOf(1);
  ASSERT_EQ(road1.size(), 3u);
  eng::destroy(&road1[1]->object());
  e.r().ReindexRoadAfterFrame(1);
  EXPECT_EQ(RoadWorld::text(third), "1_2_0");
  e.w.step();
  EXPECT_EQ(RoadWorld::text(road1[0]), "1_0_0");
  EXPECT_EQ(RoadWorld::text(third), "1_1_0");
  EXPECT_EQ(e.w.rebuildSounds(), sounds + 1);
  e.w.step(2);
  EXPECT_EQ(e.w.rebuildSounds(), sounds + 2);

  // Road 2's points all go: its object goes at the renumbering and its ground comes back at the rebuild.
  const eng::Ref<eng::Object> road2Object = e.get(2)->_RoadObject;
  for (RoadWaypoint* p : e.w.pointsOf(2)) eng::destroy(&p->object());
  e.r().ReindexRoadAfterFrame(2);
  e.w.step();
  EXPECT_EQ(e.get(2), nullptr);
  EXPECT_TRUE(!road2Object || road2Object->isDestroying());  // freed at the end of that frame
  EXPECT_NEAR(e.h(30, 44), kRoadY / 20, 1e-4f);
  e.w.step(2);
  EXPECT_EQ(e.w.rebuildSounds(), sounds + 3);
  EXPECT_EQ(e.h(30, 44), kBase);
  EXPECT_NEAR(e.h(20, 20), kRoadY / 20, 1e-4f);  // road 1 stays

  // Undo of a placement, as the history does it one frame later: renumber, then rebuild at once.
  RoadWaypoint* last = e.w.point("1_2_0", {50, kRoadY, 30});
  e.w.step();
  eng::destroy(&road1[0]->object());
  e.r().ReindexRoadCheckpointTexts(1);
  e.r().RebuildAllRoads(true);
  EXPECT_EQ(RoadWorld::text(third), "1_0_0");
  EXPECT_EQ(RoadWorld::text(last), "1_1_0");
  EXPECT_EQ(e.w.rebuildSounds(), sounds + 4);
}

TEST(RoadRebuilds, TheFirstLookThatFindsTheTerrainMeshesTheRoadsWithoutTouchingIt) {
  EditWorld e;
  const eng::HeightGrid heights = e.terrain->terrainData().heights();
  e.w.stepFor(0.38f);
  EXPECT_FALSE(e.r()._Inited);
  EXPECT_EQ(e.w.meshOf(1), nullptr);
  e.w.stepFor(0.06f);
  EXPECT_TRUE(e.r()._Inited);
  for (const int id : {1, 2}) {
    SCOPED_TRACE(id);
    ASSERT_NE(e.w.meshOf(id), nullptr);
    EXPECT_EQ(e.w.meshOf(id)->name(), kProfile);
    ASSERT_NE(e.colliderMesh(id), nullptr);
    EXPECT_EQ(e.colliderMesh(id)->name(), std::string(kProfile) + " Collider");
    EXPECT_TRUE(e.collider(id)->enabled());
  }
  EXPECT_TRUE(e.terrain->terrainData().heights().values == heights.values);
  EXPECT_EQ(e.w.rebuildSounds(), 0);
  const std::shared_ptr<eng::Mesh> mesh = e.w.meshOf(1);
  e.w.stepFor(1);
  EXPECT_EQ(e.w.meshOf(1), mesh);  // the second look finds it known

  // A terrain that comes only after the first look is picked up by the second.
  EditWorld late(false);
  late.w.stepFor(0.7f);
  EXPECT_FALSE(late.r()._Inited);
  late.addTerrain();
  late.w.stepFor(0.34f);
  EXPECT_TRUE(late.r()._Inited);
  EXPECT_NE(late.w.meshOf(2), nullptr);
}

TEST(RoadRebuilds, CollidersSwitchOnWithFreshCopiesAndFullBuildsLeaveTheirSwitch) {
  EditWorld e;
  e.w.stepFor(1.1f);
  e.r().ActivatePathColliders(false);
  EXPECT_FALSE(e.collider(1)->enabled());
  const std::shared_ptr<const eng::Mesh> before = e.colliderMesh(1);
  e.r().RebuildAllRoads(true);
  EXPECT_FALSE(e.collider(1)->enabled());
  EXPECT_NE(e.colliderMesh(1), before);
  e.r().RegenerateColliders();
  EXPECT_TRUE(e.collider(1)->enabled());
  EXPECT_TRUE(e.collider(2)->enabled());
  EXPECT_EQ(e.colliderMesh(2)->name(), std::string(kProfile) + " Collider");

  // The rebuild ordered a second later switches them on.
  const int sounds = e.w.rebuildSounds();
  e.r().ActivatePathColliders(false);
  e.r().OrderRoadsRebuildAfterSecond();
  EXPECT_TRUE(e.r()._ActivatePathColliders);
  e.w.stepFor(0.96f);
  EXPECT_EQ(e.w.rebuildSounds(), sounds);
  EXPECT_FALSE(e.collider(1)->enabled());
  e.w.stepFor(0.08f);
  EXPECT_EQ(e.w.rebuildSounds(), sounds + 1);
  EXPECT_TRUE(e.collider(1)->enabled());
  EXPECT_TRUE(e.collider(2)->enabled());
  EXPECT_FALSE(e.r()._ActivatePathColliders);
  // Two orders run twice.
  e.r().OrderRoadsRebuild();
  e.r().OrderRoadsRebuild();
  e.w.stepFor(0.06f);
  EXPECT_EQ(e.w.rebuildSounds(), sounds + 3);

  // A road object that lost its collider gets one back.
  eng::destroy(e.collider(2));
  e.w.step();
  ASSERT_EQ(e.collider(2), nullptr);
  e.r().RegenerateCollider(2);
  ASSERT_NE(e.collider(2), nullptr);
  EXPECT_EQ(e.colliderMesh(2)->name(), std::string(kProfile) + " Collider");
}

TEST(RoadRebuilds, WithoutARoadSystemTheGhostAndNewPointsLeaveRoadsAlone) {
  EditWorld e;
  e.w.stepFor(1.1f);
  eng::destroy(&e.r().object());
  e.w.step();
  ASSERT_EQ(RoadSystem::_I.get(), nullptr);
  RoadWaypoint* ghost = e.ghost({50, kRoadY, 20});
  RoadWaypoint* placed = e.w.point("", {50, kRoadY, 30});
  e.w.step(2);
  EXPECT_EQ(placed->RoadId, 0);
  eng::destroy(&ghost->object());
  e.w.step();
  EXPECT_EQ(e.w.rebuildSounds(), 0);
}

}  // namespace
}  // namespace game
