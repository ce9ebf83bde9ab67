// Ground alignment, height keeping while the terrain is sculpted, and the terrain-editing screen aids.
#include <gtest/gtest.h>

#include <set>

#include "core/save_game.hpp"
#include "core/saved_values.hpp"
#include "engine/base/log.hpp"
#include "engine/io/preferences.hpp"
#include "engine/math/math.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/physics/collider.hpp"
#include "engine/runtime/layers.hpp"
#include "frontend/fonts_setup.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "terrain/editing/terrain_editing_disabler.hpp"
#include "terrain/editing/terrain_editing_screen.hpp"
#include "terrain/ground_aligner.hpp"
#include "terrain/pro_editing_height_corrector.hpp"
#include "terrain/roads/road_system.hpp"
#include "tests/battlefield/field_fixture.hpp"

namespace game {
namespace {

using testing_field::FieldWorld;

// A field world whose ground is made of box colliders on the Terrain layer, so a test can raise,
// tilt or leave out ground without height data. The tests place objects above such boxes, step the
// frames and read back positions and rotations. The editing flag and the tutorial value are
// static, so they are saved on entry, the flag starts off, and both are put back at the end.
class GroundWorld : public FieldWorld {
 public:
  explicit GroundWorld(GlobalEnums::GameMode mode = GlobalEnums::GameMode::Sandbox) : FieldWorld(mode) {
    saved_ = {SavedValues::_IsProEditing, SavedValues::_TerrainEditTutorialShown};
    SavedValues::_IsProEditing = false;
    // A negative number means that the runtime has no such layer yet. An existing one keeps its
    // slot, and the number is looked up afterwards for that reason.
    if (runtime().layers().layer("Terrain") < 0) runtime().layers().setName(10, "Terrain");
    terrainLayer_ = eng::Layers::layer("Terrain");
  }
  ~GroundWorld() {
    SavedValues::_IsProEditing = saved_.first;
    SavedValues::_TerrainEditTutorialShown = saved_.second;
  }

  // A wide box on the terrain layer whose top is at `height`, tilted about z by `tiltDegrees`.
  eng::Object* terrainBox(float height, float tiltDegrees = 0, const eng::Vec3& centre = {0, 0, 0},
                          float size = 200) {
    // The box is 1 thick, so its centre sits half a unit below the wanted top: height 2 puts it at
    // 1.5. The y of centre is ignored.
    eng::Object* g = object("Ground", {centre.x, height - 0.5f, centre.z});
    g->setLayer(terrainLayer_);
    g->transform().setRotation(eng::math::euler(0, 0, tiltDegrees));
    g->addComponent<eng::BoxCollider>()->setSize({size, 1, size});
    return g;
  }

  // An object with four sample points at (±1, 0, ±1) and an aligner on the terrain layer.
  GroundAligner* aligned(const eng::Vec3& position, bool placing, float yawDegrees = 0) {
    eng::Object* o = runtime().createObject("Aligned");
    // Kept inactive while it is assembled. Otherwise the aligner could start before its sample
    // points, layer mask and placing flag are set; the activation at the end starts it complete.
    o->setActive(false);
    o->transform().setPosition(position);
    o->transform().setRotation(eng::math::euler(0, yawDegrees, 0));
    auto* a = o->addComponent<GroundAligner>();
    const eng::Vec3 corners[4] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    for (int k = 0; k < 4; ++k) {
      eng::Object* p = runtime().createObject("Sample", o);
      p->transform().setLocalPosition(corners[k]);
      a->groundRaycastPoints[k] = p;
    }
    a->groundLayer = eng::layerMask({"Terrain"});
    a->_IsPlacing = placing;
    o->setActive(true);
    return a;
  }

  int terrainLayer_ = 0;

 private:
  std::pair<bool, int> saved_;
};

// The angle in degrees between the object's up axis and the world's. A pure turn about y gives 0,
// so the heading has to be checked separately.
float tiltOf(const eng::Quat& q) { return eng::math::angle(eng::math::rotate(q, eng::Vec3(0, 1, 0)), {0, 1, 0}); }

TEST(GroundAligner, FlatGroundStandsLevelFacingItsStartHeading) {
  GroundWorld w;
  w.terrainBox(2);
  GroundAligner* a = w.aligned({0, 5, 0}, false, 30);
  w.step(60);
  const eng::Transform& t = a->transform();
  EXPECT_LT(tiltOf(t.rotation()), 0.01f);
  EXPECT_LT(eng::math::angle(t.rotation(), eng::math::euler(0, 30, 0)), 0.05f);
  // The kept heading is the forward axis laid flat: at 30 degrees its x is sin 30 = 0.5.
  EXPECT_NEAR(a->preservedForwardXZ.x, std::sin(glm::radians(30.0f)), 1e-4f);
  // Without moving it aligned once, at start: the height took one easing step only.
  EXPECT_LT(t.position().y, 5.0f);
  EXPECT_GT(t.position().y, 2.2f);
}

TEST(GroundAligner, StandingObjectEasesToTheHighestGroundWhileItMoves) {
  GroundWorld w;
  w.terrainBox(2);
  // The block covers x 10.5 to 13.5. After ten moves of 1 the object stands at x 10, with two
  // corners at 11 on the block and two at 9 on the lower ground.
  w.terrainBox(2.5f, 0, {12, 0, 0}, 3);  // a raised block under the +x corners once it has moved
  GroundAligner* a = w.aligned({0, 5, 0}, false);
  for (int i = 0; i < 50; ++i) {
    const eng::Vec3 p = a->transform().position();
    a->transform().setPosition({p.x + (i < 10 ? 1.0f : 0.0f), p.y, p.z});
    // The aligner skips an object that has not moved. A faked last position far away makes each
    // frame count as movement, so the easing can run to its end.
    if (i >= 10) a->_LastPosition = {-100, 0, 0};  // keep it realigning in place
    w.step();
  }
  // The highest sample, 2.5, decides, with 0.2 of clearance on top. The lower ground alone would
  // give 2.2.
  EXPECT_NEAR(a->transform().position().y, 2.7f, 0.01f);
}

TEST(GroundAligner, PlacingGhostRealignsOnlyWhenAskedAndMovedFarEnough) {
  GroundWorld w;
  // A placing aligner registers itself with the sandbox controller at start, so the hub must hold
  // one first.
  w.hub()._SandboxController = w.object("Sandbox")->addComponent<SandboxController>();
  eng::Object* ground = w.terrainBox(1);
  GroundAligner* a = w.aligned({0, 3, 0}, true);
  w.step();
  EXPECT_EQ(w.hub()._SandboxController->_GroundAligner.get(), a);
  EXPECT_FLOAT_EQ(a->transform().position().y, 3.0f);  // a ghost keeps the placer's height
  EXPECT_LT(tiltOf(a->targetRotation), 1e-3f);

  ground->transform().setRotation(eng::math::euler(0, 0, 10));
  w.step();
  eng::Transform& t = a->transform();
  t.setPosition({0.3f, 3, 0});
  w.step(5);
  EXPECT_LT(tiltOf(a->targetRotation), 1e-3f);  // not asked
  a->AlignNow();
  EXPECT_LT(tiltOf(a->targetRotation), 1e-3f);  // moved too little
  // The distance counts from the last alignment at x 0, not from the refused call at 0.3.
  // Otherwise this move of 0.2 would be too short as well.
  t.setPosition({0.5f, 3, 0});
  a->AlignNow();
  EXPECT_NEAR(tiltOf(a->targetRotation), 10.0f, 0.1f);
  w.step(60);
  EXPECT_NEAR(tiltOf(t.rotation()), 10.0f, 0.2f);  // the rotation eases toward the target in every case
}

TEST(GroundAligner, ARayThatMissesChangesNothing) {
  GroundWorld w;
  w.terrainBox(2, 15);
  GroundAligner* a = w.aligned({0, 5, 0}, false);
  // The box reaches about 100 to each side, so this one ray finds nothing while the other three
  // still hit.
  a->groundRaycastPoints[2]->transform().setLocalPosition({150, 0, 1});  // beyond the ground's edge
  w.step();
  a->_LastPosition = {-100, 0, 0};
  w.step(10);
  // A single miss drops the whole alignment: neither the height nor the 15 degree tilt found by
  // the other rays is used.
  EXPECT_FLOAT_EQ(a->transform().position().y, 5.0f);
  EXPECT_LT(tiltOf(a->targetRotation), 1e-6f);
  a->groundRaycastPoints[1] = nullptr;  // a missing sample point stops the same way
  a->_LastPosition = {-100, 0, 0};
  w.step();
  EXPECT_FLOAT_EQ(a->transform().position().y, 5.0f);
}

TEST(ProEditingHeightCorrector, KeepsItsHeightAboveRaisedGroundWithTheAgentOff) {
  GroundWorld w;
  eng::Object* ground = w.terrainBox(0);
  eng::Object* unit = w.object("Unit", {0, 0.1f, 0});
  auto* agent = unit->addComponent<eng::NavAgent>();
  auto* c = unit->addComponent<ProEditingHeightCorrector>();
  w.step();
  // The probe interval is drawn at random from this range, so the test reads it back instead of
  // expecting one value.
  EXPECT_GE(c->_ProEditingUpdate, 0.4f);
  EXPECT_LE(c->_ProEditingUpdate, 0.9f);
  EXPECT_EQ(c->_TerrainLayer, eng::layerMask({"Terrain"}));
  const float interval = c->_ProEditingUpdate;

  SavedValues::_IsProEditing = true;
  w.step();
  EXPECT_TRUE(c->_ProEditingInited);
  // The offset is measured at the first probe: the unit at 0.1 above a top at 0.
  EXPECT_NEAR(c->_ProAdditionalOffset, 0.1f, 1e-4f);
  EXPECT_FALSE(agent->enabled());
  for (int i = 1; i <= 30; ++i) {
    // With the centre at 0.1 x i - 0.5 the top is at 0.1 x i, so the last pass leaves it at 3.
    ground->transform().setPosition({0, 0.1f * static_cast<float>(i) - 0.5f, 0});  // raised by 3 over 0.6 s
    w.step();
  }
  // Longer than the longest interval of 0.9 s, so at least one probe sees the final ground and the
  // unit has time to ease up to 3 + 0.1.
  w.stepFor(1.5f);
  EXPECT_NEAR(unit->transform().position().y, 3.1f, 0.03f);
  EXPECT_FLOAT_EQ(c->_ProEditingUpdate, interval);  // drawn once

  SavedValues::_IsProEditing = false;  // the screen closes: a prop forgets its probe
  w.step();
  EXPECT_FALSE(c->_ProEditingInited);
}

TEST(ProEditingHeightCorrector, SoldierStepsEveryFrameAfterTheLevelsFirstMoments) {
  GroundWorld w;
  w.terrainBox(1);
  eng::Object* unit = w.object("Soldier", {0, 1.5f, 0});
  auto* c = unit->addComponent<ProEditingHeightCorrector>();
  // The editing flag stays off in this test. A soldier's probing starts by the level time instead,
  // so it begins here without the editing screen.
  c->_IsSoldierUnit = true;
  w.hub()._LevelTime = 0;
  w.step();
  EXPECT_FALSE(c->_ProEditingInited);
  w.hub()._LevelTime = 0.86f;
  w.step();
  EXPECT_TRUE(c->_ProEditingInited);
  w.step();  // the timer's start value brings the second probe at once
  // A probe sets the timer back to 0, and from then on it gathers frame time, three frames in the
  // check below.
  EXPECT_FLOAT_EQ(c->_ProEditingTimer, 0);
  w.step(3);
  EXPECT_NEAR(c->_ProEditingTimer, 3 * FieldWorld::kDt, 1e-4f);
  // The soldier began 0.5 above the ground at 1 and must keep that gap, not drop onto the surface.
  EXPECT_NEAR(unit->transform().position().y, 1.5f, 1e-3f);
}

TEST(TerrainEditingDisabler, ScreensSwitchTheGestureInputAndTheEditingScreenRecachesRoads) {
  GroundWorld w;
  auto* fonts = w.object("Fonts")->addComponent<FontsSetup>();
  FontsSetup::_I = fonts;
  eng::Object* gestures = w.object("Touch gestures");
  gestures->addComponent<TerrainTouchGestures>();
  // Inactive from the start, so the editing screen has to find an object that is switched off
  // before it can switch it on.
  gestures->setActive(false);
  auto* roads = w.object("Road System")->addComponent<RoadSystem>();
  // Set by hand so that a recache which clears it would show. Closing the unflagged menu screen
  // must leave it true.
  roads->terrainBaseCached = true;

  eng::Object* editing = w.object("Terrain screen");
  editing->setActive(false);
  auto* on = editing->addComponent<TerrainEditingDisabler>();
  on->IsActivator = true;
  on->_RecreateCacheOnDeactivate = true;
  editing->addComponent<TerrainEditingScreen>();
  eng::Object* other = w.object("Menu screen");
  other->setActive(false);
  other->addComponent<TerrainEditingDisabler>();

  editing->setActive(true);
  EXPECT_EQ(fonts->_TouchGestures.get(), gestures);
  EXPECT_TRUE(gestures->activeSelf());
  EXPECT_TRUE(SavedValues::_IsProEditing);
  // Without IsActivator, opening a screen switches the gestures off, even while the editing screen
  // is still open.
  other->setActive(true);
  EXPECT_FALSE(gestures->activeSelf());
  other->setActive(false);
  EXPECT_TRUE(roads->terrainBaseCached);  // only the flagged screen touches the road copy
  eng::LogCapture log;
  editing->setActive(false);
  EXPECT_FALSE(SavedValues::_IsProEditing);
  EXPECT_TRUE(log.contains("RoadSystem: Cannot cache terrain. Terrain is NULL."));  // asked, with no terrain here
  // The static pointer outlives this world, so it is cleared before the object behind it goes.
  FontsSetup::_I = nullptr;
}

TEST(TerrainEditingTutorialDisplayer, ShowsOnTheFirstVisitOnlyAndAfterARestartToo) {
  GroundWorld w;
  // The preferences live in memory for the length of the scope, so the test neither reads nor
  // changes stored settings.
  eng::Preferences prefs(std::make_shared<eng::MemoryPreferencesBackend>());
  eng::PreferencesScope scope(prefs);
  SavedValues::_TerrainEditTutorialShown = 0;
  for (int visit = 0; visit < 2; ++visit) {
    if (visit == 1) {  // a restart: memory starts over and the stored values come back
      SavedValues::_TerrainEditTutorialShown = 0;
      SaveGame::Load();
    }
    eng::Object* panel = w.object("Tutorial");
    panel->setActive(false);
    // The panel is assigned after the component is added but before the step in which the
    // displayer acts on it.
    w.object("Screen")->addComponent<TerrainEditingTutorialDisplayer>()->_TerrainEditingTutorialObject = panel;
    w.step();
    EXPECT_EQ(panel->activeSelf(), visit == 0) << visit;
    // On the second visit memory was set to 0 first, so a 1 here together with the hidden panel
    // means that the first visit had stored it.
    EXPECT_EQ(SavedValues::_TerrainEditTutorialShown, 1);
  }
}

}  // namespace
}  // namespace game
