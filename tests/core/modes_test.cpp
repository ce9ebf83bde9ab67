// The battle start and the mode switches of the mode manager.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "battlefield/artillery_unit.hpp"
#include "battlefield/cover_position.hpp"
#include "battlefield/way.hpp"
#include "control/fps_controller.hpp"
#include "core/ranks.hpp"
#include "core/build_slot.hpp"
#include "core/building_controller.hpp"
#include "control/fps_canvas_update_buttons.hpp"
#include "core/scenes_controller.hpp"
#include "control/fps_controller_artillery.hpp"
#include "control/fps_controller_soldier_static_machinegun.hpp"
#include "control/fps_controller_tank.hpp"
#include "core/mode_manager.hpp"
#include "units/plane_path_trigger.hpp"
#include "sandbox/player_cover_points_manager.hpp"
#include "engine/io/files.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "core/saved_values.hpp"
#include "core/strategy_marker.hpp"
#include "engine/base/log.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/input/input.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh_holder.hpp"
#include "sandbox/item.hpp"
#include "control/sandbox_fps_unit_trigger.hpp"
#include "sandbox/sandbox_text_trigger.hpp"
#include "sides_fixture.hpp"
#include "terrain/roads/road_system.hpp"
#include "terrain/roads/road_waypoint.hpp"
#include "terrain/roads/road_waypoint_visibility_manager.hpp"
#include "units/soldier_ww1_artillery_crew.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/soldier_ww1_private.hpp"
#include "units/soldier_ww1_soldier.hpp"
#include "units/soldier_ww1_tank.hpp"

namespace game {
// Declared outside the unnamed namespace on purpose: inside it the name would get internal linkage
// and no longer refer to the function defined elsewhere in game. The field gun test calls it
// before it copies a gun template.
void registerBattlefieldTypes();

namespace {

using namespace testing_sides;
using GlobalEnums::Command;
using GlobalEnums::Faction;
using GlobalEnums::GameMode;

// Used twice, as the ground's layer number and as a bit in the cover point's terrain mask (1u << 8
// = 256). The two must agree for the cover point to come down on the ground when the battle
// starts.
constexpr int kGroundLayer = 8;

// The infantry counts leave out the field gun that each side gets in addition, so ownInfantry = 22
// makes 23 own units and ownInfantry = 0 still leaves one.
struct ModesOptions {
  bool sandbox = false;
  bool withTutorial = true;
  int ownInfantry = 2;
  int enemyInfantry = 1;
  bool enemyCoverPoint = false;
};

// A battle scene ready to start: the overlays on the mode manager, a start sound, two strategy markers, two
// build slots, a player cover point with its marker above a ground, a hidden plane trigger, a road point
// manager, an own and an enemy field gun, and infantry on both sides. A sandbox scene also has the editor's
// controller with a briefing text, a text trigger, a first-person unit trigger, roads and the cover tool.
class ModesWorld : public SidesWorld {
 public:
  explicit ModesWorld(ModesOptions o = {}) : SidesWorld(options(o)) {
    // The cast is sound because the system just passed in is an eng::Input. The runtime takes
    // ownership of it, and the world keeps a plain pointer to its scripted source so that tests
    // can press keys.
    auto& input = static_cast<eng::Input&>(runtime().addSystem(std::make_unique<eng::Input>(), eng::kInputOrder));
    input_ = &input.scripted();
  }
  void tapEscape() { input_->tapKey(eng::Key::Escape); }

  ModeManager* modes() const { return component<ModeManager>("ModeManager"); }
  // The rifleman's and the tank's types (base health 100) with their AI and first-person templates.
  Ranks& riflemanType() { return *riflemanType_; }
  Ranks& tankType() { return *tankType_; }
  template <class T>
  std::vector<T*> live() {
    return runtime().findObjectsOfType<T>();
  }
  int copiesOf(const std::string& name) { return static_cast<int>(copies(name).size()); }
  // A copy carries its template's name, so copies are found by name and the scene's own object of
  // that name is left out. Empty entries in the runtime's list are skipped.
  std::vector<eng::Object*> copies(const std::string& name) {
    std::vector<eng::Object*> out;
    for (eng::Object* obj : runtime().objects())
      if (obj && obj->name() == name && obj != object(name)) out.push_back(obj);
    return out;
  }
  // The wreck a dead tank leaves: the copy of the tank template, which lost its tank component at death.
  eng::Object* tankWreck() {
    // Exactly one tank copy must exist. A second copy, or one that still has its tank component,
    // gives null, so a test has to destroy an earlier living tank before it looks for a wreck.
    const std::vector<eng::Object*> tanks = copies("Tank");
    if (tanks.size() != 1 || tanks.front()->getComponent<SoldierWW1_Tank>()) return nullptr;
    return tanks.front();
  }

 private:
  eng::ScriptedInput* input_ = nullptr;
  // The two types belong to the world, and the templates, the manager calls and the tests all
  // refer to these same objects. A test can therefore compare a unit with the values of its type.
  std::unique_ptr<Ranks> riflemanType_ = std::make_unique<Ranks>();
  std::unique_ptr<Ranks> tankType_ = std::make_unique<Ranks>();

  SidesOptions options(const ModesOptions& o) {
    SidesOptions s;
    s.withTutorial = o.withTutorial;
    // Units are numbered from 0 on each side, and the tests fetch them by these names, such as
    // "Own 0" and "Foe 0".
    for (int i = 0; i < o.ownInfantry; ++i)
      s.units.push_back(testing_sides::unit<SoldierWW1_Soldier>("Own " + std::to_string(i)));
    for (int i = 0; i < o.enemyInfantry; ++i)
      s.units.push_back(testing_sides::unit<SoldierWW1_Soldier>("Foe " + std::to_string(i), Faction::Enemy));
    // The guns are added whatever the options say. An own side without units therefore needs
    // ownInfantry = 0 and this gun destroyed as well.
    s.units.push_back(testing_sides::unit<ArtilleryUnit>("Own gun"));
    s.units.push_back(testing_sides::unit<ArtilleryUnit>("Foe gun", Faction::Enemy));
    // The options are captured by copy because the hook is stored in the result and runs after
    // this function has returned, when the parameter may be gone.
    s.extra = [o, this](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      // Creates an object and records it under its name, which is how object() and shown() can
      // find it later. Names must be unique within the scene, since a repeated name would replace
      // the earlier entry in the map.
      auto make = [&](const std::string& name, bool active = true, eng::Object* parent = nullptr) {
        eng::Object* obj = batch.createObject(name, parent);
        obj->setActive(active);
        objects[name] = obj;
        return obj;
      };
      // The hook relies on the fixture having made the GameController, ModeManager, canvas and
      // AudioManager objects already: they are looked up here without a null check.
      GameController* hub = objects["GameController"]->getComponent<GameController>();
      ModeManager* modes = objects["ModeManager"]->getComponent<ModeManager>();
      modes->_Sandbox = o.sandbox;
      modes->_BuildingCanvas = objects["BuildCanvas"];
      modes->_RtsCanvas = objects["RTSCanvas"];
      modes->_FpsCanvas = objects["FPSCanvas"];
      // An inactive template for the start sound. Starting a battle makes a copy of it, so the
      // tests count copies and not the state of this object.
      objects["AudioManager"]->getComponent<AudioManager>()->_StartBattle = make("StartSound", false);
      make("Marker A")->addComponent<StrategyMarker>();
      make("Marker B")->addComponent<StrategyMarker>();

      auto* building = make("BuildingController")->addComponent<BuildingController>();
      hub->_BuildingController = building;
      building->_BuildSlots.emplace_back(make("Slot A")->addComponent<BuildSlot>());
      building->_BuildSlots.emplace_back(make("Slot B")->addComponent<BuildSlot>());

      eng::Object* ground = make("Ground");
      ground->setLayer(kGroundLayer);
      // The box is 1 high and centred at 1.5, so its top is at 1.5 + 0.5 = 2. The cover point
      // begins at height 10, and the start of the battle must bring it down to 2.
      ground->transform().setPosition({0, 1.5f, 0});
      ground->addComponent<eng::BoxCollider>()->setSize({200, 1, 200});
      eng::Object* pointObject = make("Cover");
      pointObject->transform().setPosition({3, 10, -4});
      auto* point = pointObject->addComponent<CoverPosition>();
      point->_Faction = Faction::Ally;
      // Limits the cover point's ground search to the layer of the box above.
      point->_Terrain = 1u << kGroundLayer;
      // The marker is a child of the cover point but is recorded by name as well, so a test can
      // see it disappear while the point itself stays.
      point->_Visual = make("Cover marker", true, pointObject);
      if (o.enemyCoverPoint) make("Foe cover")->addComponent<CoverPosition>()->_Faction = Faction::Enemy;

      // Templates stay under an inactive holder: they never start and no search finds them.
      eng::Object* holder = make("Templates", false);
      // Each pass links a type, its AI template and its first-person template in both directions.
      // From a body the manager can thus reach the type, and from the type the AI unit that takes
      // the body's place on a hand back or a death.
      for (Ranks* type : {riflemanType_.get(), tankType_.get()}) {
        const bool tank = type == tankType_.get();
        // The full health of a new unit. Tests pass other values, such as 77 or 300, to tell a
        // carried health from this one.
        type->_Health = 100;
        SoldierWW1* ai = nullptr;
        if (tank) {
          auto* tankUnit = make("Tank", true, holder)->addComponent<SoldierWW1_Tank>();
          // The turret is a child of the tank, so it is copied along with it and is still there on
          // the wreck to show the last turret angle.
          tankUnit->_TankTurret = make("Tank turret", true, &tankUnit->object());
          ai = tankUnit;
        } else {
          ai = make("Rifleman", true, holder)->addComponent<SoldierWW1_Private>();
        }
        ai->_Rank = eng::Asset<Ranks>(type);
        type->_TemplateSoldiersRank = ai;
        eng::Object* bodyObject = make(tank ? "Tank body" : "Body", true, holder);
        auto* body = bodyObject->addComponent<SoldierWW1_FPS>();
        body->_Rank = eng::Asset<Ranks>(type);
        body->_IsFpsTank = tank;
        if (!tank) body->_FpsController = bodyObject->addComponent<FpsController>();
        // The tank body gets its own controller type, held in a typed pointer because the turret
        // and the camera origin are set on that type and not on the common controller.
        if (tank) {
          auto* controller = bodyObject->addComponent<FpsController_Tank>();
          body->_FpsController = controller;
          controller->_TankTurret = make("Body turret", true, bodyObject);
          controller->_CameraTransformOrigin = make("Camera origin", true, bodyObject);
          eng::Object* override = make("Override", true, bodyObject);
          // Seven units behind the body. A tank handed back from (10, 1, 5) must stand at (10, 1,
          // -2), and one that dies at (20, 0, 0) must leave its wreck at (20, 0, -7).
          override->transform().setLocalPosition({0, 0, -7});
          body->_RTSRotationInstantiateOverrideTransform = override;
        }
        type->_TemplateForFPS = body;
      }
      // The place where the tests create bodies. Its three coordinates differ, so a swapped or
      // dropped axis shows in the position checks.
      make("Spot")->transform().setPosition({10, 1, 5});

      // Registered directly with the hub while its object is still inactive. The start of a battle
      // has to switch it on.
      hub->RegisterPlanePathTrigger(make("Plane trigger", false)->addComponent<PlanePathTrigger>());
      make("RoadPoints")->addComponent<RoadWaypointVisibilityManager>();
      if (o.sandbox) {
        auto* sandbox = make("SandboxController")->addComponent<SandboxController>();
        hub->_SandboxController = sandbox;
        sandbox->_NameOfSave = "Bridge";
        // Some mode other than None, so that the start's reset to None can be seen.
        sandbox->_ActualEditMode = GlobalEnums::EditMode::Move;
        eng::Object* briefing = make("Briefing", false);
        briefing->addComponent<eng::UiText>();
        sandbox->_BriefingTextObject = briefing;
        auto* coverTool = make("CoverTool")->addComponent<PlayerCoverPointsManager>();
        hub->_PlayerCoverPointsManager = coverTool;
        // Both buttons begin hidden, so finding them shown means that the start turned them on.
        coverTool->_TakeCoverButtonFPS = make("Take cover FPS", false);
        coverTool->_TakeCoverButtonRTS = make("Take cover RTS", false);
        eng::Object* textTrigger = make("TextTrigger");
        auto* trigger = textTrigger->addComponent<SandboxTextTrigger>();
        // The trigger has two parts that change places: the marker is shown while the scene is
        // edited and the collider sleeps, and the battle reverses both.
        trigger->_TriggerColliders = {make("Text trigger collider", true, textTrigger)};
        trigger->_EditorVisual = make("Text trigger marker", true, textTrigger);
        make("FpsTrigger")->addComponent<SandboxFpsUnitTrigger>();
        make("Roads")->addComponent<RoadSystem>();
      }
    };
    return s;
  }
};

// The budget is 100 up to 20 units, then grows by 9 for each further unit up to 1000. For 50 units
// that is 100 + 9 * 30 = 370, and at 120 units 100 + 9 * 100 reaches the upper limit exactly.
TEST(ModeManager, PathBudgetGrowsWithTheUnitsBeyondTwentyBetweenItsLimits) {
  const struct {
    int units, budget;
  } cases[] = {{15, 100}, {20, 100}, {50, 370}, {120, 1000}, {400, 1000}};
  for (const auto& c : cases) EXPECT_EQ(ModeManager::PathBudgetForUnits(c.units), c.budget) << c.units;
}

// The first start runs from the build phase and must do everything once. Before the second start
// the test undoes some visible results by hand, so that a step that runs again can be told from
// one that is skipped.
TEST(ModeManager, StartBattleFromTheBuildPhaseSetsUpTheFightAndASecondCallOnlyRepeatsTheSafeSteps) {
  ModesWorld w({.ownInfantry = 22, .enemyInfantry = 2});  // 23 + 3 units: budget 100 + 9 * 6
  w.begin();
  SavedValues::_IsTutorialEnded = 1;  // after the tutorial started, so that it stays to hear the steps
  ModeManager* modes = w.modes();
  ASSERT_EQ(modes->_GameMode, GameMode::Building);
  ASSERT_EQ(w.hub()->_StrategyMarkers.size(), 2u);
  w.object("Slide")->setActive(true);  // no own planes: rebuilding the plane buttons hides the panel
  for (const auto& unit : w.ally()->_FactionSoldiersWW1) unit->_IsSovietSoldier = true;  // orders go Russian

  // The scene's guns have no crew to spawn: each one's attempt shows as its error line.
  const auto spawnTries = [](const eng::LogCapture& log, const std::string& gun) {
    return log.count("Crew prefab or spawn points not set on " + gun + ". Cannot spawn crew.");
  };
  // The capture begins before the first start and covers both, so its counts are running totals.
  eng::LogCapture log;
  modes->StartBattle();
  // The step lets the destruction of the markers and build slots take effect. The lookups by name
  // below expect them to be gone.
  w.step();
  EXPECT_EQ(modes->_GameMode, GameMode::Strategy);
  EXPECT_TRUE(w.hub()->_BattleStarted);
  EXPECT_TRUE(w.hub()->_StrategyMarkers.empty());
  EXPECT_EQ(w.object("Marker A"), nullptr);
  EXPECT_EQ(w.object("Marker B"), nullptr);
  EXPECT_EQ(w.ally()->_StartCount, 23);
  EXPECT_EQ(w.enemy()->_StartCount, 3);
  EXPECT_EQ(eng::NavMesh::pathBudget(), 154);
  EXPECT_FALSE(w.shown("BuildCanvas"));
  EXPECT_TRUE(w.shown("RTSCanvas"));
  EXPECT_FALSE(w.shown("Slide"));
  EXPECT_EQ(w.object("Slot A"), nullptr);
  EXPECT_EQ(w.object("Slot B"), nullptr);
  EXPECT_EQ(w.tutorial()->reportedSteps(), std::vector<int>{7});
  EXPECT_NEAR(w.object("Cover")->transform().position().y, 2, 1e-3f);
  EXPECT_EQ(w.copiesOf("StartSound"), 1);
  EXPECT_TRUE(w.shown("Plane trigger"));
  EXPECT_EQ(spawnTries(log, "Own gun"), 1);
  EXPECT_EQ(spawnTries(log, "Foe gun"), 1);
  EXPECT_TRUE(w.voice()->_IsSovietUnit);
  EXPECT_EQ(w.component<RoadWaypointVisibilityManager>("RoadPoints")->hideRequests(), 1);

  // A second call: steps 2, 3 and 5 to 9 only.
  w.hub()->_BattleStarted = false;
  // Switched off by hand, so that finding it on again shows that the second start repeats this
  // step.
  w.object("Plane trigger")->setActive(false);
  w.object("Slide")->setActive(true);
  w.voice()->_IsSovietUnit = false;
  modes->StartBattle();
  w.step();
  EXPECT_EQ(modes->_GameMode, GameMode::Strategy);
  EXPECT_TRUE(w.hub()->_BattleStarted);
  EXPECT_TRUE(w.shown("Plane trigger"));
  // The panel stays visible this time because the plane buttons are not rebuilt. In the first
  // start that rebuilding hid it.
  EXPECT_TRUE(w.shown("Slide"));
  EXPECT_EQ(w.tutorial()->reportedSteps(), std::vector<int>{7});
  EXPECT_EQ(w.copiesOf("StartSound"), 1);
  // Still 1 over both starts, so the second one did not ask the gun for a crew again.
  EXPECT_EQ(spawnTries(log, "Own gun"), 1);
  EXPECT_TRUE(w.voice()->_IsSovietUnit);
  EXPECT_EQ(w.component<RoadWaypointVisibilityManager>("RoadPoints")->hideRequests(), 2);
}

// An empty own side blocks the start only while the tutorial is unfinished. Both cases use a fresh
// world and the same empty side, so the flag alone makes the difference.
TEST(ModeManager, BeforeTheTutorialEndsABattleWithoutOwnUnitsDoesNotStart) {
  for (const int tutorialEnded : {0, 1}) {
    SCOPED_TRACE(tutorialEnded);
    ModesWorld w({.ownInfantry = 0});
    w.begin();
    auto* gun = w.unit<ArtilleryUnit>("Own gun");
    eng::destroy(&gun->object());  // the player's side now has no units
    w.step();
    ASSERT_TRUE(w.ally()->_FactionSoldiersWW1.empty());
    // Set after begin() in both passes. The value is static and would otherwise carry over from
    // the pass before.
    SavedValues::_IsTutorialEnded = tutorialEnded;
    w.voice()->_IsSovietUnit = true;  // cleared only by a start that goes ahead
    w.modes()->StartBattle();
    w.step();
    const bool starts = tutorialEnded == 1;
    EXPECT_EQ(w.modes()->_GameMode, starts ? GameMode::Strategy : GameMode::Building);
    EXPECT_EQ(w.hub()->_BattleStarted, starts);
    // A refused start must leave the scene as it was: both markers stay, the plane trigger stays
    // off and no tutorial step is reported.
    EXPECT_EQ(w.hub()->_StrategyMarkers.size(), starts ? 0u : 2u);
    EXPECT_EQ(w.shown("Plane trigger"), starts);
    EXPECT_EQ(w.voice()->_IsSovietUnit, !starts);
    EXPECT_EQ(w.tutorial()->reportedSteps().size(), starts ? 1u : 0u);
  }
}

// Follows a sandbox start in the order of its effects: what happens inside the call, what the next
// step removes, and what waits a tenth of a second. At the end it repeats the calls to show that
// the preparation is not done twice.
TEST(ModeManager, SandboxStartSavesShowsTheBriefingAndPreparesTheUnitsOnceAfterATenthOfASecond) {
  ModesWorld w({.sandbox = true, .withTutorial = false});
  SavedValues::_BriefingText = "Hold the bridge";
  SavedValues::_IsTutorialEnded = 0;  // no effect in the sandbox
  w.begin();
  ModeManager* modes = w.modes();
  ASSERT_EQ(modes->_GameMode, GameMode::Sandbox);
  auto* sandbox = w.component<SandboxController>("SandboxController");
  ASSERT_TRUE(w.object("Cover marker"));  // the editor keeps the marker until the battle
  // A road meshed without a collider copy (a preview): the start gives it one.
  auto* roads = w.component<RoadSystem>("Roads");
  for (const char* text : {"1_0_0", "1_1_0"}) {
    eng::Object* o = w.runtime().createObject("Road point");
    // The middle number of the text picks the place: "1_0_0" lies at z = 0 and "1_1_0" at z = 10,
    // which gives road 1 two separate points.
    o->transform().setPosition({0, 0, text[2] == '0' ? 0.0f : 10.0f});
    o->addComponent<Item>()->_CheckpointText = text;
    o->addComponent<RoadWaypoint>();
  }
  roads->RebuildAllRoads(false);
  // This pointer is kept across the start because the collider mesh must appear on the existing
  // road object.
  const eng::Object* roadObject = roads->GetRoad(1)->_RoadObject.get();
  ASSERT_EQ(roadObject->getComponent<eng::MeshCollider>()->mesh(), nullptr);
  EXPECT_FALSE(w.shown("Text trigger collider"));  // asleep while the scene is edited
  EXPECT_TRUE(w.shown("Text trigger marker"));

  modes->StartBattle();
  const std::filesystem::path autoSave = std::filesystem::path(sandbox->_DataPath) / "AutoSaves" / "AutoSave.txt";
  // Read before any step, so the file must be written within the StartBattle call itself.
  const auto saved = eng::io::readText(autoSave);
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, sandbox->_SaveDataText);
  // A search with rfind from position 0 can match at the very beginning only, so this checks how
  // the saved text starts.
  EXPECT_EQ(saved->rfind("{\"Items\":[", 0), 0u);
  EXPECT_FALSE(eng::io::exists(std::filesystem::path(sandbox->_DataPath) / "SceneData.txt"));  // no index entry
  // Deleted so that a second save would show as a new file. The last check of the test looks for
  // it.
  ASSERT_TRUE(eng::io::deleteFile(autoSave));
  EXPECT_TRUE(sandbox->_BattleStarted);
  EXPECT_TRUE(w.shown("Briefing"));
  EXPECT_EQ(w.component<eng::UiText>("Briefing")->text, "Hold the bridge");
  EXPECT_EQ(sandbox->_ActualEditMode, GlobalEnums::EditMode::None);
  EXPECT_EQ(modes->_GameMode, GameMode::Strategy);
  EXPECT_TRUE(w.object("Slot A"));  // the sandbox has no build phase to clear
  // The editor markers hidden, the take-cover buttons shown for the own cover point, the text trigger awake.
  EXPECT_FALSE(w.shown("Text trigger marker"));
  EXPECT_TRUE(w.shown("Take cover FPS"));
  EXPECT_TRUE(w.shown("Take cover RTS"));
  EXPECT_TRUE(w.shown("Text trigger collider"));
  EXPECT_TRUE(w.component<SandboxFpsUnitTrigger>("FpsTrigger")->_TriggerStart);
  EXPECT_EQ(roads->colliderRegenerations(), 1);
  ASSERT_NE(roadObject->getComponent<eng::MeshCollider>()->mesh(), nullptr);
  EXPECT_EQ(roadObject->getComponent<eng::MeshCollider>()->mesh()->name(),
            roadObject->getComponent<eng::MeshHolder>()->sharedMesh()->name() + " Collider");
  w.step();
  EXPECT_EQ(w.object("Cover marker"), nullptr);

  auto* own = w.unit<SoldierWW1_Soldier>("Own 0");
  auto* foe = w.unit<SoldierWW1_Soldier>("Foe 0");
  // The step above counts too: 1 + 4 = 5 steps of 1/64 s are about 0.078 s, just under the delay.
  // Two more make 7/64 s, about 0.109 s, just over it.
  w.step(4);  // 5/64 s
  EXPECT_TRUE(own->_SandboxHeightCorrector);  // placed in the editor, the units stand on their correctors
  EXPECT_FALSE(modes->_SandboxGameStarted);
  w.step(2);  // 7/64 s
  EXPECT_TRUE(modes->_SandboxGameStarted);
  // One further step after the flag is set, before the height correctors are checked for removal.
  w.step();
  EXPECT_FALSE(own->_SandboxHeightCorrector);
  EXPECT_FALSE(foe->_SandboxHeightCorrector);
  modes->SandboxStartPrepareSoldiers();
  modes->StartBattle();  // no longer in the editor: nothing is prepared again
  // Ten steps are about 0.16 s, longer than the delay, so a wrongly repeated preparation would
  // have had time to run.
  w.step(10);
  EXPECT_FALSE(eng::io::exists(autoSave));  // saved once, at the start from the editor
}

// The scene has an enemy cover point but no own one. The buttons are checked right after the call
// because a start that shows them does so before it returns, as the previous test checks.
TEST(ModeManager, SandboxStartLeavesTheTakeCoverButtonsHiddenWithoutAnOwnCoverPoint) {
  ModesWorld w({.sandbox = true, .withTutorial = false, .enemyCoverPoint = true});
  w.begin();
  eng::destroy(w.object("Cover"));
  w.step();
  ASSERT_TRUE(w.hub()->_CoverPositions.empty());
  ASSERT_FALSE(w.hub()->_CoverPositionsEnemy.empty());  // the enemy's points do not count
  w.modes()->StartBattle();
  EXPECT_FALSE(w.shown("Take cover FPS"));
  EXPECT_FALSE(w.shown("Take cover RTS"));
}

// The three cases give the order of precedence. A request to attack wins even though an enemy
// cover point exists, and only without a request does the presence of cover decide.
TEST(ModeManager, SandboxEnemyStartsWithOffenseWhenAskedElseDefenseWithoutCoverElseTakeCover) {
  const struct {
    const char* what;
    int startCommand;
    bool enemyCover;
    Command expected;
  } cases[] = {
      {"asked to attack", 1, true, Command::Offense},
      {"no enemy cover point", 0, false, Command::Defense},
      {"an enemy cover point", 0, true, Command::TakeCover},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ModesWorld w({.sandbox = true, .enemyCoverPoint = c.enemyCover});
    SavedValues::_EnemyAIstartCommand = c.startCommand;
    w.begin();
    w.modes()->StartBattle();
    // Eight steps are 0.125 s, past the tenth of a second that the preparation of the units waits.
    w.step(8);
    EXPECT_EQ(w.enemyCommands()->_ActualCommand, c.expected);
    const auto& received = w.unit<SoldierWW1_Soldier>("Foe 0")->receivedCommands();
    ASSERT_FALSE(received.empty());
    // The order must reach the soldier as well as the side's command. The last one received is
    // compared, since earlier orders may come before it.
    EXPECT_EQ(received.back(), c.expected);
  }
}

// Health, damage, grenades, gas mask and way go into the body on the take-over. On the way back
// the new rifleman gets them all except the damage, which comes from its type.
TEST(ModeManager, ATakeOverAndEscapeHandBackCarryTheUnitsValuesBothWays) {
  ModesWorld w;
  w.begin();
  SavedValues::_IsTutorialEnded = 1;  // after the tutorial started, so that it stays to hear the steps
  ModeManager* modes = w.modes();
  modes->StartBattle();
  w.step();
  const eng::Transform& spot = w.object("Spot")->transform();
  // The test shares ownership of the way, so it can still compare and inspect it after the body
  // that carried it is gone.
  auto way = std::make_shared<Way>(0, WayType::Ally);

  SoldierWW1_FPS* body = modes->CreateFpsCharacter(*w.riflemanType()._TemplateForFPS, 77, 33, spot, 1, true, way);
  modes->ChangeToFps();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(modes->PlayingFpsCharacter(), body);
  // A soldier's body is placed 2.5 above the spot: 1 + 2.5 = 3.5. Tank and gun bodies are placed
  // on the spot itself.
  EXPECT_EQ(body->transform().position(), (eng::Vec3{10, 3.5f, 5}));
  EXPECT_EQ(body->_Health, 77);
  EXPECT_EQ(body->_Damage, 33);
  EXPECT_EQ(body->_MyWay, way);
  ASSERT_NE(body->_FpsController.get(), nullptr);
  EXPECT_EQ(&body->_FpsController->object(), &body->object());  // the copy's own controller
  EXPECT_EQ(body->_FpsController->_GrenadeCount, 1);
  EXPECT_TRUE(body->_GasMaskEquipped);
  EXPECT_EQ(modes->_GameMode, GameMode::Fps);
  EXPECT_TRUE(w.shown("FPSCanvas"));
  EXPECT_FALSE(w.shown("RTSCanvas"));
  EXPECT_EQ(w.tutorial()->reportedSteps(), (std::vector<int>{7, 11}));
  w.step();

  w.tapEscape();
  // The tap is only scripted above. It takes these steps to read the key, hand the unit back and
  // remove the body.
  w.step(2);
  EXPECT_EQ(modes->_GameMode, GameMode::Strategy);
  EXPECT_EQ(modes->PlayingFpsCharacter(), nullptr);
  EXPECT_TRUE(w.live<SoldierWW1_FPS>().empty());
  const std::vector<SoldierWW1_Private*> riflemen = w.live<SoldierWW1_Private>();
  // The template is not counted because it sits under the inactive holder, so the one rifleman
  // found is the unit handed back.
  ASSERT_EQ(riflemen.size(), 1u);
  const SoldierWW1_Private* back = riflemen.front();
  EXPECT_EQ(back->_Health, 77);
  EXPECT_EQ(back->_MaxHealth, 100);
  // Only the health is handed back: the unit's start takes its type's damage with the upgrade bonus.
  EXPECT_EQ(back->_Damage, w.riflemanType()._Damage + ModeManager::DamageBonusOfUnitLevel(w.riflemanType()));
  EXPECT_EQ(back->_NumberOfGranades, 1);
  EXPECT_TRUE(back->_GasMaskEquipped);
  EXPECT_EQ(back->_Faction, Faction::Ally);
  EXPECT_EQ(back->_MyWay, way);
  // A single entry, which must be the new unit: a body left on the way's list would make two.
  ASSERT_EQ(way->_WayRegisteredSoldiers.size(), 1u);
  EXPECT_EQ(way->_WayRegisteredSoldiers.front().get(), back);
  EXPECT_EQ(w.tutorial()->reportedSteps(), (std::vector<int>{7, 11, 13}));
  EXPECT_FALSE(w.shown("FPSCanvas"));
  EXPECT_TRUE(w.shown("RTSCanvas"));
  EXPECT_EQ(w.clicks(), 1);

  // After the battle has ended Escape does nothing.
  body = modes->CreateFpsCharacter(*w.riflemanType()._TemplateForFPS, 50, 10, spot, nullptr);
  modes->ChangeToFps();
  w.hub()->_GameEnded = true;
  w.step();
  w.tapEscape();
  w.step(2);
  EXPECT_EQ(modes->_GameMode, GameMode::Fps);
  EXPECT_EQ(modes->PlayingFpsCharacter(), body);
  // The one rifleman is still that of the first hand back. A working Escape would have added a
  // second.
  EXPECT_EQ(w.live<SoldierWW1_Private>().size(), 1u);
}

// The first report creates a dead unit and sets a flag that makes the manager ignore further
// reports for half a second. The soldier part tests this window from both sides, and the tank part
// tests the place of the wreck.
TEST(ModeManager, DeathReportsWithinHalfASecondLeaveOneDeadUnitBelowTheBodyOrATankAtItsOverride) {
  ModesWorld w;
  w.begin();
  ModeManager* modes = w.modes();
  const eng::Transform& spot = w.object("Spot")->transform();
  modes->CreateFpsCharacter(*w.riflemanType()._TemplateForFPS, 50, 10, spot, nullptr);
  // The death count is static and may not be zero here, so the test compares differences.
  const int deathsBefore = SavedValues::_FpsDeaths;
  modes->FPShandsDie(spot);
  modes->FPShandsDie(spot);
  // The dead unit dies as it is made: its body stays where it fell, its soldier component goes.
  std::vector<SoldierWW1_Private*> dead = w.live<SoldierWW1_Private>();
  ASSERT_EQ(dead.size(), 1u);
  EXPECT_FALSE(dead.front()->_IsAlive);
  EXPECT_TRUE(dead.front()->_IsDeadFromBeginning);
  EXPECT_EQ(dead.front()->deathDamage(), GlobalEnums::TypeOfDamage::FromFps);
  EXPECT_EQ(dead.front()->_Faction, Faction::Ally);
  EXPECT_EQ(dead.front()->_FactionController.get(), w.ally());
  // A reference to the object outlives the component and turns null if the object is destroyed,
  // which the check after the step relies on.
  eng::Ref<eng::Object> corpse = &dead.front()->object();
  w.step();
  EXPECT_EQ(SavedValues::_FpsDeaths, deathsBefore + 1);
  ASSERT_TRUE(corpse);
  // The body stood at height 3.5, so -4 is 7.5 below it. The other two coordinates are those of
  // the spot.
  EXPECT_EQ(corpse->transform().position(), (eng::Vec3{10, -4, 5}));
  EXPECT_EQ(w.copiesOf("Rifleman"), 1);

  // With the step above this makes 33 steps, about 0.516 s. The 32 alone would be exactly 0.5 s
  // and would not get past the limit.
  w.step(32);  // just past 0.5 s: a later report counts again
  EXPECT_FALSE(modes->_DeadPlayerInstanced);
  modes->FPShandsDie(spot);
  w.step();
  EXPECT_EQ(w.copiesOf("Rifleman"), 2);
  EXPECT_EQ(SavedValues::_FpsDeaths, deathsBefore + 2);

  // Waits out the new half second begun by the second death. Otherwise the tank's report would be
  // ignored and no wreck would appear.
  w.step(40);
  // Made by hand away from the spot, so the wreck's position shows that the manager goes by the
  // body and not by the transform it is given.
  SoldierWW1_FPS* tankBody = eng::instantiate(*w.tankType()._TemplateForFPS, eng::Vec3{20, 0, 0},
                                              eng::math::quatXYZW(0, 0, 0, 1));
  modes->SetFpsCharacter(tankBody);
  modes->FPShandsDie(spot);
  w.step();
  const eng::Object* wreck = w.tankWreck();
  ASSERT_NE(wreck, nullptr);
  EXPECT_EQ(wreck->transform().position(), (eng::Vec3{20, 0, -7}));
}

// The scene is reloaded in every case. The battle decides whether the auto save is opened, and the
// argument decides separately whether the terrain clone is made again.
TEST(ModeManager, BackToSandboxModeReloadsTheSceneAndOpensTheAutoSaveOnlyAfterABattle) {
  const struct {
    const char* what;
    bool fought;
    bool resetsClone;
  } cases[] = {{"after a battle", true, false}, {"after a battle, fresh terrain", true, true},
               {"still in the editor", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ModesWorld w({.sandbox = true});
    w.begin();
    // These values are static, so each case sets them to a known state before the call it tests.
    SavedValues::_CreateCloneOnBeginning = false;
    SavedValues::_LoadAutoSave = false;
    SavedValues::_LoadSandboxScene = "My map";
    // Without this start there is no auto save of the scene to return to, and the chosen map must
    // stay selected.
    if (c.fought) w.modes()->StartBattle();
    w.modes()->BackToSandboxMode(c.resetsClone);
    EXPECT_EQ(SavedValues::_CreateCloneOnBeginning, c.resetsClone);
    EXPECT_EQ(SavedValues::_LoadAutoSave, c.fought);
    EXPECT_EQ(SavedValues::_LoadSandboxScene, c.fought ? "" : "My map");
    EXPECT_TRUE(w.scenes()->_PlayerReachedEnd);
    EXPECT_EQ(w.scenes()->_SceneIwillLoad, "Scene_Battle");
  }
}

TEST(ModeManager, LeavingTheMachineGunBringsBackTheGunAndTheSoldierOnItsSide) {
  ModesWorld w;
  w.begin();
  ModeManager* modes = w.modes();
  modes->LeaveMG42machinegun();  // no gun controller: nothing happens

  // From here the test builds by hand the state of a soldier who mans a gun: the gun's object
  // hidden, a seat with the gun controller, and the soldier inactive and off his side's list.
  eng::Object* gun = w.runtime().createObject("MG42");
  gun->setActive(false);
  eng::Object* seat = w.runtime().createObject("Seat");
  seat->addComponent<FpsController_Soldier_StaticMachinegun>();
  eng::Object* soldier = w.runtime().createObject("Soldier");
  auto* body = soldier->addComponent<SoldierWW1_FPS>();
  body->_Faction = Faction::Ally;
  auto* buttons = w.runtime().createObject("Buttons")->addComponent<FpsCanvasUpdateButtons>();
  w.hub()->_FpsCanvasUpdateButtons = buttons;
  buttons->_DefaultLayout = w.runtime().createObject("Default layout");
  buttons->_Mg42Layout = w.runtime().createObject("Machine-gun layout");
  // The controller sits on the soldier's own object, which gives the manager a way back to the
  // soldier when the gun is left.
  w.hub()->_ActualFpsInstance = soldier->addComponent<FpsController>();
  // The new components start here while their objects are still active. The soldier is taken off
  // his side's list and put away after that.
  w.step();
  body->UnregisterSoldier();
  soldier->setActive(false);
  w.hub()->_InteractingMg42 = gun;
  buttons->ActivateMg42Layout();

  modes->LeaveMG42machinegun();
  w.step();
  EXPECT_TRUE(buttons->_DefaultLayout->activeSelf());
  EXPECT_FALSE(buttons->_Mg42Layout->activeSelf());
  EXPECT_TRUE(gun->activeSelf());
  EXPECT_EQ(w.hub()->_InteractingMg42.get(), nullptr);
  EXPECT_TRUE(w.live<FpsController_Soldier_StaticMachinegun>().empty());
  EXPECT_TRUE(soldier->activeSelf());
  EXPECT_TRUE(body->_Registered);
  // He is registered anew, so he must be the last entry of his side's list.
  EXPECT_EQ(w.ally()->_FactionSoldiersWW1.back().get(), body);
}

// The turret angle is followed through three changes: from the arguments to the body, from the
// body to the tank handed back, and from a death report to the wreck.
TEST(ModeManager, ATankTakeOverAndHandBackKeepTheTurretAnglesAndPlaceTheTankAtTheOverride) {
  ModesWorld w;
  SavedValues::_IsTutorialEnded = 1;
  w.begin();
  ModeManager* modes = w.modes();
  modes->StartBattle();
  const eng::Transform& spot = w.object("Spot")->transform();
  SoldierWW1_FPS* body =
      modes->CreateFpsCharacter(*w.tankType()._TemplateForFPS, 300, 80, spot, eng::Vec3{0, 40, 0}, nullptr);
  ASSERT_NE(body, nullptr);
  modes->ChangeToFps();
  // The tank's body stands exactly on the spot, without the lift that a soldier's body gets.
  EXPECT_EQ(body->transform().position(), (eng::Vec3{10, 1, 5}));
  auto* controller = dynamic_cast<FpsController_Tank*>(body->_FpsController.get());
  ASSERT_NE(controller, nullptr);
  EXPECT_NEAR(controller->_TankTurret->transform().localEulerAngles().y, 40, 1e-3f);
  const eng::Vec3 look = controller->_CameraTransformOrigin->transform().forward();
  const eng::Vec3 aim = controller->_TankTurret->transform().forward();
  // The camera has to look where the turret points. The comparison covers x and z only and leaves
  // the height out.
  EXPECT_NEAR(look.x, aim.x, 1e-4f);
  EXPECT_NEAR(look.z, aim.z, 1e-4f);
  eng::Object* camera = w.runtime().createObject("Tank camera");
  // The camera is an object of its own and not a child of the body, so it would outlive the body
  // unless the hand back removes it.
  controller->cameraTransform = camera;
  w.step();

  modes->EscapeFpsMode();
  w.step();
  EXPECT_EQ(w.object("Tank camera"), nullptr);
  std::vector<SoldierWW1_Tank*> tanks = w.live<SoldierWW1_Tank>();
  ASSERT_EQ(tanks.size(), 1u);
  EXPECT_EQ(tanks.front()->transform().position(), (eng::Vec3{10, 1, -2}));
  EXPECT_NEAR(tanks.front()->_TankTurret->transform().localEulerAngles().y, 40, 1e-3f);
  // The health is carried over unchanged even though it is above the type's 100.
  EXPECT_EQ(tanks.front()->_Health, 300);
  // Removed so that the wreck of the next part is the only tank copy, as tankWreck() requires.
  eng::destroy(&tanks.front()->object());

  body = modes->CreateFpsCharacter(*w.tankType()._TemplateForFPS, 300, 80, spot, eng::Vec3{}, nullptr);
  // The body was created with zero angles, so the 25 degrees on the wreck can come only from this
  // report.
  modes->FPShandsDie(spot, eng::Vec3{0, 25, 0});
  w.step();
  const eng::Object* wreck = w.tankWreck();
  ASSERT_NE(wreck, nullptr);
  // The turret is the wreck's single child, so child(0) below is the turret.
  ASSERT_EQ(wreck->childCount(), 1u);
  EXPECT_NEAR(wreck->child(0)->transform().localEulerAngles().y, 25, 1e-3f);
}

// The same two crew members pass from the list to the body and on to the new gun, first by a hand
// back and then by a death. References are compared, so copies of the crew would fail the test.
TEST(ModeManager, AFieldGunHandBackAndDeathGiveTheGunItsCrewInPlaceOfThePlaceholders) {
  ModesWorld w;
  w.begin();
  registerBattlefieldTypes();  // the gun's template is copied through its class description
  eng::Runtime& rt = w.runtime();
  eng::Object* holder = rt.createObject("Gun templates");
  holder->setActive(false);
  Ranks gunType;
  gunType._Health = 100;
  auto* gunTemplate = rt.createObject("Field gun", holder)->addComponent<ArtilleryUnit>();
  gunTemplate->_PlaceholderSoldiers.emplace_back(rt.createObject("Placeholder", &gunTemplate->object()));
  gunType._TemplateSoldiersRank = gunTemplate;
  eng::Object* bodyObject = rt.createObject("Gun body", holder);
  auto* bodyTemplate = bodyObject->addComponent<SoldierWW1_FPS>();
  bodyTemplate->_IsArtillery = true;
  bodyTemplate->_Rank = eng::Asset<Ranks>(&gunType);
  bodyTemplate->_FpsController = bodyObject->addComponent<FpsController_Artillery>();
  std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>> crew;
  for (const char* name : {"Loader", "Gunner"})
    crew.emplace_back(rt.createObject(name)->addComponent<SoldierWW1_ArtilleryCrew>());
  w.step();

  ModeManager* modes = w.modes();
  const eng::Transform& spot = w.object("Spot")->transform();
  SoldierWW1_FPS* body = modes->CreateFpsCharacter(*bodyTemplate, 90, 40, spot, crew, nullptr);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->transform().position(), (eng::Vec3{10, 1, 5}));
  EXPECT_EQ(dynamic_cast<FpsController_Artillery*>(body->_FpsController.get())->GetCrewMembers(), crew);
  modes->LeaveFpsMode();
  w.step();
  std::vector<ArtilleryUnit*> guns;
  // The scene's two guns are of the same type, so they are sorted out by name and the rebuilt gun
  // remains.
  for (ArtilleryUnit* g : w.live<ArtilleryUnit>())
    if (g->name() != "Own gun" && g->name() != "Foe gun") guns.push_back(g);
  ASSERT_EQ(guns.size(), 1u);
  EXPECT_EQ(guns.front()->crewMembers, crew);
  EXPECT_EQ(guns.front()->transform().position(), (eng::Vec3{10, 1, 5}));
  EXPECT_TRUE(w.live<SoldierWW1_FPS>().empty());
  int placeholders = 0;
  // The template's own placeholder still exists, but its holder is inactive. Counting those active
  // in the hierarchy leaves it out and finds just the ones on live guns.
  for (const eng::Object* o : rt.objects())
    if (o && o->name() == "Placeholder" && o->activeInHierarchy()) ++placeholders;
  EXPECT_EQ(placeholders, 0);
  // Destroyed before the death part, so that no gun is left over when the last loop expects just
  // the scene's two.
  eng::destroy(&guns.front()->object());

  modes->CreateFpsCharacter(*bodyTemplate, 90, 40, spot, crew, nullptr);
  modes->FPShandsDie_Artillery(crew);
  // A repeated report within the half second, which must not build a second dead gun.
  modes->FPShandsDie_Artillery(crew);
  // The dead gun is rebuilt only to die at once: its object goes (it has no wreck) and the crew it took,
  // the one placeholder gone, fight on as clickable infantry.
  guns.clear();
  // Searched before the step, while the dead gun still exists. After the step its object must be
  // gone.
  for (ArtilleryUnit* g : w.live<ArtilleryUnit>())
    if (!g->_IsAlive) guns.push_back(g);
  ASSERT_EQ(guns.size(), 1u);
  EXPECT_EQ(guns.front()->crewMembers, crew);
  w.step();
  for (ArtilleryUnit* g : w.live<ArtilleryUnit>()) EXPECT_TRUE(g->name() == "Own gun" || g->name() == "Foe gun");
  for (const eng::Ref<SoldierWW1_ArtilleryCrew>& member : crew) {
    // The crew must survive the destruction of the gun they were given to. These references would
    // be null if they had been removed with it.
    ASSERT_NE(member.get(), nullptr);
    EXPECT_EQ(member->_crewState, GlobalEnums::CrewState::Defending);
    EXPECT_TRUE(member->_UnitIsClickable);
  }
}

}  // namespace
}  // namespace game
