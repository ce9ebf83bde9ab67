// The terrain-editing screen: brushes under scripted touches and mouse, strokes that start on a widget or
// turn into a two-finger camera gesture, undo and redo at the history's limits, the history forgotten with
// the terrain, edits kept through a save, and the road network's road-free copy taken when the screen closes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/saved_values.hpp"
#include "engine/base/log.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/ui/register.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_rect.hpp"
#include "road_world.hpp"
#include "terrain/editing/terrain_brush.hpp"
#include "terrain/editing/terrain_edit_history.hpp"
#include "terrain/editing/terrain_editing_disabler.hpp"
#include "terrain/editing/terrain_editing_screen.hpp"
#include "terrain/editing/terrain_touch_gestures.hpp"
#include "terrain/legit_terrain.hpp"
#include "terrain/pro_editing_height_corrector.hpp"
#include "terrain/terrain_setter.hpp"
#include "terrain_world.hpp"

namespace game {
namespace {

using eng::Vec2;
using eng::Vec3;

constexpr int kRes = 65;  // one height sample per metre over 64 m
constexpr int kAlpha = 64;
constexpr float kRange = 20;
constexpr float kBase = 0.25f;
constexpr float kDt = testing_field::FieldWorld::kDt;

eng::TerrainData flatData() {
  eng::TerrainData d;
  d.setHeightmapResolution(kRes);
  d.setSize({64, kRange, 64});
  d.setHeights(0, 0, eng::HeightGrid(kRes, kRes, kBase));
  d.setAlphamapResolution(kAlpha);
  d.setTerrainLayers(std::vector<eng::TerrainLayer>(4));
  eng::SplatGrid splat(kAlpha, kAlpha, 4, 0.0f);
  for (int z = 0; z < kAlpha; ++z)
    for (int x = 0; x < kAlpha; ++x) splat.at(z, x, 0) = 1;
  d.setAlphamaps(0, 0, splat);
  return d;
}

// A sandbox with roads, a 64 m terrain at the origin on the "Terrain" layer, the terrain setter, the input
// and UI services, the editing screen (closed) with its undo and redo buttons, and the gesture input over
// an editing camera that looks straight down at the terrain's centre from 40 m up.
class EditingWorld : public testing_roads::RoadWorld {
 public:
  EditingWorld() {
    saved_ = {SavedValues::_IsProEditing, SavedValues::_CreateCloneOnBeginning};
    SavedValues::_IsProEditing = false;
    SavedValues::_CreateCloneOnBeginning = false;
    if (runtime().layers().layer("Terrain") < 0) runtime().layers().setName(10, "Terrain");
    services_ = std::make_unique<eng::UiServices>(eng::addUiServices(runtime()));

    eng::Object* ground = eng::createTerrainObject(runtime(), flatData(), eng::Layers::layer("Terrain"), "Terrain", nullptr);
    ground->addComponent<LegitTerrain>();
    terrain_ = ground->getComponent<eng::Terrain>();
    setter_ = object("TerrainSetter")->addComponent<Vellacraft::TerrainSetter>();
    setter_->_Terrain = terrain_;

    strategy_ = object("RTS Camera", {32, 30, 0});
    strategy_->addComponent<eng::Camera>();
    editCam_ = object("Editing Camera", {32, 45, 32});
    editCam_->transform().setRotation(eng::math::euler(90, 0, 0));
    camera_ = editCam_->addComponent<eng::Camera>();
    editCam_->setActive(false);

    screenObject_ = object("Terrain Editing Screen");
    screenObject_->setActive(false);
    screen_ = screenObject_->addComponent<TerrainEditingScreen>();
    screen_->_StrategyCamera = strategy_;
    screen_->_EditingCamera = editCam_;
    screen_->_UndoButton = object("Undo", {0, 0, 0}, screenObject_)->addComponent<eng::UiButton>();
    screen_->_RedoButton = object("Redo", {0, 0, 0}, screenObject_)->addComponent<eng::UiButton>();
    disabler_ = screenObject_->addComponent<TerrainEditingDisabler>();
    disabler_->IsActivator = true;
    disabler_->_RecreateCacheOnDeactivate = true;

    gesturesObject_ = object("Touch Gestures", {0, 0, 0}, editCam_);
    gestures_ = gesturesObject_->addComponent<TerrainTouchGestures>();
    gestures_->_Screen = screen_;
    gestures_->_EditingCamera = camera_;
    step();
  }
  ~EditingWorld() {
    SavedValues::_IsProEditing = saved_.first;
    SavedValues::_CreateCloneOnBeginning = saved_.second;
  }

  // Opens the screen; the editing camera, which starts where the strategy camera stands, is then put
  // straight over the terrain's centre.
  void open() {
    screen_->OpenTerrainEditing();
    EXPECT_EQ(editCam_->transform().position(), strategy_->transform().position());
    EXPECT_FALSE(strategy_->activeSelf());
    editCam_->transform().setPosition({32, 45, 32});
    editCam_->transform().setRotation(eng::math::euler(90, 0, 0));
    step();
  }
  eng::ScriptedInput& input() { return services_->input.scripted(); }
  eng::TerrainData& data() { return terrain_->terrainData(); }
  float h(int x, int z) { return data().heights().at(z, x); }
  TerrainEditingScreen& screen() { return *screen_; }
  eng::Object& editCam() { return *editCam_; }
  eng::Object& strategy() { return *strategy_; }
  Vellacraft::TerrainSetter& setter() { return *setter_; }
  eng::Terrain& terrain() { return *terrain_; }
  // Where a world point shows on the screen.
  Vec2 pixel(const Vec3& world) {
    const Vec3 s = camera_->worldToScreenPoint(world);
    return {s.x, s.y};
  }
  // Mouse button 0 held over a world point for `frames` frames, then released.
  void mouseStroke(const Vec3& at, int frames) {
    const Vec2 p = pixel(at);
    input().mouseMove(p);
    input().mouseDown(0, p);
    step(frames);
    input().mouseUp(0, p);
    step();
  }
  // One finger held over a world point, then lifted.
  void touchStroke(const Vec3& at, int frames) {
    const Vec2 p = pixel(at);
    input().touchBegin(0, p);
    step(frames);
    input().touchEnd(0, p);
    step();
  }

 private:
  std::pair<bool, bool> saved_;
  std::unique_ptr<eng::UiServices> services_;
  eng::Terrain* terrain_ = nullptr;
  Vellacraft::TerrainSetter* setter_ = nullptr;
  eng::Object* strategy_ = nullptr;
  eng::Object* editCam_ = nullptr;
  eng::Camera* camera_ = nullptr;
  eng::Object* screenObject_ = nullptr;
  TerrainEditingScreen* screen_ = nullptr;
  TerrainEditingDisabler* disabler_ = nullptr;
  eng::Object* gesturesObject_ = nullptr;
  TerrainTouchGestures* gestures_ = nullptr;
};

const Vec3 kCentre{32, kBase * kRange, 32};

TEST(TerrainEditing, RaiseGrowsWithStrengthAndTimeAndFallsOffToTheBrushEdge) {
  struct Case {
    float strength;
    int frames;
  };
  float lastRise = 0;
  for (const Case c : {Case{0.25f, 10}, Case{0.5f, 10}, Case{0.5f, 20}}) {
    SCOPED_TRACE(std::to_string(c.strength) + " for " + std::to_string(c.frames));
    EditingWorld w;
    w.open();
    EXPECT_TRUE(SavedValues::_IsProEditing);
    w.screen().SelectBrush(0);
    w.screen().SetBrushSize(8);
    w.screen().SetBrushStrength(c.strength);
    w.touchStroke(kCentre, c.frames);

    const float rise = (w.h(32, 32) - kBase) * kRange;  // metres
    const float expected = c.strength * TerrainBrush::kRaiseMetresPerSecond * kDt * static_cast<float>(c.frames);
    EXPECT_NEAR(rise, expected, expected * 0.02f);
    EXPECT_GT(rise, lastRise);
    lastRise = rise;
    for (int d = 0; d < 8; ++d) EXPECT_GT(w.h(32 + d, 32), w.h(33 + d, 32)) << d;  // falling off outward
    for (int d = 8; d < 12; ++d) EXPECT_EQ(w.h(32 + d, 32), kBase) << d;          // nothing past the rim
    EXPECT_EQ(w.h(32, 32 - 9), kBase);
    EXPECT_TRUE(w.screen().history().CanUndo());
  }
}

TEST(TerrainEditing, LowerSmoothFlattenAndPaint) {
  EditingWorld w;
  w.open();
  // Lower: the mirror of raise, never below the bottom of the range.
  w.screen().SelectBrush(1);
  w.screen().SetBrushSize(6);
  w.screen().SetBrushStrength(1);
  w.mouseStroke(kCentre, 40);  // 8 m down asked for, 5 m there
  EXPECT_EQ(w.h(32, 32), 0.0f);
  EXPECT_GT(w.h(36, 32), 0.0f);
  EXPECT_LT(w.h(36, 32), kBase);

  // Smooth: a spike comes down toward its neighbours.
  eng::HeightGrid spike(1, 1, 0.8f);
  w.data().setHeights(50, 50, spike);
  w.screen().SelectBrush(2);
  w.screen().SetBrushSize(3);
  w.screen().SetBrushStrength(0.5f);
  w.editCam().transform().setPosition({50, 45, 50});
  w.mouseStroke({50, kBase * kRange, 50}, 5);
  EXPECT_LT(w.h(50, 50), 0.6f);
  EXPECT_GT(w.h(50, 50), w.h(52, 50));

  // Flatten: a slope levels to the height picked where the stroke began.
  eng::HeightGrid slope(kRes, 30);
  for (int z = 0; z < 30; ++z)
    for (int x = 0; x < kRes; ++x) slope.at(z, x) = 0.2f + 0.01f * static_cast<float>(x);
  w.data().setHeights(0, 0, slope);
  w.screen().SelectBrush(3);
  w.screen().SetBrushSize(6);
  w.screen().SetBrushStrength(1);
  const float picked = 0.2f + 0.01f * 20;
  w.editCam().transform().setPosition({20, 45, 12});
  w.mouseStroke({20, picked * kRange, 12}, 60);
  for (int x = 18; x <= 22; ++x) EXPECT_NEAR(w.h(x, 12), picked, 0.001f) << x;
  EXPECT_NEAR(w.h(20, 12), picked, 0.0005f);
  EXPECT_FLOAT_EQ(w.h(28, 12), 0.2f + 0.01f * 28);  // past the rim

  // Paint: the weights move toward the layer, more at the centre, and every texel still sums to one.
  w.screen().SelectPaintLayer(2);
  EXPECT_EQ(w.screen()._BrushMode, 4);
  w.screen().SetBrushSize(5);
  w.screen().SetBrushStrength(0.3f);
  const int regrowths = w.setter().fullRegrowths();
  w.editCam().transform().setPosition({32, 45, 32});
  w.mouseStroke({40, 5, 40}, 5);
  EXPECT_EQ(w.setter().fullRegrowths(), regrowths + 1);  // the grass followed the released stroke
  const eng::SplatGrid& s = w.data().alphamaps();
  EXPECT_NEAR(s.at(39, 39, 2), 1 - std::pow(1 - 0.3f * 80 * 0.05f * kDt, 5.0f), 0.01f);
  EXPECT_GT(s.at(39, 39, 2), s.at(39, 42, 2));
  EXPECT_GT(s.at(39, 42, 2), 0.0f);
  EXPECT_EQ(s.at(39, 46, 2), 0.0f);
  for (int z = 0; z < kAlpha; ++z)
    for (int x = 0; x < kAlpha; ++x) {
      float sum = 0;
      for (int l = 0; l < 4; ++l) sum += s.at(z, x, l);
      ASSERT_NEAR(sum, 1.0f, 1e-5f) << x << "," << z;
    }
  // A layer the terrain lacks cannot be picked.
  w.screen().SelectPaintLayer(7);
  EXPECT_EQ(w.screen()._PaintLayer, 2);
}

TEST(TerrainEditing, AUnitOnTheGroundStaysOnItWhileTheGroundIsRaised) {
  EditingWorld w;
  w.open();
  eng::Object* unit = w.object("Unit", {32, kBase * kRange + 0.1f, 32});
  unit->addComponent<ProEditingHeightCorrector>();
  w.step(2);
  w.screen().SetBrushSize(10);
  w.screen().SetBrushStrength(1);
  w.touchStroke(kCentre, 15);  // 3 m up
  w.step(80);
  const float ground = w.terrain().groundHeight(unit->transform().position());
  EXPECT_NEAR(ground, kBase * kRange + 3, 0.1f);
  EXPECT_NEAR(unit->transform().position().y, ground + 0.1f, 0.02f);
}

TEST(TerrainEditing, UndoAndRedoRestoreExactlyAndANewStrokeDropsTheRedo) {
  EditingWorld w;
  w.open();
  const eng::HeightGrid h0 = w.data().heights();
  const eng::SplatGrid s0 = w.data().alphamaps();
  w.screen().SetBrushSize(7);
  w.mouseStroke(kCentre, 6);
  const eng::HeightGrid h1 = w.data().heights();
  w.screen().SelectPaintLayer(1);
  w.mouseStroke({20, 5, 40}, 6);
  const eng::SplatGrid s2 = w.data().alphamaps();
  ASSERT_FALSE(s2 == s0);

  eng::UiButton* undo = w.screen()._UndoButton.get();
  eng::UiButton* redo = w.screen()._RedoButton.get();
  EXPECT_TRUE(undo->interactable);
  EXPECT_FALSE(redo->interactable);
  w.screen().UndoTerrainEdit();
  EXPECT_TRUE(w.data().alphamaps() == s0);
  EXPECT_TRUE(w.data().heights() == h1);
  w.screen().UndoTerrainEdit();
  EXPECT_TRUE(w.data().heights() == h0);
  EXPECT_FALSE(undo->interactable);
  EXPECT_TRUE(redo->interactable);
  w.screen().UndoTerrainEdit();  // nothing left: nothing changes
  EXPECT_TRUE(w.data().heights() == h0);
  w.screen().RedoTerrainEdit();
  w.screen().RedoTerrainEdit();
  EXPECT_TRUE(w.data().heights() == h1);
  EXPECT_TRUE(w.data().alphamaps() == s2);
  EXPECT_FALSE(w.data().lodPending());

  // Undo once, then a new stroke: the undone paint cannot come back.
  w.screen().UndoTerrainEdit();
  w.screen().SelectBrush(0);
  w.mouseStroke({10, 5, 10}, 3);
  EXPECT_FALSE(w.screen().history().CanRedo());
  EXPECT_FALSE(redo->interactable);
  EXPECT_EQ(w.screen().history().stepCount(), 2u);

  // The terrain goes (a load, a generation, a clear): so does the history.
  w.setter().Clear();
  EXPECT_FALSE(w.screen().history().CanUndo());
  EXPECT_FALSE(undo->interactable);
}

// Strokes made straight on the data: the history's depth and memory caps.
TEST(TerrainEditHistory, KeepsTheNewestStepsWithinItsDepthAndMemory) {
  eng::TerrainData d = flatData();
  TerrainEditHistory history;  // the editor's depth
  const int depth = Vellacraft::Constants::MAX_UNDO_STEPS;
  std::vector<eng::HeightGrid> states{d.heights()};
  TerrainBrush brush;
  brush.size = 3;
  brush.strength = 1;
  for (int i = 0; i < depth + 5; ++i) {
    TerrainStroke stroke(d, TerrainBrushMode::Raise);
    ASSERT_TRUE(stroke.Apply(brush, {static_cast<float>(5 + (i * 7) % 55), 0, static_cast<float>(5 + (i * 3) % 55)}, 0.05f));
    history.Record(stroke.Finish());
    states.push_back(d.heights());
  }
  EXPECT_EQ(history.stepCount(), static_cast<size_t>(depth));
  int undone = 0;
  while (history.Undo(d)) ++undone;
  EXPECT_EQ(undone, depth);
  EXPECT_TRUE(d.heights() == states[5]);  // the five oldest steps are gone
  while (history.Redo(d)) {
  }
  EXPECT_TRUE(d.heights() == states.back());

  // Memory: a whole-terrain stroke weighs two full copies; only the newest fits into three copies' worth.
  const size_t full = static_cast<size_t>(kRes) * kRes * sizeof(float);
  TerrainEditHistory small(100, 3 * full);
  eng::LogCapture log;
  brush.size = 100;
  for (int i = 0; i < 3; ++i) {
    TerrainStroke stroke(d, TerrainBrushMode::Lower);
    stroke.Apply(brush, {32, 0, 32}, 0.05f);
    small.Record(stroke.Finish());
  }
  EXPECT_EQ(small.stepCount(), 1u);
  EXPECT_LE(small.bytes(), 3 * full);
  int warnings = 0;
  for (const auto& line : log.lines())
    if (line.text.find("TerrainEditHistory") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1);
  // A small stroke's step holds its tiles only.
  TerrainStroke stroke(d, TerrainBrushMode::Raise);
  brush.size = 2;
  stroke.Apply(brush, {10, 0, 10}, 0.05f);
  const TerrainEditStep step = stroke.Finish();
  ASSERT_EQ(step.tiles.size(), 1u);
  EXPECT_EQ(step.tiles[0].width * step.tiles[0].height, TerrainStroke::kTile * TerrainStroke::kTile);
}

TEST(TerrainEditing, TwoFingersMoveTheCameraAndPaintNothing) {
  EditingWorld w;
  w.open();
  const eng::HeightGrid h0 = w.data().heights();
  const Vec3 start = w.editCam().transform().position();
  // One finger starts a stroke, a second turns it into a gesture: the ground comes back as it was.
  const Vec2 a = w.pixel({28, 5, 32}), b = w.pixel({36, 5, 32});
  w.input().touchBegin(0, a);
  w.step(3);
  EXPECT_FALSE(w.data().heights() == h0);
  w.input().touchBegin(1, b);
  w.step();
  EXPECT_TRUE(w.data().heights() == h0);
  for (int i = 1; i <= 10; ++i) {  // both move right and apart
    w.input().touchMove(0, a + Vec2(10.0f * i, 0));
    w.input().touchMove(1, b + Vec2(30.0f * i, 0));
    w.step();
  }
  const Vec3 moved = w.editCam().transform().position();
  EXPECT_LT(moved.x, start.x);  // the ground followed the fingers to the right
  EXPECT_LT(moved.y, start.y);  // spread: zoomed in
  // Lifting one finger leaves a one-finger press that still paints nothing.
  w.input().touchEnd(1, b + Vec2(300, 0));
  w.step(5);
  w.input().touchEnd(0, a + Vec2(100, 0));
  w.step();
  EXPECT_TRUE(w.data().heights() == h0);
  EXPECT_FALSE(w.screen().history().CanUndo());

  // A twist turns the view about the vertical.
  const float yaw = w.editCam().transform().eulerAngles().y;
  const Vec2 c{960, 540};
  w.input().touchBegin(0, c + Vec2(-100, 0));
  w.input().touchBegin(1, c + Vec2(100, 0));
  w.step();
  w.input().touchMove(0, c + Vec2(0, 100));
  w.input().touchMove(1, c + Vec2(0, -100));
  w.step();
  w.input().touchEnd(0, c);
  w.input().touchEnd(1, c);
  w.step();
  EXPECT_NEAR(std::fmod(w.editCam().transform().eulerAngles().y - yaw + 360.0f, 360.0f), 90.0f, 1.0f);
  EXPECT_TRUE(w.data().heights() == h0);
}

TEST(TerrainEditing, TheDesktopMapping) {
  EditingWorld w;
  w.open();
  const eng::HeightGrid h0 = w.data().heights();
  const Vec3 start = w.editCam().transform().position();
  // Right drag pans, paints nothing.
  w.input().mouseDown(1, {900, 500});
  w.step();
  for (int i = 1; i <= 5; ++i) {
    w.input().mouseMove({900.0f + 20 * i, 500});
    w.step();
  }
  w.input().mouseUp(1, {1000, 500});
  w.step();
  EXPECT_LT(w.editCam().transform().position().x, start.x);
  EXPECT_TRUE(w.data().heights() == h0);
  // The wheel zooms in.
  const float y = w.editCam().transform().position().y;
  w.input().scroll({0, 2});
  w.step();
  EXPECT_LT(w.editCam().transform().position().y, y);
  // Keys pick the brush and its size; Ctrl+Z and Ctrl+Y undo and redo.
  w.input().tapKey(eng::Key::Alpha4);
  w.step(2);
  EXPECT_EQ(w.screen()._BrushMode, 3);
  w.input().tapKey(eng::Key::Alpha1);
  w.step(2);
  EXPECT_EQ(w.screen()._BrushMode, 0);
  w.screen().SetBrushSize(8);
  w.input().tapKey(eng::Key::RightBracket);
  w.step(2);
  EXPECT_FLOAT_EQ(w.screen()._BrushSize, 10);
  w.input().tapKey(eng::Key::LeftBracket);
  w.step(2);
  EXPECT_FLOAT_EQ(w.screen()._BrushSize, 8);
  w.mouseStroke(w.terrain().position() + Vec3(20, 5, 20), 4);
  const eng::HeightGrid h1 = w.data().heights();
  ASSERT_FALSE(h1 == h0);
  w.input().keyDown(eng::Key::LeftControl);
  w.input().tapKey(eng::Key::Z);
  w.step(2);
  EXPECT_TRUE(w.data().heights() == h0);
  w.input().tapKey(eng::Key::Y);
  w.step(2);
  w.input().keyUp(eng::Key::LeftControl);
  w.step();
  EXPECT_TRUE(w.data().heights() == h1);
}

TEST(TerrainEditing, AStrokeStartedOnAWidgetOrOffTheTerrainPaintsNothing) {
  EditingWorld w;
  eng::Object* canvas = w.object("Canvas");
  canvas->addComponent<eng::UiRect>();
  canvas->addComponent<eng::UiCanvas>();
  eng::Object* panel = w.object("Brush Panel", {0, 0, 0}, canvas);
  panel->addComponent<eng::UiRect>()->place({0, 0}, {0.5f, 1}, {0, 0}, {0, 0});  // the left half
  panel->addComponent<eng::UiImage>();
  w.open();
  const eng::HeightGrid h0 = w.data().heights();
  // Pressed on the panel and dragged onto the ground: nothing, for touch and mouse alike.
  for (const bool touch : {true, false}) {
    const Vec2 on{300, 540}, off = w.pixel({40, 5, 32});
    if (touch) w.input().touchBegin(0, on); else w.input().mouseDown(0, on);
    w.step();
    for (int i = 0; i < 5; ++i) {
      if (touch) w.input().touchMove(0, off); else w.input().mouseMove(off);
      w.step();
    }
    if (touch) w.input().touchEnd(0, off); else w.input().mouseUp(0, off);
    w.step();
    EXPECT_TRUE(w.data().heights() == h0) << touch;
  }
  // A stroke beside the terrain: no ground under the brush, nothing written, no undo step.
  w.editCam().transform().setPosition({120, 45, 32});
  w.mouseStroke({120, 5, 32}, 5);
  EXPECT_TRUE(w.data().heights() == h0);
  EXPECT_FALSE(w.screen().history().CanUndo());
}

TEST(TerrainEditing, ClosingTheScreenTakesTheSculptedGroundAsTheRoadFreeBase) {
  for (const bool recache : {true, false}) {
    SCOPED_TRACE(recache ? "re-cached on close" : "no re-cache");
    EditingWorld w;
    for (int i = 0; i < 2; ++i) w.point("1_" + std::to_string(i) + "_0", {10.0f + 44 * i, 5, 32});
    w.roads().RebuildTerrainFromBaseCache();  // the base is taken here: flat ground
    const auto rect = w.roads().lastAppliedHeightRect;
    ASSERT_TRUE(rect.valid);
    const int z = rect.maxZ;  // the road's window, past its blend

    w.open();
    w.screen().SetBrushSize(4);
    w.mouseStroke({32, 5, static_cast<float>(z) + 1}, 10);
    const float sculpted = w.h(32, z);
    ASSERT_GT(sculpted, kBase);
    if (!recache) w.screen().getComponent<TerrainEditingDisabler>()->_RecreateCacheOnDeactivate = false;
    w.screen().CloseTerrainEditing();
    EXPECT_FALSE(SavedValues::_IsProEditing);
    EXPECT_TRUE(w.strategy().activeSelf());
    EXPECT_FALSE(w.editCam().activeSelf());

    w.roads().RebuildTerrainFromBaseCache();
    EXPECT_EQ(w.h(32, z), recache ? sculpted : kBase);
    EXPECT_GT(w.h(32, z + 2), kBase);  // outside the road's window the sculpt stays either way
  }
}

TEST(TerrainEditing, EditsTravelWithTheSaveAndALoadForgetsTheHistory) {
  testing_terrain::TerrainWorld w({.sandbox = true});
  w.step(2);
  // Rays meet only colliders the physics world saw made: the terrain is imported once it exists.
  eng::PhysicsWorld::of(w.runtime());
  ASSERT_TRUE(w.setter().Import(*w.setter().Export()));
  w.step();
  eng::Object* screenObject = w.runtime().createObject("Terrain Editing Screen");
  auto* screen = screenObject->addComponent<TerrainEditingScreen>();
  w.step();
  eng::Terrain* live = w.setter()._Terrain.get();
  const Vec3 above = live->position() + Vec3(40, 100, 30);
  screen->SetBrushSize(10);
  screen->SetBrushStrength(1);
  screen->BeginStroke();
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(screen->StrokeAlong({above, {0, -1, 0}}, 0.02f));
  screen->EndStroke();
  const eng::HeightGrid edited = live->terrainData().heights();
  ASSERT_TRUE(screen->history().CanUndo());

  std::string error;
  ASSERT_TRUE(w.saving().OnSave("Sculpted", &error)) << error;
  screen->UndoTerrainEdit();
  ASSERT_FALSE(live->terrainData().heights() == edited);
  ASSERT_TRUE(w.saving().OnLoad("Sculpted", &error)) << error;
  EXPECT_TRUE(w.setter()._Terrain->terrainData().heights() == edited);
  EXPECT_FALSE(screen->history().CanUndo());
  EXPECT_FALSE(screen->history().CanRedo());
  std::filesystem::remove(testing_terrain::TerrainWorld::terrainFile("Sculpted"));
}

}  // namespace
}  // namespace game
