// A battle scene built in code with two level records, an army of test unit types, infantry flags, tank and
// plane pads, six slot buttons and the delete button: the level applied at start, the slot buttons filled
// on their delays, buying on slots, the delete tool, officer badges, the long press and the gold label.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/core/sample_scene.hpp"
#include "core/army.hpp"
#include "core/battle_commands_enemy.hpp"
#include "core/build_slot.hpp"
#include "core/building_controller.hpp"
#include "core/button_conditional_formating.hpp"
#include "control/camera_controls.hpp"
#include "core/enemy_battle_comand.hpp"
#include "core/faction_controller.hpp"
#include "core/level_setup.hpp"
#include "core/level_weather_manager.hpp"
#include "core/long_click_button.hpp"
#include "core/money_manager.hpp"
#include "core/money_text_update.hpp"
#include "core/ranks.hpp"
#include "core/tutorial_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/register.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_rect.hpp"
#include "hub_fixture.hpp"
#include "units/soldier_ww1_officer.hpp"
#include "units/soldier_ww1_soldier.hpp"
#include "units/soldier_ww1_tank.hpp"

namespace game {
// Checks the build phase of a battle from the level record to the bought unit. LevelWorld writes
// the saved values, fills a test army and adds level, slots and buttons to the hub scene; the
// tests then run game time past the start delays and act on slots, buttons and money as a player
// would. Order matters, because creation, the first frame and the delayed steps each see different
// state. The last test leaves LevelWorld aside and loads the sample battle's own content.
void registerCoreTypes();
void registerUnitsTypes();
void registerFrontendTypes();

namespace {

using testing_hub::HubOptions;
using testing_hub::HubWorld;
using Spawn = GlobalEnums::TypeOfSpawnPoint;

constexpr int kRankCount = 16;  // every rank value, the field gun's 15 included

// One level set-up as a test wants it. The defaults are the Allied side (faction 0) at the
// difficulty that leaves the budget as it is; a test changes just the fields it is about.
struct LevelCase {
  int faction = 0;
  int difficulty = 1;
  std::string levelToLoad = "Level1";
  int budget = 200;
  // 0 means no German budget of its own; from 1 up it replaces the budget when the German side
  // plays.
  int gerOverride = 0;
  // For the German stops 0 means not given, and the plain stop of the same side is used instead.
  float left = -50, right = 80, leftGer = 0, rightGer = 0;
  // Gives the record an enemy script, which then takes the place of its single timed command.
  bool withScript = false;
  bool withTutorial = false;
  // When false, the record has no German object list and the German side falls back on the plain
  // one.
  bool gerObjects = true;
  int gold = 0;
};

// The army's unit types: rank i costs 10 × (i + 1), has 100 health and 20 damage (the machine-gunner 0).
struct TestArmy {
  // Owns the unit types, while the army only refers to them. Being on the heap, they keep their
  // addresses when this vector grows.
  std::vector<std::unique_ptr<Ranks>> ranks;
  Army army;
  EnemyBattleComand script;
};

// A running battle scene for one LevelCase. When the constructor returns, the scene is loaded but
// no frame has run, so the starts and all delayed steps are still to come.
class LevelWorld {
 public:
  explicit LevelWorld(const LevelCase& s) : setup_(s) {
    registerCoreTypes();  // copies of unit templates go through the class descriptions
    registerUnitsTypes();
    // The world_ member is already made at this point and has restored the saved values, so what
    // is written from here on holds. It must all be written before the load below, since the scene
    // reads it as it comes up.
    SavedValues::_Faction = s.faction;
    SavedValues::_Difficulty = s.difficulty;
    SavedValues::_LevelToLoad = s.levelToLoad;
    SavedValues::_Gold = s.gold;
    // Stored slots count from 1 and become ranks by taking one away: 7 is rank 6, the tank, and 16
    // is rank 15. The empty 0 becomes -1 and 99 becomes 98, which is past the 16 ranks; both
    // buttons end up hidden.
    SavedValues::_UkSlotUnits = {1, 2, 7, 0, 16, 99};  // infantryman, machine-gunner, tank, empty, gun, bad
    SavedValues::_UsSlotUnits = {1, 2, 7, 0, 16, 99};
    // Differs from the stored lists on purpose: its first entry makes rank 2 active at the start,
    // and the conversion later makes it rank 0, so the two moments can be told apart.
    SavedValues::_SlotUnits = {2, 1, 2, 3, 4, 5};  // the in-memory list before conversion
    // Refers to the army inside this object, so the saved value must not outlive it; the
    // destructor clears it.
    SavedValues::_SetArmy = eng::Asset<Army>(&data_.army);
    data_.script._Command = GlobalEnums::BattleCommand::Offense;
    data_.script._TimeToExecutiveEnemyBattleComand = 42;
    HubOptions options;
    // Capturing this is sound because the load happens inside this constructor and the scene lives
    // in a member.
    options.extra = [this](eng::CreationBatch& batch, auto& objects) { build(batch, objects); };
    world_.addHubScene("Scene_Battle", options);
    world_.start("Scene_Battle");
  }
  // Runs before any member is destroyed, so the static handle is empty by the time the army goes.
  ~LevelWorld() { SavedValues::_SetArmy = {}; }

  HubWorld& w() { return world_; }
  template <class T>
  T* get(const std::string& name) { return world_.component<T>(name); }
  int money() { return get<MoneyManager>("MoneyManager")->GetMoney(); }
  // Shares its name with the private scene builder; the two are told apart by their arguments.
  BuildingController* build() { return get<BuildingController>("BuildingController"); }
  BuildSlot* slot(const std::string& name) { return get<BuildSlot>(name); }
  Ranks& rank(int i) { return *data_.ranks[static_cast<size_t>(i)]; }
  // Frames until `seconds` of game time have passed since the scene started.
  void runTo(float seconds) {
    while (world_.runtime().timeState().time + 1e-6f < seconds) world_.step();
  }
  std::vector<SoldierWW1*> bought() {
    std::vector<SoldierWW1*> out;
    for (SoldierWW1* s : world_.runtime().findObjectsOfType<SoldierWW1>())
      if (s->object().name().find("(Clone)") != std::string::npos || s->object().parent() == nullptr)
        if (s->object().name() != "Template Infantry" && s->object().name() != "Template Tank") out.push_back(s);
    return out;
  }

 private:
  // Runs as the extra step of the hub scene: the standard objects exist and can be fetched by
  // name, and no creation callback has run yet, so fields can still be wired in any order.
  void build(eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    // Objects must be entered in the map, or the tests can't reach them by name. The active flag
    // is set inside the batch, so an object made inactive is already so when the callbacks run.
    auto make = [&](const std::string& name, bool active = true, eng::Object* parent = nullptr) {
      eng::Object* o = batch.createObject(name, parent);
      o->setActive(active);
      objects[name] = o;
      return o;
    };
    GameController* hub = objects["GameController"]->getComponent<GameController>();
    ModeManager* modes = objects["ModeManager"]->getComponent<ModeManager>();

    // The level's pose is expected on the rig, while the stops are read from the camera below it.
    eng::Object* rig = make("Camera Rig");
    eng::Object* camera = make("Strategy Camera", true, rig);
    modes->_RtsCamera = camera->addComponent<eng::Camera>();
    hub->_CameraControls = camera->addComponent<CameraControls>();

    FactionController* ally = make("Ally")->addComponent<FactionController>();
    ally->_Faction = GlobalEnums::Faction::Ally;
    eng::Object* enemyObject = make("Enemy");
    FactionController* enemy = enemyObject->addComponent<FactionController>();
    enemy->_Faction = GlobalEnums::Faction::Enemy;
    enemy->_BattleCommands = enemyObject->addComponent<BattleCommands_Enemy>();
    hub->_Ally = ally;
    hub->_Enemy = enemy;
    if (setup_.withTutorial) hub->_TutorialController = make("TutorialController")->addComponent<TutorialController>();
    hub->_AudioManager->_Pop = make("Pop", false);

    // Templates stay under an inactive holder: they never start and no search finds them.
    eng::Object* holder = make("Templates", false);
    make("Template Infantry", true, holder)->addComponent<SoldierWW1_Soldier>();
    // The tank flag is set on the template, from which the bought tanks are copied.
    make("Template Tank", true, holder)->addComponent<SoldierWW1_Tank>()->_IsTank = true;
    for (int i = 0; i < kRankCount; ++i) {
      auto r = std::make_unique<Ranks>();
      r->_Name = "Rank " + std::to_string(i);
      // Gives every rank its own price, so a price also tells the rank: rank 0 costs 10, rank 1
      // costs 20, rank 6 costs 70 and rank 15 costs 160.
      r->_RecruitmentPrice = 10 * (i + 1);
      r->_Rank = static_cast<GlobalEnums::Rank>(i);
      r->_Health = 100;
      // Rank 1 does no damage, to show that unit levels add none to it.
      r->_Damage = i == 1 ? 0 : 20;
      // A separate sprite for each rank, so comparing pointers tells which rank's icon a button
      // took.
      r->_SmallIcon = std::make_shared<eng::Sprite>();
      // Asks the game's own rule which ranks belong on tank pads, so the template fits the pad the
      // unit is bought on.
      const bool tank = BuildingController::SpawnPointTypeOf(i) == Spawn::Tank;
      r->_TemplateSoldiersRank = objects[tank ? "Template Tank" : "Template Infantry"]->getComponent<SoldierWW1>();
      // The army takes the address before ownership moves on the next line. The move hands over
      // the same object, so the address stays good.
      data_.army._AllRanks.emplace_back(r.get());
      data_.ranks.push_back(std::move(r));
    }

    BuildingController* build = make("BuildingController")->addComponent<BuildingController>();
    build->_CoinIcon = std::make_shared<eng::Sprite>();
    build->_CoinIconGray = std::make_shared<eng::Sprite>();
    hub->_BuildingController = build;
    MoneyManager* money = make("MoneyManager")->addComponent<MoneyManager>();
    money->_MoneyText = make("Money Text")->addComponent<eng::UiText>();
    hub->_MoneyManager = money;

    // 0 to 5 are the unit slots and 6 is the delete button, which carries the number 100 instead
    // of its index.
    for (int i = 0; i <= 6; ++i) {
      const bool del = i == 6;
      eng::Object* button = make(del ? "Delete Button" : "Slot " + std::to_string(i));
      button->addComponent<eng::UiRect>();
      button->addComponent<eng::UiImage>();
      auto* look = button->addComponent<ButtonConditionalFormating>();
      look->_NumberOfButton = del ? 100 : i;
      const std::string n = button->name();
      // Name and price texts are not wired to a field, yet they are expected to be filled, so they
      // are reached through the button. Keep the child order icon, name, coin, highlight, price:
      // it makes the price child 4, as in the sample battle.
      look->_Icon = make(n + " Icon", true, button)->addComponent<eng::UiImage>();
      make(n + " Name", true, button)->addComponent<eng::UiText>();
      look->_CoinIcon = make(n + " Coin", true, button)->addComponent<eng::UiImage>();
      look->_HighlightImage = make(n + " Highlight", false, button)->addComponent<eng::UiImage>();
      make(n + " Price", true, button)->addComponent<eng::UiText>();
      // The delete button stands for no unit, so it gets no long press and no place in the menu
      // list, whose positions match the slot numbers.
      if (!del) {
        button->addComponent<LongClickButton>();
        build->_MenuList.emplace_back(button->getComponent<eng::UiRect>());
      }
      hub->_ButtonConditionalFormating.emplace_back(look);
    }

    // Builds one buying spot with all parts wired. The badge and both grenade marks start hidden,
    // so a test that sees them shown knows the slot switched them on.
    auto makeSlot = [&](const std::string& name, Spawn type, bool mass, eng::Vec3 at) {
      eng::Object* o = make(name);
      o->transform().setPosition(at);
      BuildSlot* s = o->addComponent<BuildSlot>();
      s->_Type = type;
      s->_MassSpawnPoint = mass;
      s->_SpriteRenderer = o->addComponent<eng::SpriteRenderer>();
      eng::BoxCollider* box = o->addComponent<eng::BoxCollider>();
      box->setTrigger(true);
      s->_SpawnPointTriggerCollider = box;
      s->_HpDmgBuffVisual = make(name + " Badge", false, o);
      s->_HpBuffText = make(name + " Hp", true, o)->addComponent<eng::UiText>();
      s->_DmgBuffText = make(name + " Dmg", true, o)->addComponent<eng::UiText>();
      s->_SingleGrenadeBuff = make(name + " Grenade", false, o);
      s->_DoubleGrenadeBuff = make(name + " Grenades", false, o);
      return s;
    };
    // The scatter check in the buying test is built around this position: x 10 give or take 3, z
    // 20 give or take 4.
    makeSlot("Mass Flag", Spawn::None, true, {10, 0, 20});
    // Infantry spots have the type None; Tank and Plane pads show only for units of their own
    // type.
    makeSlot("Flag", Spawn::None, false, {30, 0, 20});
    makeSlot("Tank Pad", Spawn::Tank, false, {50, 0, 20});
    makeSlot("Plane Pad", Spawn::Plane, false, {70, 0, 20});

    LevelWeatherManager* weather = make("Weather")->addComponent<LevelWeatherManager>();
    // The order counts: Medium is stored as 2 and is expected to show the second object.
    for (const char* level : {"Low", "Medium", "High"})
      weather->_RtsCamRains.emplace_back(make(std::string("Rain ") + level, false));

    LevelSetup* level = make("LevelSetup")->addComponent<LevelSetup>();
    hub->_LevelSetup = level;
    LevelConfiguration one;
    one._NameOfLevel = "Level1";
    // Deliberately not the record's place in the list, which is 0, so number and index can't be
    // mistaken for each other.
    one._NumberOfLevel = 3;
    one._LevelMoneyBudget = setup_.budget;
    one._LevelMoneyBudgetGerOverride = setup_.gerOverride;
    eng::Object* pose = make("Pose 1");
    pose->transform().setPosition({1, 2, 3});
    pose->transform().setEulerAngles({0, 90, 0});
    // The German pose mirrors the plain one in every coordinate, so one value is enough to tell
    // which was used.
    eng::Object* poseGer = make("Pose 1 Ger");
    poseGer->transform().setPosition({-1, -2, -3});
    poseGer->transform().setEulerAngles({0, 270, 0});
    one._CameraPosition = pose;
    one._CameraPositionGerOverride = poseGer;
    // Level objects start hidden, so being shown proves that the set-up switched them on.
    one._ObjectToShow = {make("L1 Object", false)};
    if (setup_.gerObjects) one._ObjectToShowGerOverride = {make("L1 Ger Object", false)};
    // 7 for the single command and 42 in the script, so the enemy's time tells which of the two
    // was applied.
    one._TimeToEnemyAttack = 7;
    one._EnemyCommand = GlobalEnums::BattleCommand::Offense;
    if (setup_.withScript) one._EnemyBattleComand = eng::Asset<EnemyBattleComand>(&data_.script);
    one._LeftCameraLimit = setup_.left;
    one._RightCameraLimit = setup_.right;
    one._LeftCameraLimitGERMAN = setup_.leftGer;
    one._RightCameraLimitGERMAN = setup_.rightGer;
    one._NextLevel = "Level2";
    one._NextScene = "Scene_Next";
    one._OppositeDirection = true;
    one._Rain = LevelConfiguration::Rain::Medium;
    one._Daytime = LevelConfiguration::Daytime::Evening;
    one._3starMaxDeaths = 2;
    one._2starMaxDeaths = 6;
    one._LevelBloomColor = {0.25f, 0.5f, 0.75f, 1};
    // The second record is never the one to load. It is here so that its objects can be seen to
    // go.
    LevelConfiguration two;
    two._NameOfLevel = "Level2";
    two._NumberOfLevel = 4;
    two._ObjectToShow = {make("L2 Object", false)};
    two._ObjectToShowGerOverride = {make("L2 Ger Object", false)};
    level->_LevelConfigurations = {one, two};

    make("Gold Label")->addComponent<MoneyTextUpdate>()->_MoneyText = make("Gold Text")->addComponent<eng::UiText>();
  }

  LevelCase setup_;
  TestArmy data_;
  // Declared last, so it is destroyed first: the scene refers to the army and the script in data_,
  // which must still be there while it comes down.
  HubWorld world_;
};

// --- Level set-up ---------------------------------------------------------------------------------------

TEST(LevelSetupTest, BudgetFollowsSideOverrideAndDifficulty) {
  struct Case {
    int faction, difficulty, budget, gerOverride, expected;
  };
  // Difficulty 0 adds 50, 2 takes 50 away and 1 changes nothing. A German override replaces the
  // budget first and the difficulty comes after, so an override of 1 at difficulty 0 gives 1 + 50
  // = 51.
  const Case cases[] = {
      {0, 0, 200, 0, 250},   {0, 2, 200, 0, 150},  {0, 1, 200, 0, 200},  // difficulty
      {0, 1, 200, 500, 200},                                            // the Allied side ignores the override
      {1, 1, 200, 0, 200},   {1, 1, 200, 500, 500}, {1, 0, 200, 1, 51},  // the German override from 1 up
  };
  for (const Case& c : cases) {
    LevelCase s;
    s.faction = c.faction;
    s.difficulty = c.difficulty;
    s.budget = c.budget;
    s.gerOverride = c.gerOverride;
    LevelWorld lw(s);
    // runTo stops at the first frame at or past its mark, here frame 13 at 0.203125 s. The 0.2 s
    // count from the first frame, at 0.015625 s, so the money is due at 0.215625 s. It arrives in
    // frame 14, at 0.21875 s, where the next call stops.
    lw.runTo(0.19f);
    EXPECT_EQ(lw.money(), 0) << "the money waits for 0.2 s";
    lw.runTo(0.21f);
    EXPECT_EQ(lw.money(), c.expected) << c.faction << " " << c.difficulty << " " << c.gerOverride;
  }
}

TEST(LevelSetupTest, NamedRecordIsAppliedAndTheOtherRecordsObjectsGo) {
  LevelCase s;
  s.faction = 1;
  s.leftGer = -20;  // the right German stop is 0 and takes the plain one
  LevelWorld lw(s);
  lw.w().step();  // everything starts
  EXPECT_EQ(SavedValues::_ActualLevelIndex, 3);
  EXPECT_EQ(SavedValues::_ActualLevel3StarMaxDeaths, 2);
  EXPECT_EQ(SavedValues::_ActualLevel2StarMaxDeaths, 6);
  EXPECT_EQ(SavedValues::_LevelRain, 2);
  EXPECT_EQ(SavedValues::_LevelDayTime, 2);
  EXPECT_TRUE(lw.w().shown("Rain Medium")) << "SetScene ran with the copied weather";

  eng::Object* rig = lw.w().object("Camera Rig");
  // -1 is the German pose; the plain one would give 1.
  EXPECT_NEAR(rig->transform().position().x, -1, 1e-4);
  EXPECT_NEAR(rig->transform().eulerAngles().y, 270, 1e-3);
  const CameraControls* stops = lw.get<CameraControls>("Strategy Camera");
  EXPECT_EQ(stops->_LeftStop, -20);
  EXPECT_EQ(stops->_RightStop, 80);

  const BattleCommands_Enemy* enemy = lw.get<BattleCommands_Enemy>("Enemy");
  // No script in this case, so the record's single timed command reaches the enemy.
  EXPECT_EQ(enemy->_TimeToEnemyAttack, 7);
  EXPECT_EQ(enemy->_EnemyComand, GlobalEnums::BattleCommand::Offense);
  const ScenesController* flow = lw.w().scenes();
  EXPECT_EQ(flow->_EnemyLevel, 1);
  EXPECT_EQ(flow->_NextLevel, "Level2");
  EXPECT_EQ(flow->_NextScene, "Scene_Next");
  EXPECT_TRUE(lw.w().hub()->_IsOppositeDirectionLevel);

  lw.w().step();  // destruction took hold
  EXPECT_TRUE(lw.w().shown("L1 Ger Object"));
  // Both lists of the other record go, and so does the list of this record that the side doesn't
  // use. The objects are destroyed rather than hidden, which is why the lookup gives null.
  EXPECT_EQ(lw.w().object("L1 Object"), nullptr);
  EXPECT_EQ(lw.w().object("L2 Object"), nullptr);
  EXPECT_EQ(lw.w().object("L2 Ger Object"), nullptr);
  const LevelSetup* level = lw.get<LevelSetup>("LevelSetup");
  // Place in the list and level number side by side: 0 and 3.
  EXPECT_EQ(level->_ActualLevelIndex, 0);
  EXPECT_EQ(level->_NumberOfLevel, 3);
  EXPECT_FLOAT_EQ(level->_LevelBloomColor.r, 0.25f);
}

TEST(LevelSetupTest, CameraStopsAndPoseOnTheAlliedSideAndTheScriptWins) {
  struct Case {
    float left, right, expectLeft, expectRight;
  };
  // When both stops are 0 the record counts as having none, and the camera gets 100 and 300.
  for (const Case& c : {Case{-50, 80, -50, 80}, Case{0, 0, 100, 300}}) {
    LevelCase s;
    s.left = c.left;
    s.right = c.right;
    s.leftGer = 999;  // German stops never reach the Allied side
    s.rightGer = 999;
    s.withScript = true;
    s.gerObjects = true;
    LevelWorld lw(s);
    lw.w().step();
    const CameraControls* stops = lw.get<CameraControls>("Strategy Camera");
    EXPECT_EQ(stops->_LeftStop, c.expectLeft);
    EXPECT_EQ(stops->_RightStop, c.expectRight);
    // The plain pose, although the record has a German one as well.
    EXPECT_NEAR(lw.w().object("Camera Rig")->transform().position().x, 1, 1e-4);
    const BattleCommands_Enemy* enemy = lw.get<BattleCommands_Enemy>("Enemy");
    EXPECT_EQ(enemy->_TimeToEnemyAttack, 42) << "the script, not the single timed command";
    lw.w().step();
    EXPECT_TRUE(lw.w().shown("L1 Object")) << "the Allied side shows the plain list";
    EXPECT_EQ(lw.w().object("L1 Ger Object"), nullptr);
  }
}

TEST(LevelSetupTest, GermanSideWithoutGermanObjectsShowsThePlainOnes) {
  LevelCase s;
  s.faction = 1;
  s.gerObjects = false;
  LevelWorld lw(s);
  lw.w().step(2);
  // With no German list to show, the plain list must not be destroyed as the unused one.
  EXPECT_TRUE(lw.w().shown("L1 Object"));
}

TEST(LevelSetupTest, NoMatchingRecordDestroysEveryLevelObjectAndKeepsTheDefaultBudget) {
  LevelCase s;
  s.levelToLoad = "Nowhere";
  LevelWorld lw(s);
  lw.runTo(0.25f);
  for (const char* name : {"L1 Object", "L1 Ger Object", "L2 Object", "L2 Ger Object"})
    EXPECT_EQ(lw.w().object(name), nullptr) << name;
  // Neither record gives this amount: the first holds 200 and difficulty 1 changes nothing. It is
  // what the money starts from when no level is applied.
  EXPECT_EQ(lw.money(), 250);
  // Without a matching level no slot is put up for buying either.
  EXPECT_TRUE(lw.build()->_BuildSlots.empty());
}

// --- Slot buttons ---------------------------------------------------------------------------------------

TEST(BuildPhaseTest, SlotButtonsFilledOnTheirDelays) {
  LevelWorld lw(LevelCase{});
  lw.w().step();
  EXPECT_EQ(lw.build()->_ActivRank.get(), &lw.rank(2)) << "at start, from the list not yet converted";
  // Stops at 0.046875 s, after the conversion but before button 0 is chosen again at about 0.056
  // s.
  lw.runTo(0.035f);
  // The Allied list less one in every place. Entries that can't be used stay in the list as they
  // are; their buttons are hidden instead.
  EXPECT_EQ(SavedValues::_SlotUnits, (std::vector<int>{0, 1, 6, -1, 15, 98}));
  EXPECT_EQ(lw.get<eng::UiText>("Slot 0 Name")->text, "Rank 0");
  // Slot 2 holds rank 6, so 10 × 7.
  EXPECT_EQ(lw.get<eng::UiText>("Slot 2 Price")->text, "70");
  EXPECT_EQ(lw.get<eng::UiImage>("Slot 1 Icon")->sprite, lw.rank(1)._SmallIcon);
  EXPECT_EQ(lw.get<LongClickButton>("Slot 4")->_Ranks.get(), &lw.rank(15));
  EXPECT_FALSE(lw.w().shown("Slot 3")) << "empty";
  EXPECT_FALSE(lw.w().shown("Slot 5")) << "out of the army's range";
  EXPECT_TRUE(lw.w().shown("Slot 4"));

  lw.runTo(0.07f);  // 0.04 s after the first frame's start
  EXPECT_EQ(lw.build()->_ActivRank.get(), &lw.rank(0)) << "button 0 again, from the converted list";
  EXPECT_EQ(lw.w().hub()->_SelectedUnitButton, 0);
  // The name and price texts are filled earlier than the price the button itself compares with
  // money. Until that later step this field still holds 10.
  EXPECT_EQ(lw.get<ButtonConditionalFormating>("Slot 2")->_Price, 10);
  lw.runTo(0.19f);
  EXPECT_EQ(lw.get<ButtonConditionalFormating>("Slot 2")->_Price, 70);
  EXPECT_EQ(lw.get<ButtonConditionalFormating>("Slot 5")->_Price, 10) << "hidden buttons read no price";

  // The choice filters the spots by type at once; no frame passes between this call and the
  // checks.
  lw.build()->SpawnSlotSoldier(2);  // the tank: only tank pads show
  EXPECT_TRUE(lw.w().shown("Tank Pad"));
  EXPECT_FALSE(lw.w().shown("Mass Flag"));
  EXPECT_FALSE(lw.w().shown("Plane Pad"));
  EXPECT_TRUE(lw.w().shown("Slot 2 Highlight"));
  EXPECT_FALSE(lw.w().shown("Slot 0 Highlight"));
  lw.build()->SpawnSlotSoldier(3);  // empty: the spawn filter moves, the unit type stays
  // Rank 6 is still active although the flags show again: a hidden slot has no unit to switch to.
  EXPECT_EQ(lw.build()->_ActivRank.get(), &lw.rank(6));
  EXPECT_TRUE(lw.w().shown("Mass Flag"));
}

// --- Buying ---------------------------------------------------------------------------------------------

TEST(BuildPhaseTest, BuyingOnSlotsWithBonusesAndMoney) {
  SavedValues::restoreStartValues();
  LevelCase s;
  s.budget = 0;
  s.difficulty = 1;
  LevelWorld lw(s);
  // Set after the world is made, because making it restores the saved levels. Levels 2 and 3 give
  // 10 and 20 more health and 5 and 10 more damage, so rank 0 goes from 100 and 20 to 120 and 30.
  SavedValues::_AlliesUnitLevels[0] = 3;
  SavedValues::_AlliesUnitLevels[1] = 3;
  SavedValues::_GermanUnitLevels[0] = 9;  // the Allied player's levels decide
  // Past the budget's arrival at 0.2 s. Money set any earlier would be written over by it.
  lw.runTo(0.25f);
  MoneyManager* money = lw.get<MoneyManager>("MoneyManager");
  BuildSlot* flag = lw.slot("Mass Flag");

  money->SetMoney(9);
  flag->onPointerRelease();
  EXPECT_TRUE(flag->_SoldierUnderFlag.empty()) << "one below the price";
  // The icon turns grey as soon as the money no longer covers the price, and turns white again at
  // the next SetMoney; neither needs a frame.
  EXPECT_EQ(lw.get<eng::UiImage>("Slot 0 Icon")->color, (eng::Color{0.52f, 0.52f, 0.52f, 1}));

  money->SetMoney(10);
  EXPECT_EQ(lw.get<eng::UiImage>("Slot 0 Icon")->color, (eng::Color{1, 1, 1, 1}));
  // The release is the tap itself. The later purchases call CreateSoldier directly.
  flag->onPointerRelease();
  ASSERT_EQ(flag->_SoldierUnderFlag.size(), 1u);
  EXPECT_EQ(money->GetMoney(), 0);
  EXPECT_EQ(money->_MoneyText->text, "0");
  SoldierWW1* unit = flag->_SoldierUnderFlag[0].get();
  EXPECT_EQ(unit->_Faction, GlobalEnums::Faction::Ally);
  EXPECT_EQ(unit->_FactionController.get(), lw.w().hub()->Ally());
  EXPECT_EQ(unit->_BuildSlot.get(), flag);
  EXPECT_EQ(unit->_Health, 120);
  EXPECT_EQ(unit->_MaxHealth, 120);
  EXPECT_EQ(unit->_Damage, 30);
  // The start command belongs to the infantry class, hence the cast.
  EXPECT_EQ(dynamic_cast<SoldierWW1_Soldier*>(unit)->_StartComand, GlobalEnums::Command::Defense);
  const eng::Vec3 p = unit->transform().position();
  // A mass flag scatters its units around itself, so only the area is checked. The height must not
  // change.
  EXPECT_TRUE(p.x >= 7 && p.x <= 13 && p.z >= 16 && p.z <= 24 && p.y == 0) << p.x << " " << p.z;
  EXPECT_TRUE(lw.w().shown("Mass Flag")) << "a mass flag serves again";

  money->SetMoney(1000);
  // Slot 1 is rank 1. Its level 3 still raises the health, but a unit without damage gets no
  // damage bonus.
  lw.build()->SpawnSlotSoldier(1);  // damage 0: no damage bonus
  flag->CreateSoldier();
  EXPECT_EQ(flag->_SoldierUnderFlag.back()->_Damage, 0);
  EXPECT_EQ(flag->_SoldierUnderFlag.back()->_Health, 120);
  lw.build()->SpawnSlotSoldier(4);  // the field gun's rank lies beyond the level arrays
  flag->CreateSoldier();
  // Rank 15 has no entry in the level arrays, so it keeps its plain 100 and 20. Reading a level
  // for it would go past their end.
  EXPECT_EQ(flag->_SoldierUnderFlag.back()->_Health, 100);
  EXPECT_EQ(flag->_SoldierUnderFlag.back()->_Damage, 20);

  lw.build()->SpawnSlotSoldier(2);
  BuildSlot* pad = lw.slot("Tank Pad");
  pad->CreateSoldier();
  // The machine-gunner's 20, the gun's 160 and the tank's 70 leave 750.
  EXPECT_EQ(money->GetMoney(), 1000 - 20 - 160 - 70);
  EXPECT_FALSE(lw.w().shown("Tank Pad")) << "a pad serves once";
  // Hiding the pad is not enough: it must also leave the list, or the next choice of a tank would
  // show it again.
  for (const auto& s2 : lw.build()->_BuildSlots) EXPECT_NE(s2.get(), pad);

  lw.w().runtime().setTimeScale(0);
  lw.build()->SpawnSlotSoldier(0);
  flag->CreateSoldier();
  // The three are the units bought before on this flag; the tank went to its pad.
  EXPECT_EQ(flag->_SoldierUnderFlag.size(), 3u) << "paused taps do nothing";
  lw.w().runtime().setTimeScale(1);
}

TEST(BuildPhaseTest, MassScatterReplaysWithTheSeed) {
  // Builds a whole new world on every call, so the second run must not depend on random numbers
  // drawn in the first.
  auto firstPosition = [] {
    LevelWorld lw(LevelCase{});
    lw.runTo(0.25f);
    lw.slot("Mass Flag")->CreateSoldier();
    return lw.slot("Mass Flag")->_SoldierUnderFlag.at(0)->transform().position();
  };
  const eng::Vec3 a = firstPosition();
  const eng::Vec3 b = firstPosition();
  // Compared exactly: the same seed has to give the same numbers, not just close ones.
  EXPECT_EQ(a, b);
}

TEST(BuildPhaseTest, TutorialHearsStepFiveOnEveryTapAtLowMoney) {
  LevelCase s;
  s.withTutorial = true;
  LevelWorld lw(s);
  lw.runTo(0.25f);
  MoneyManager* money = lw.get<MoneyManager>("MoneyManager");
  // Replaces the 200 that arrived at 0.2 s. At 10 a unit this pays for three taps, and the fourth
  // finds only 5.
  money->SetMoney(35);
  BuildSlot* flag = lw.slot("Mass Flag");
  flag->CreateSoldier();  // 35 - 10 = 25
  flag->CreateSoldier();  // 15
  flag->CreateSoldier();  // 5
  flag->CreateSoldier();  // buys nothing, still reported
  const auto& steps = lw.get<TutorialController>("TutorialController")->reportedSteps();
  // Counts the fives alone, since other steps may be in the list too.
  EXPECT_EQ(std::count(steps.begin(), steps.end(), 5), 4);
  EXPECT_EQ(money->GetMoney(), 5);
}

// --- Delete tool, badges --------------------------------------------------------------------------------

TEST(BuildPhaseTest, DeleteToolSwitchesCollidersOffAndBuysNothing) {
  LevelWorld lw(LevelCase{});
  lw.runTo(0.25f);
  const eng::Collider* collider = lw.slot("Mass Flag")->_SpawnPointTriggerCollider.get();
  EXPECT_TRUE(collider->enabled());
  lw.build()->DeleteSoldier();
  EXPECT_EQ(lw.w().hub()->_SelectedUnitButton, 100);
  EXPECT_TRUE(lw.w().shown("Delete Button Highlight"));
  // The colliders are not switched off by the click itself but by a later step, so some 0.6 s have
  // to pass.
  lw.runTo(0.25f + 0.61f);
  EXPECT_FALSE(collider->enabled());
  // Called directly, past the collider, so the refusal has to come from the delete tool being
  // selected.
  lw.slot("Mass Flag")->CreateSoldier();
  EXPECT_TRUE(lw.slot("Mass Flag")->_SoldierUnderFlag.empty());
  EXPECT_EQ(lw.money(), 200);
}

TEST(BuildPhaseTest, OfficerBadgeAndGeneralAnywhere) {
  LevelWorld lw(LevelCase{});
  lw.runTo(0.25f);
  BuildSlot* flag = lw.slot("Flag");
  // The text already holds the plain officer's bonus while the badge is hidden; only the badge
  // tells whether it applies.
  EXPECT_EQ(flag->_HpBuffText->text, "+30");
  EXPECT_FALSE(lw.w().shown("Flag Badge"));

  eng::Object* officerObject = lw.w().runtime().createObject("Officer");
  auto* officer = officerObject->addComponent<SoldierWW1_Officer>();
  officer->_IsOfficer = true;
  // Put under the flag by hand. The slot looks at its list from time to time, so the badge appears
  // only after the wait.
  flag->_SoldierUnderFlag.emplace_back(officer);
  lw.runTo(0.25f + 0.66f);
  EXPECT_TRUE(lw.w().shown("Flag Badge"));
  EXPECT_TRUE(lw.w().shown("Flag Grenade"));

  // The general stands under no flag, yet every flag must show his bonus. It replaces the
  // officer's: +60 instead of +30, and two grenades instead of one.
  eng::Object* generalObject = lw.w().runtime().createObject("General");
  auto* general = generalObject->addComponent<SoldierWW1_Officer>();
  general->_IsOfficer = true;
  general->_IsGeneral = true;
  general->_Faction = GlobalEnums::Faction::Ally;  // joins the own side at its start
  // Leaves room for another round of the slots' checks after the general has started.
  lw.runTo(0.25f + 0.66f * 2 + 0.02f);
  for (const char* name : {"Flag", "Mass Flag"}) {
    const std::string n = name;
    EXPECT_TRUE(lw.w().shown(n + " Badge")) << n;
    EXPECT_EQ(lw.slot(n)->_HpBuffText->text, "+60");
    EXPECT_EQ(lw.slot(n)->_DmgBuffText->text, "+20");
    EXPECT_TRUE(lw.w().shown(n + " Grenades"));
    EXPECT_FALSE(lw.w().shown(n + " Grenade"));
  }
}

// --- Long press, gold label -----------------------------------------------------------------------------

TEST(BuildPhaseTest, LongPressOpensTheDetailPanelWithBonusesAndStopsTime) {
  SavedValues::_AlliesUnitLevels.fill(1);
  LevelWorld lw(LevelCase{});
  // One level above the first: 100 + 10 health and 20 + 5 damage, the 110 and 25 read from the
  // panel below.
  SavedValues::_AlliesUnitLevels[0] = 2;
  lw.runTo(0.25f);
  InfoController* info = lw.w().info();
  // The fixture makes no cells for these three, so they are added here to have something to read.
  info->_CellTextHealth = lw.w().runtime().createObject("Health")->addComponent<eng::UiText>();
  info->_CellTextDamage = lw.w().runtime().createObject("Damage")->addComponent<eng::UiText>();
  info->_RanksName = lw.w().runtime().createObject("RankName")->addComponent<eng::UiText>();

  LongClickButton* hold = lw.get<LongClickButton>("Slot 0");
  hold->onPointerDown(eng::PointerEvent{});
  // 41 frames of 1/64 s make 0.640625 s, the 42nd reaches the hold time; then game time stops.
  lw.w().step(41);
  EXPECT_FALSE(lw.w().shown("Lightbox"));
  // Opening the panel also sets the time scale to 0, so from here on only direct calls move
  // anything.
  lw.w().step();
  EXPECT_TRUE(lw.w().shown("Lightbox"));
  EXPECT_EQ(lw.w().runtime().timeState().timeScale, 0);
  EXPECT_EQ(info->_CellTextHealth->text, "110");
  EXPECT_EQ(info->_CellTextDamage->text, "25");
  EXPECT_EQ(info->_RanksName->text, "Rank 0");
  // Letting go clears the hold at once, even though game time stands still.
  hold->onPointerUp(eng::PointerEvent{});
  EXPECT_FALSE(hold->_PointerDown);
  EXPECT_EQ(hold->_PointerDownTimer, 0);
  lw.w().runtime().setTimeScale(1);
}

TEST(BuildPhaseTest, GoldLabelEveryHalfSecond) {
  LevelCase s;
  s.gold = 77;
  LevelWorld lw(s);
  const eng::UiText* gold = lw.get<eng::UiText>("Gold Text");
  EXPECT_EQ(gold->text, "77") << "shown at once when enabled";
  lw.w().step();  // the label starts: first refresh 0.2 s later, then every 0.5 s
  SavedValues::_Gold = 78;
  // The label starts in the first frame, at 0.015625 s, so its first refresh is due at 0.215625 s.
  // This call stops before it, at 0.203125 s, and the next one after it, at 0.25 s.
  lw.runTo(0.2f);
  EXPECT_EQ(gold->text, "77");
  lw.runTo(0.24f);
  EXPECT_EQ(gold->text, "78");
  SavedValues::_Gold = 79;
  // The second refresh is due at 0.715625 s. This call stops at 0.703125 s and the last one at
  // 0.75 s, so the two together pin the half second.
  lw.runTo(0.7f);
  EXPECT_EQ(gold->text, "78");
  lw.runTo(0.74f);
  EXPECT_EQ(gold->text, "79");
}

TEST(BuildPhaseTest, ModeStrategyRemovesRemainingSlots) {
  LevelWorld lw(LevelCase{});
  lw.runTo(0.1f);
  lw.w().modes()->_GameMode = GlobalEnums::GameMode::Strategy;
  lw.w().step(2);
  // Null means that the flag was destroyed, not just hidden: once the fighting starts nothing can
  // be bought any more.
  EXPECT_EQ(lw.slot("Mass Flag"), nullptr);
}

// --- The shipped sample battle --------------------------------------------------------------------------

TEST(SampleBattleLevel, TheMenusLevelIsAppliedAndItsSlotsAndButtonsAreLive) {
  // There is no HubWorld here to restore the saved values, so the test does it at both ends. This
  // one must come before the level is chosen, or it would wipe the choice.
  SavedValues::restoreStartValues();
  SavedValues::_LevelToLoad = "Sample_1";  // as the level menu stores it
  // The scene comes from content, so its component types have to be registered before the App
  // starts.
  eng::registerRenderTypes();
  registerCoreTypes();
  registerUnitsTypes();
  registerFrontendTypes();
  const eng::AppConfig cfg = test::sampleBattleConfig();
  eng::App app(cfg);
  ASSERT_TRUE(app.start());
  // 20 frames are 0.3125 s, enough for the budget to arrive and the buttons to be filled.
  app.run(20);  // past 0.2 s
  // Goes through the runtime's whole object list, so objects that are switched off are found as
  // well.
  auto find = [&](const std::string& name) -> eng::Object* {
    for (eng::Object* o : app.runtime().objects())
      if (o && o->name() == name) return o;
    return nullptr;
  };
  EXPECT_EQ(SavedValues::_ActualLevelIndex, 1);
  GameController* hub = GameController::_I.get();
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(hub->MoneyManager()->GetMoney(), 250) << "200 and the easy difficulty's 50";
  EXPECT_EQ(find("Level Sample 2 Props"), nullptr);
  EXPECT_TRUE(find("Level Sample 1 Props")->activeSelf());
  ASSERT_NE(find("Infantry Flag Mass"), nullptr);
  EXPECT_TRUE(find("Infantry Flag Mass")->activeInHierarchy());
  EXPECT_FALSE(find("Tank Pad")->activeInHierarchy());
  EXPECT_EQ(hub->BuildingController()->_BuildSlots.size(), 4u);
  EXPECT_TRUE(find("Slot Button 2")->activeInHierarchy());
  EXPECT_FALSE(find("Slot Button 3")->activeInHierarchy()) << "an empty stored slot";
  // Compared with the price in the content's own army instead of a fixed number, so new prices
  // don't break the test.
  EXPECT_EQ(find("Slot Button 0")->child(4)->getComponent<eng::UiText>()->text,
            std::to_string(hub->BuildingController()->RankAt(0)->_RecruitmentPrice));

  // Goes through the button's click event, so the connection made in the content is checked
  // together with the choice of the unit.
  find("Slot Button 0")->getComponent<eng::UiButton>()->onClick.invoke();
  find("Infantry Flag Mass")->getComponent<BuildSlot>()->CreateSoldier();
  EXPECT_EQ(find("Infantry Flag Mass")->getComponent<BuildSlot>()->_SoldierUnderFlag.size(), 1u);
  EXPECT_EQ(hub->MoneyManager()->GetMoney(), 250 - hub->BuildingController()->RankAt(0)->_RecruitmentPrice);
  SavedValues::restoreStartValues();
}

}  // namespace
}  // namespace game
