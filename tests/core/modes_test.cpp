// The battle start and the mode switches of the mode manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battlefield/cover_position.hpp"
#include "core/build_slot.hpp"
#include "core/building_controller.hpp"
#include "core/mode_manager.hpp"
#include "core/plane_path_trigger.hpp"
#include "core/player_cover_points_manager.hpp"
#include "core/sandbox_controller.hpp"
#include "core/saved_values.hpp"
#include "core/strategy_marker.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/physics/collider.hpp"
#include "sandbox/sandbox_fps_unit_trigger.hpp"
#include "sandbox/sandbox_text_trigger.hpp"
#include "sides_fixture.hpp"
#include "terrain/roads/road_system.hpp"
#include "terrain/roads/road_waypoint_visibility_manager.hpp"
#include "units/artillery_unit.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace game {
namespace {

using namespace testing_sides;
using GlobalEnums::Command;
using GlobalEnums::Faction;
using GlobalEnums::GameMode;

constexpr int kGroundLayer = 8;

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
  explicit ModesWorld(ModesOptions o = {}) : SidesWorld(options(o)) {}

  ModeManager* modes() const { return component<ModeManager>("ModeManager"); }
  int copiesOf(const std::string& name) {
    int n = 0;
    for (const eng::Object* obj : runtime().objects())
      if (obj && obj->name() == name && obj != object(name)) ++n;
    return n;
  }

 private:
  static SidesOptions options(const ModesOptions& o) {
    SidesOptions s;
    s.withTutorial = o.withTutorial;
    for (int i = 0; i < o.ownInfantry; ++i)
      s.units.push_back(testing_sides::unit<SoldierWW1_Soldier>("Own " + std::to_string(i)));
    for (int i = 0; i < o.enemyInfantry; ++i)
      s.units.push_back(testing_sides::unit<SoldierWW1_Soldier>("Foe " + std::to_string(i), Faction::Enemy));
    s.units.push_back(testing_sides::unit<ArtilleryUnit>("Own gun"));
    s.units.push_back(testing_sides::unit<ArtilleryUnit>("Foe gun", Faction::Enemy));
    s.extra = [o](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      auto make = [&](const std::string& name, bool active = true, eng::Object* parent = nullptr) {
        eng::Object* obj = batch.createObject(name, parent);
        obj->setActive(active);
        objects[name] = obj;
        return obj;
      };
      GameController* hub = objects["GameController"]->getComponent<GameController>();
      ModeManager* modes = objects["ModeManager"]->getComponent<ModeManager>();
      modes->_Sandbox = o.sandbox;
      modes->_BuildingCanvas = objects["BuildCanvas"];
      modes->_RtsCanvas = objects["RTSCanvas"];
      modes->_FpsCanvas = objects["FPSCanvas"];
      objects["AudioManager"]->getComponent<AudioManager>()->_StartBattle = make("StartSound", false);
      make("Marker A")->addComponent<StrategyMarker>();
      make("Marker B")->addComponent<StrategyMarker>();

      auto* building = make("BuildingController")->addComponent<BuildingController>();
      hub->_BuildingController = building;
      building->_BuildSlots.emplace_back(make("Slot A")->addComponent<BuildSlot>());
      building->_BuildSlots.emplace_back(make("Slot B")->addComponent<BuildSlot>());

      eng::Object* ground = make("Ground");
      ground->setLayer(kGroundLayer);
      ground->transform().setPosition({0, 1.5f, 0});
      ground->addComponent<eng::BoxCollider>()->setSize({200, 1, 200});
      eng::Object* pointObject = make("Cover");
      pointObject->transform().setPosition({3, 10, -4});
      auto* point = pointObject->addComponent<CoverPosition>();
      point->_Faction = Faction::Ally;
      point->_Terrain = 1u << kGroundLayer;
      point->_Visual = make("Cover marker", true, pointObject);
      if (o.enemyCoverPoint) make("Foe cover")->addComponent<CoverPosition>()->_Faction = Faction::Enemy;

      hub->RegisterPlanePathTrigger(make("Plane trigger", false)->addComponent<PlanePathTrigger>());
      make("RoadPoints")->addComponent<RoadWaypointVisibilityManager>();
      if (o.sandbox) {
        auto* sandbox = make("SandboxController")->addComponent<SandboxController>();
        hub->_SandboxController = sandbox;
        sandbox->_NameOfSave = "Bridge";
        sandbox->_ActualEditMode = GlobalEnums::EditMode::Move;
        eng::Object* briefing = make("Briefing", false);
        briefing->addComponent<eng::UiText>();
        sandbox->_BriefingTextObject = briefing;
        hub->_PlayerCoverPointsManager = make("CoverTool")->addComponent<PlayerCoverPointsManager>();
        make("TextTrigger")->addComponent<SandboxTextTrigger>();
        make("FpsTrigger")->addComponent<SandboxFpsUnitTrigger>();
        make("Roads")->addComponent<RoadSystem>();
      }
    };
    return s;
  }
};

TEST(ModeManager, PathBudgetGrowsWithTheUnitsBeyondTwentyBetweenItsLimits) {
  const struct {
    int units, budget;
  } cases[] = {{15, 100}, {20, 100}, {50, 370}, {120, 1000}, {400, 1000}};
  for (const auto& c : cases) EXPECT_EQ(ModeManager::PathBudgetForUnits(c.units), c.budget) << c.units;
}

TEST(ModeManager, StartBattleFromTheBuildPhaseSetsUpTheFightAndASecondCallOnlyRepeatsTheSafeSteps) {
  ModesWorld w({.ownInfantry = 22, .enemyInfantry = 2});  // 23 + 3 units: budget 100 + 9 * 6
  SavedValues::_IsTutorialEnded = 1;
  w.begin();
  ModeManager* modes = w.modes();
  ASSERT_EQ(modes->_GameMode, GameMode::Building);
  ASSERT_EQ(w.hub()->_StrategyMarkers.size(), 2u);
  w.object("Slide")->setActive(true);  // no own planes: rebuilding the plane buttons hides the panel

  modes->StartBattle();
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
  EXPECT_EQ(w.unit<ArtilleryUnit>("Own gun")->crewSpawns(), 1);
  EXPECT_EQ(w.unit<ArtilleryUnit>("Foe gun")->crewSpawns(), 1);
  EXPECT_EQ(w.voice()->languageChecks(), 1);
  EXPECT_EQ(w.component<RoadWaypointVisibilityManager>("RoadPoints")->hideRequests(), 1);

  // A second call: steps 2, 3 and 5 to 9 only.
  w.hub()->_BattleStarted = false;
  w.object("Plane trigger")->setActive(false);
  w.object("Slide")->setActive(true);
  modes->StartBattle();
  w.step();
  EXPECT_EQ(modes->_GameMode, GameMode::Strategy);
  EXPECT_TRUE(w.hub()->_BattleStarted);
  EXPECT_TRUE(w.shown("Plane trigger"));
  EXPECT_TRUE(w.shown("Slide"));
  EXPECT_EQ(w.tutorial()->reportedSteps(), std::vector<int>{7});
  EXPECT_EQ(w.copiesOf("StartSound"), 1);
  EXPECT_EQ(w.unit<ArtilleryUnit>("Own gun")->crewSpawns(), 1);
  EXPECT_EQ(w.voice()->languageChecks(), 2);
  EXPECT_EQ(w.component<RoadWaypointVisibilityManager>("RoadPoints")->hideRequests(), 2);
}

TEST(ModeManager, BeforeTheTutorialEndsABattleWithoutOwnUnitsDoesNotStart) {
  for (const int tutorialEnded : {0, 1}) {
    SCOPED_TRACE(tutorialEnded);
    ModesWorld w({.ownInfantry = 0});
    w.begin();
    auto* gun = w.unit<ArtilleryUnit>("Own gun");
    eng::destroy(&gun->object());  // the player's side now has no units
    w.step();
    ASSERT_TRUE(w.ally()->_FactionSoldiersWW1.empty());
    SavedValues::_IsTutorialEnded = tutorialEnded;
    w.modes()->StartBattle();
    w.step();
    const bool starts = tutorialEnded == 1;
    EXPECT_EQ(w.modes()->_GameMode, starts ? GameMode::Strategy : GameMode::Building);
    EXPECT_EQ(w.hub()->_BattleStarted, starts);
    EXPECT_EQ(w.hub()->_StrategyMarkers.size(), starts ? 0u : 2u);
    EXPECT_EQ(w.shown("Plane trigger"), starts);
    EXPECT_EQ(w.voice()->languageChecks(), starts ? 1 : 0);
    EXPECT_EQ(w.tutorial()->reportedSteps().size(), starts ? 1u : 0u);
  }
}

TEST(ModeManager, SandboxStartSavesShowsTheBriefingAndPreparesTheUnitsOnceAfterATenthOfASecond) {
  ModesWorld w({.sandbox = true, .withTutorial = false});
  SavedValues::_BriefingText = "Hold the bridge";
  SavedValues::_IsTutorialEnded = 0;  // no effect in the sandbox
  w.begin();
  ModeManager* modes = w.modes();
  ASSERT_EQ(modes->_GameMode, GameMode::Sandbox);
  auto* sandbox = w.component<SandboxController>("SandboxController");
  ASSERT_TRUE(w.object("Cover marker"));  // the editor keeps the marker until the battle

  modes->StartBattle();
  using SaveRequest = std::pair<std::string, bool>;
  EXPECT_EQ(sandbox->saveRequests(), std::vector<SaveRequest>{SaveRequest("Bridge", true)});
  EXPECT_TRUE(sandbox->_BattleStarted);
  EXPECT_TRUE(w.shown("Briefing"));
  EXPECT_EQ(w.component<eng::UiText>("Briefing")->text, "Hold the bridge");
  EXPECT_EQ(sandbox->_ActualEditMode, GlobalEnums::EditMode::None);
  EXPECT_EQ(modes->_GameMode, GameMode::Strategy);
  EXPECT_TRUE(w.object("Slot A"));  // the sandbox has no build phase to clear
  auto* tool = w.component<PlayerCoverPointsManager>("CoverTool");
  EXPECT_EQ(tool->hideRequests(), 1);
  EXPECT_EQ(tool->takeCoverButtonSwitches(), std::vector<bool>{true});
  EXPECT_EQ(w.component<SandboxTextTrigger>("TextTrigger")->colliderSwitches(), std::vector<bool>{true});
  EXPECT_EQ(w.component<SandboxFpsUnitTrigger>("FpsTrigger")->colliderSwitches(), std::vector<bool>{true});
  EXPECT_EQ(w.component<RoadSystem>("Roads")->colliderRegenerations(), 1);
  w.step();
  EXPECT_EQ(w.object("Cover marker"), nullptr);

  auto* own = w.unit<SoldierWW1_Soldier>("Own 0");
  auto* foe = w.unit<SoldierWW1_Soldier>("Foe 0");
  w.step(4);  // 5/64 s
  EXPECT_EQ(own->sandboxSetups(), 0);
  EXPECT_FALSE(modes->_SandboxGameStarted);
  w.step(2);  // 7/64 s
  EXPECT_TRUE(modes->_SandboxGameStarted);
  EXPECT_EQ(own->sandboxSetups(), 1);
  EXPECT_EQ(foe->sandboxSetups(), 1);
  modes->SandboxStartPrepareSoldiers();
  modes->StartBattle();  // no longer in the editor: nothing is prepared again
  w.step(10);
  EXPECT_EQ(own->sandboxSetups(), 1);
  EXPECT_EQ(sandbox->saveRequests().size(), 1u);
}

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
    w.step(8);
    EXPECT_EQ(w.enemyCommands()->_ActualCommand, c.expected);
    const auto& received = w.unit<SoldierWW1_Soldier>("Foe 0")->receivedCommands();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back(), c.expected);
  }
}

}  // namespace
}  // namespace game
