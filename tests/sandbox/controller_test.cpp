// The sandbox map scene as shipped, driven by scripted fingers: palette presses, the ghost over ground and
// water, its drop or cancel over the palette bar, copies and carries, the unit tabs and the palette buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "control/camera_controls.hpp"
#include "core/game_controller.hpp"
#include "core/game_types.hpp"
#include "core/saved_values.hpp"
#include "engine/app/app.hpp"
#include "engine/base/log.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "sandbox/item.hpp"
#include "sandbox/purchasable_sandbox_item_button.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "sandbox/sandbox_history.hpp"
#include "sandbox/sandbox_history_record.hpp"
#include "sandbox/sandbox_item.hpp"
#include "community/map_api_client.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/terrain/terrain_file.hpp"
#include "terrain/legit_terrain.hpp"
#include "terrain/terrain_saving.hpp"
#include "terrain/terrain_setter.hpp"
#include "tests/support/shared_data_folder.hpp"
#include "units/soldier_ww1.hpp"

namespace game {
namespace {

using GlobalEnums::EditMode;
using GlobalEnums::Faction;

// Catalogue places in the shipped scene.
constexpr int kCrate = 0, kRaft = 1, kSandbags = 2, kAlliedRifleman = 3, kGermanRifleman = 4;
// World points of the shipped map: flat ground at 5 m, the lake's bottom at -3 m under water at 0 m.
const eng::Vec3 kGround{0, 5, 0};
const eng::Vec3 kGround2{-12, 5, 8};
const eng::Vec3 kLake{50, -3, 25};
constexpr float kBelowBar = 400;  // screen heights in pixels; the palette bar across the top ends at 900
constexpr float kOverBar = 1000;

class SandboxScene : public ::testing::Test {
 protected:
  void SetUp() override {
    SavedValues::restoreStartValues();
    registerGameTypes();
    savedNextId_ = SandboxHistory::_nextId;
    SandboxHistory::_nextId = 0;
    app_ = std::make_unique<eng::App>(testing::sandboxSceneConfig());
    ASSERT_TRUE(app_->start());
    fingers_ = &eng::Input::current()->scripted();
    step(2);
    ASSERT_NE(sandbox()._RtsCamera.get(), nullptr);
  }
  void TearDown() override {
    app_.reset();
    SandboxHistory::_nextId = savedNextId_;
    SavedValues::restoreStartValues();
  }

  void step(int frames = 1) { app_->run(frames); }
  eng::Object* find(const std::string& name) const {
    for (eng::Object* o : app_->runtime().objects())
      if (o && o->name() == name) return o;
    return nullptr;
  }
  SandboxController& sandbox() const { return *GameController::_I->SandboxController(); }
  SandboxHistory& history() const { return *sandbox()._SandboxHistory; }
  const eng::Asset<SandboxItem>& entry(int kind) const { return sandbox()._ListOfSandboxItem[kind]; }
  bool cameraControl() const { return GameController::_I->CameraControls()->_Control; }
  eng::Object* ghost() const { return sandbox()._MovingObject.get(); }

  eng::Vec2 screenOf(const eng::Vec3& world) const {
    const eng::Vec3 s = sandbox()._RtsCamera.get()->worldToScreenPoint(world);
    return {s.x, s.y};
  }
  // Where the placement ray through the screen point of `world` meets the ground.
  eng::Vec3 groundUnder(const eng::Vec3& world) const {
    const eng::Ray ray = sandbox()._RtsCamera.get()->screenPointToRay(screenOf(world));
    return eng::physics().raycast(ray.origin, ray.direction, 600, sandbox()._PlacementLayerMask)->point;
  }
  void palette(int kind) { sandbox().PressCreateSandboxItem(entry(kind)); }
  void copyPress(int kind, const eng::Vec3& at, Faction side = Faction::Neutral, const std::string& text = "") {
    sandbox().PressCreateSandboxItem(entry(kind), at, eng::Quat(1, 0, 0, 0), {1, 1, 1}, {0.8f, 0.8f, 0.8f}, side,
                                     text);
  }
  // One finger: down, moved over each world point in turn, lifted at screen height `liftY`.
  void drag(const std::vector<eng::Vec3>& over, float liftY = kBelowBar) {
    const eng::Vec2 start{960, 100};
    fingers_->touchBegin(3, start);
    step();
    eng::Vec2 last = start;
    for (const eng::Vec3& p : over) {
      last = screenOf(p);
      fingers_->touchMove(3, last);
      step();
    }
    fingers_->touchEnd(3, {last.x, liftY});
    step();
  }
  // Placed objects of the kind (items and units), not on their way out.
  std::vector<eng::Object*> placed(int kind) const {
    std::vector<eng::Object*> out;
    for (Item* i : app_->runtime().findObjectsOfType<Item>())
      if (!i->isDestroying() && i->_ThisItem.get() == entry(kind).get()) out.push_back(&i->object());
    for (SoldierWW1* u : app_->runtime().findObjectsOfType<SoldierWW1>())
      if (!u->isDestroying() && u->_ThisItem.get() == entry(kind).get()) out.push_back(&u->object());
    return out;
  }
  int idOf(const eng::Object& o) const {
    if (const Item* i = o.getComponent<Item>()) return i->_Id;
    return o.getComponent<SoldierWW1>()->_Id;
  }

  std::unique_ptr<eng::App> app_;
  eng::ScriptedInput* fingers_ = nullptr;
  int savedNextId_ = 0;
};

void expectNear(const eng::Vec3& a, const eng::Vec3& b, float tolerance = 0.05f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(SandboxScene, PaletteDragBelowTheBarPlacesTheEntryWithOneCreationStep) {
  const int placedBefore = SavedValues::_SandboxObjectsPlaced;
  eng::LogCapture log;
  palette(kCrate);
  ASSERT_NE(ghost(), nullptr);
  EXPECT_TRUE(sandbox()._MovingAnyObject);
  EXPECT_FALSE(cameraControl());
  drag({kGround2, kGround});

  const std::vector<eng::Object*> crates = placed(kCrate);
  ASSERT_EQ(crates.size(), 1u);
  expectNear(crates[0]->transform().position(), kGround);
  // The map's own two objects hold ids 0 and 1.
  EXPECT_EQ(idOf(*crates[0]), 2);
  EXPECT_EQ(SandboxHistory::_nextId, 3);
  ASSERT_EQ(history()._SandboxHistoryRecords.size(), 1u);
  const SandboxHistoryRecord& r = *history()._SandboxHistoryRecords[0];
  EXPECT_EQ(r._Id, 2);
  EXPECT_TRUE(r._NewInstation);
  EXPECT_EQ(r._IndexOfSandboxItemInSandboxItems, kCrate);
  EXPECT_EQ(SavedValues::_SandboxObjectsPlaced, placedBefore + 1);
  EXPECT_EQ(ghost(), nullptr);
  EXPECT_FALSE(sandbox()._MovingAnyObject);
  EXPECT_TRUE(cameraControl());
  EXPECT_EQ(sandbox()._activeFingerId, -1);
  EXPECT_TRUE(sandbox().isScheduled("UpdateUndoRedoButtons"));
  EXPECT_TRUE(log.contains(eng::LogLevel::Info, "ReleaseSandboxItem se zavolal"));
  step(8);
  EXPECT_TRUE(find("Undo Button")->activeSelf());
}

TEST_F(SandboxScene, LiftingOverTheBarPlacesNothingAndACarriedObjectStaysRemoved) {
  palette(kCrate);
  drag({kGround}, kOverBar);
  EXPECT_TRUE(placed(kCrate).empty());
  EXPECT_TRUE(history()._SandboxHistoryRecords.empty());
  EXPECT_EQ(SavedValues::_SandboxObjectsPlaced, 0);
  EXPECT_EQ(ghost(), nullptr);
  EXPECT_FALSE(sandbox()._MovingAnyObject);
  EXPECT_TRUE(cameraControl());

  // The move tool picks up a placed crate: it is gone, its removal recorded, and its ghost dropped on the bar.
  palette(kCrate);
  drag({kGround});
  eng::Object* crate = placed(kCrate).at(0);
  sandbox()._ActualEditMode = EditMode::Move;
  history()._ActualId = idOf(*crate);
  eng::destroy(crate);
  copyPress(kCrate, kGround);
  drag({kGround2}, kOverBar);
  EXPECT_TRUE(placed(kCrate).empty());
  EXPECT_EQ(history()._SandboxHistoryRecords.size(), 1u);
  EXPECT_EQ(SavedValues::_SandboxObjectsPlaced, 1);
}

TEST_F(SandboxScene, UnitGhostsFaceTheirSideAndPanelsFollowTheSandboxArmy) {
  struct Case {
    bool enemyTab;
    bool remembered;
    float heading;
  };
  for (const Case c : {Case{false, false, 90}, Case{true, false, 270}, Case{false, true, 90}, Case{true, true, 270}}) {
    SavedValues::_LastSetSoldierSandboxRotation = {0, 33, 0};
    const_cast<SandboxItem&>(*entry(kAlliedRifleman))._UseLastRememberedRotation = c.remembered;
    if (c.enemyTab)
      sandbox().OpenEnemyFaction();
    else
      sandbox().OpenAllyFaction();
    palette(kAlliedRifleman);
    ASSERT_NE(ghost(), nullptr);
    EXPECT_NEAR(ghost()->transform().eulerAngles().y, c.heading, 0.01f) << c.enemyTab << c.remembered;
    sandbox().ReleaseSandboxItem(kOverBar);
  }

  // A palette unit takes the side of the tab; a copied one keeps its own whatever tab is open.
  sandbox().OpenEnemyFaction();
  palette(kGermanRifleman);
  drag({kGround});
  EXPECT_EQ(placed(kGermanRifleman).at(0)->getComponent<SoldierWW1>()->_Faction, Faction::Enemy);
  sandbox()._ActualEditMode = EditMode::Copy;
  copyPress(kAlliedRifleman, kGround2, Faction::Ally);
  drag({});
  EXPECT_EQ(placed(kAlliedRifleman).at(0)->getComponent<SoldierWW1>()->_Faction, Faction::Ally);
  EXPECT_EQ(history()._SandboxHistoryRecords.back()->_Faction, Faction::Ally);

  struct Panels {
    int factionSandbox;
    bool enemyTab;
    const char* shown;
  };
  for (const Panels p : {Panels{0, false, "Unit Palette 1"}, Panels{0, true, "Unit Palette 2"},
                         Panels{1, false, "Unit Palette 2"}, Panels{1, true, "Unit Palette 1"}}) {
    SavedValues::_FactionSandbox = p.factionSandbox;
    if (p.enemyTab)
      sandbox().OpenEnemyFaction();
    else
      sandbox().OpenAllyFaction();
    for (const char* panel : {"Props Panel", "Unit Palette 1", "Unit Palette 2"})
      EXPECT_EQ(find(panel)->activeSelf(), std::string(panel) == p.shown) << p.factionSandbox << p.enemyTab << panel;
  }
}

TEST_F(SandboxScene, WaterRulesDecideBetweenSurfaceBottomAndStayingPut) {
  enum class Goes { Ground, Surface, Bottom, Stays };
  struct Case {
    const char* name;
    int kind;
    eng::Vec3 target;
    float waterLevel;  // the water object's height; 6 m puts the flat ground under the water level
    Goes goes;
  };
  const std::vector<Case> cases = {
      {"floating, ground above the water", kRaft, kGround, 0, Goes::Ground},
      {"non-water, ground above the water", kSandbags, kGround, 0, Goes::Ground},
      {"ordinary, ground above the water", kCrate, kGround, 0, Goes::Ground},
      {"floating over the lake", kRaft, kLake, 0, Goes::Surface},
      {"non-water over the lake", kSandbags, kLake, 0, Goes::Stays},
      {"ordinary over the lake", kCrate, kLake, 0, Goes::Bottom},
      {"floating, ground below the water level, water missed", kRaft, kGround, 6, Goes::Stays},
      {"non-water, ground below the water level, water missed", kSandbags, kGround, 6, Goes::Ground},
      {"ordinary, ground below the water level, water missed", kCrate, kGround, 6, Goes::Stays},
  };
  eng::Object* water = find("Water");
  for (const Case& c : cases) {
    water->transform().setPosition({50, c.waterLevel, 25});
    palette(c.kind);
    ASSERT_NE(ghost(), nullptr) << c.name;
    const eng::Vec3 before = ghost()->transform().position();
    sandbox().SetPlacementPosition(screenOf(c.target));
    const eng::Vec3 at = ghost()->transform().position();
    switch (c.goes) {
      case Goes::Ground: expectNear(at, groundUnder(c.target)); break;
      case Goes::Surface:
        EXPECT_NEAR(at.y, 0, 0.01f) << c.name;
        EXPECT_NEAR(ghost()->transform().up().y, 1, 1e-4f) << c.name;  // rides the surface untilted
        break;
      case Goes::Bottom: expectNear(at, kLake, 0.3f); break;
      case Goes::Stays: expectNear(at, before, 1e-5f); break;
    }
    sandbox().ReleaseSandboxItem(kOverBar);
    sandbox()._LastScreenPosition = {0, 0};
  }

  // On a steep slope the lean stays within its clamp, however long the ghost is held there.
  palette(kCrate);
  eng::RaycastHit slope;
  slope.point = kGround;
  slope.normal = glm::normalize(eng::Vec3(0.8f, 0.3f, -0.6f));
  slope.node = water;
  for (int i = 0; i < 200; ++i) {
    sandbox().HitFinalPosition(slope);
    const eng::Vec3 up = ghost()->transform().up();
    ASSERT_LE(std::fabs(up.x), 0.21f) << i;
    ASSERT_LE(std::fabs(up.z), 0.21f) << i;
    ASSERT_GT(up.y, 0.94f) << i;
  }
  EXPECT_GT(ghost()->transform().up().x, 0.15f);  // it does lean
}

TEST_F(SandboxScene, CopiesKeepTheirDistanceFromTheFingerAndAStillFingerCastsNothing) {
  const eng::Vec3 source = kGround + eng::Vec3(0, 1.2f, 0);  // on top of another crate
  sandbox()._ActualEditMode = EditMode::Copy;
  copyPress(kCrate, source, Faction::Neutral, "sign text");
  fingers_->touchBegin(1, {960, 100});
  step();
  fingers_->touchMove(1, screenOf(kGround2));
  step();
  expectNear(ghost()->transform().position(), source);  // the first move takes the offset
  const eng::Vec3 far{10, 5, 14};
  fingers_->touchMove(1, screenOf(far));
  step();
  expectNear(ghost()->transform().position() - groundUnder(far), source - groundUnder(kGround2));

  ghost()->transform().setPosition({99, 99, 99});
  step(3);  // the finger is held still
  expectNear(ghost()->transform().position(), {99, 99, 99}, 1e-5f);
  fingers_->touchEnd(1, {0, kOverBar});
  step();

  // A copy never moved lands on its source, with the text and start scale handed over.
  copyPress(kCrate, source, Faction::Neutral, "sign text");
  drag({});
  const std::vector<eng::Object*> crates = placed(kCrate);
  ASSERT_EQ(crates.size(), 1u);
  expectNear(crates[0]->transform().position(), source, 1e-4f);
  const Item& item = *crates[0]->getComponent<Item>();
  EXPECT_EQ(item._CheckpointText, "sign text");
  EXPECT_EQ(history()._SandboxHistoryRecords.back()->_CheckpointText, "sign text");
  EXPECT_TRUE(item._Duplication);
  expectNear(item._StartScale, {0.8f, 0.8f, 0.8f}, 1e-6f);
  EXPECT_EQ(sandbox()._ActualStartScale, eng::Vec3(0, 0, 0));
  EXPECT_EQ(sandbox()._CachedCheckpointText, "");
}

TEST_F(SandboxScene, CopiesTakeNewIdsCarriesKeepTheirsAndTheToolIsReadWhenTheGhostStarts) {
  SandboxHistory::_nextId = 5;
  sandbox()._ActualEditMode = EditMode::Copy;
  copyPress(kCrate, kGround);
  drag({});
  copyPress(kCrate, kGround2);
  drag({});
  std::vector<int> ids;
  for (const auto& r : history()._SandboxHistoryRecords) ids.push_back(r->_Id);
  EXPECT_EQ(ids, (std::vector<int>{5, 6}));

  sandbox()._ActualEditMode = EditMode::Move;
  history()._ActualId = 2;
  copyPress(kCrate, kGround);
  drag({kGround2});
  EXPECT_EQ(history()._SandboxHistoryRecords.back()->_Id, 2);
  EXPECT_EQ(SandboxHistory::_nextId, 7);

  // A palette ghost, and the tool switched to Move by another finger during the drag: still a new object.
  sandbox()._ActualEditMode = EditMode::None;
  palette(kCrate);
  fingers_->touchBegin(1, {960, 100});
  step();
  fingers_->touchMove(1, screenOf(kGround));
  step();
  sandbox()._ActualEditMode = EditMode::Move;
  fingers_->touchEnd(1, {0, kBelowBar});
  step();
  EXPECT_EQ(history()._SandboxHistoryRecords.back()->_Id, 7);
  EXPECT_EQ(SandboxHistory::_nextId, 8);
}

TEST_F(SandboxScene, PaletteButtonsAndPressesDuringAGhost) {
  // The shipped buttons show their entries' names and press on the pointer going down.
  eng::Object* crateButton = find("Crate Button");
  auto* button = crateButton->getComponent<PurchasableSandboxItemButton>();
  EXPECT_EQ(button->_nameText->text, "Crate");
  button->onPointerDown({});
  ASSERT_NE(ghost(), nullptr);
  EXPECT_EQ(sandbox()._ActualSandboxItem.get(), entry(kCrate).get());

  // A press during a ghost only copies the new entry's lift.
  eng::Object* firstGhost = ghost();
  const_cast<SandboxItem&>(*entry(kRaft))._PlacingYoffset = 2;
  palette(kRaft);
  copyPress(kRaft, kGround2);
  EXPECT_EQ(ghost(), firstGhost);
  EXPECT_EQ(sandbox()._ActualSandboxItem.get(), entry(kCrate).get());
  EXPECT_EQ(sandbox()._PlacingYoffset, 2);
  EXPECT_TRUE(sandbox()._UsePlacingOffset);
  sandbox().ReleaseSandboxItem(kOverBar);

  // An entry without a ghost template starts nothing and leaves the camera to the player.
  SandboxItem noGhost;
  sandbox().PressCreateSandboxItem(eng::Asset<SandboxItem>(&noGhost));
  sandbox().PressCreateSandboxItem(eng::Asset<SandboxItem>(&noGhost), kGround, eng::Quat(1, 0, 0, 0), {1, 1, 1},
                                   {1, 1, 1}, Faction::Neutral, "");
  EXPECT_EQ(ghost(), nullptr);
  EXPECT_FALSE(sandbox()._MovingAnyObject);
  EXPECT_TRUE(cameraControl());

  // An entry outside the catalogue hides its button.
  SandboxItem stray;
  stray._NameOfItem = "Stray";
  eng::Object* strayButton = app_->runtime().createObject("Stray Button");
  auto* b = strayButton->addComponent<PurchasableSandboxItemButton>();
  b->_sandboxItem = eng::Asset<SandboxItem>(&stray);
  b->Setup();
  EXPECT_FALSE(strayButton->activeSelf());
}

TEST_F(SandboxScene, TheLeftMouseButtonIsTheFirstFingerWhileNoFingerIsDown) {
  palette(kCrate);
  fingers_->mouseDown(0, {960, 100});
  step();
  fingers_->mouseMove(screenOf(kGround));
  step();
  fingers_->mouseUp(0, {960, kBelowBar});
  step();
  ASSERT_EQ(placed(kCrate).size(), 1u);
  expectNear(placed(kCrate)[0]->transform().position(), kGround);
}

// The shipped map's terrain store: at the start the setter replaces the map's terrain by a copy imported from
// the auto-save's terrain file, so the copy must come out as the map itself, and the controller saves through
// that setter.
TEST_F(SandboxScene, TheStartCopyOfTheMapTerrainIsTheMapItself) {
  using Vellacraft::TerrainSetter;
  EXPECT_FALSE(SavedValues::_CreateCloneOnBeginning);
  EXPECT_TRUE(std::filesystem::exists(testing::sharedDataFolder() / "AutoSaveTERRAIN.txt"));
  EXPECT_EQ(find("Sandbox Terrain"), nullptr);
  ASSERT_NE(sandbox()._TerrainSaving.get(), nullptr);
  TerrainSetter* setter = sandbox()._TerrainSaving->_Terrain.get();
  ASSERT_NE(setter, nullptr);
  EXPECT_EQ(TerrainSetter::_I.get(), setter);
  EXPECT_NE(MapApiClient::Instance.get(), nullptr);

  eng::Terrain* copy = setter->_Terrain.get();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->object().transform().parent(), &setter->object().transform());
  EXPECT_NE(copy->object().getComponent<LegitTerrain>(), nullptr);
  eng::TerrainData map;
  ASSERT_EQ(eng::loadTerrainFile(eng::terrainFilePath(WW_SOURCE_DIR "/content", "sandbox_map"), map), "");
  EXPECT_EQ(copy->terrainData().heights(), map.heights());
  EXPECT_EQ(copy->terrainData().size(), map.size());
  expectNear(copy->object().transform().position(), {-200, -5, -200});
  // The map's points keep their ground: flat land at 5 m, the lake's bottom at -3 m.
  for (const eng::Vec3& p : {kGround, kGround2, kLake}) {
    EXPECT_NEAR(copy->groundHeight(p), p.y, 0.05f) << p.x << " " << p.z;
  }
}

// A return from a sandbox battle hands the camera its x and z once; a zero in either means none was given.
TEST(SandboxSceneStart, CameraHandOver) {
  struct Case {
    float x, z;
    bool moves;
  };
  registerGameTypes();
  for (const Case c : {Case{30, -20, true}, Case{30, 0, false}, Case{0, -20, false}}) {
    SavedValues::restoreStartValues();
    SavedValues::_CameraPositionX = c.x;
    SavedValues::_CameraPositionZ = c.z;
    eng::App app(testing::sandboxSceneConfig());
    ASSERT_TRUE(app.start());
    app.run(2);
    const SandboxController& sandbox = *GameController::_I->SandboxController();
    const eng::Vec3 at = sandbox._RtsCamera->transform().position();
    EXPECT_EQ(at.x == c.x && at.z == c.z, c.moves) << c.x << " " << c.z;
    EXPECT_EQ(SavedValues::_CameraPositionX, c.moves ? 0 : c.x);
    EXPECT_NEAR(at.y, 45, 1e-4f);
    EXPECT_FALSE(sandbox._BattleStarted);
    EXPECT_TRUE(sandbox.isScheduled("LateStart"));
  }
  SavedValues::restoreStartValues();
}

TEST(SandboxButton, WithoutAControllerLogsAndDoesNothing) {
  registerGameTypes();
  eng::App app;
  app.start();
  SandboxItem crate;
  eng::Object* o = app.runtime().createObject("Crate Button");
  eng::LogCapture log;
  auto* button = o->addComponent<PurchasableSandboxItemButton>();
  EXPECT_TRUE(log.contains(eng::LogLevel::Error, "SandboxController nebyl nalezen ve scéně!"));
  button->_sandboxItem = eng::Asset<SandboxItem>(&crate);
  button->onPointerDown({});
  app.run(1);
  EXPECT_TRUE(o->activeSelf());
}

// The shipped picker sees placed props: a held crate shows its editing aid, a tap with the delete tool on
// removes it, and a rifleman goes the same way through the unit picker.
TEST_F(SandboxScene, ThePickersReachPlacedPropsAndUnitsForTheEditTools) {
  palette(kCrate);
  drag({kGround});
  palette(kAlliedRifleman);
  drag({kGround2});
  ASSERT_EQ(placed(kCrate).size(), 1u);
  ASSERT_EQ(placed(kAlliedRifleman).size(), 1u);
  eng::Object* crate = placed(kCrate)[0];
  const eng::Vec2 onCrate = screenOf(crate->transform().position() + eng::Vec3(0, 0.6f, 0));
  eng::Object* aid = crate->getComponent<Item>()->_EditingObjectPrefab.get();
  ASSERT_NE(aid, nullptr);
  EXPECT_FALSE(aid->activeSelf());

  sandbox()._ActualEditMode = EditMode::UpDown;
  fingers_->touchBegin(4, onCrate);
  step();
  EXPECT_TRUE(aid->activeSelf());
  EXPECT_FALSE(cameraControl());
  fingers_->touchEnd(4, onCrate);
  step(2);
  EXPECT_FALSE(aid->activeSelf());
  EXPECT_TRUE(cameraControl());

  sandbox()._ActualEditMode = EditMode::None;
  sandbox()._ActivBuild = false;
  for (eng::Object* o : {crate, placed(kAlliedRifleman)[0]}) {
    const eng::Vec2 at = screenOf(o->transform().position() + eng::Vec3(0, 0.6f, 0));
    fingers_->touchBegin(4, at);
    step();
    fingers_->touchEnd(4, at);
    step(2);
  }
  EXPECT_TRUE(placed(kCrate).empty());
  EXPECT_TRUE(placed(kAlliedRifleman).empty());
  EXPECT_EQ(history()._SandboxHistoryRecords.size(), 4u);
}

}  // namespace
}  // namespace game
