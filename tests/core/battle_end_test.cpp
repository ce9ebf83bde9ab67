// The end of a battle: the once-a-second check, the victory's payout and follow-up panels, the defeat and
// the sandbox's way back to the editor.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control/fps_controller.hpp"
#include "core/level_configuration.hpp"
#include "core/level_setup.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "core/win_loss_checker.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/io/preferences.hpp"
#include "engine/runtime/time.hpp"
#include "frontend/music_manager.hpp"
#include "frontend/xp_manager.hpp"
#include "sides_fixture.hpp"
#include "units/initial_player_stats.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/soldier_ww1_plane.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace game {
namespace {

using namespace testing_sides;
using GlobalEnums::Faction;
using GlobalEnums::GameMode;

// A first-person controller that keeps the look and movement input it is given.
class RecordingController : public FpsController {
 public:
  std::vector<eng::Vec2> rotations, movements;
  // Neither override calls the base, so the input is only written down and turns or moves nothing.
  void PlayerRotation(float h, float v) override { rotations.push_back({h, v}); }
  void PlayerMovement(float h, float v) override { movements.push_back({h, v}); }
};

// The tests fill these by designated initialisers, which C++ accepts only in declaration order, so
// moving a field can break them. The defaults give an undecided battle; foes = 0 sets up a victory
// and own = 0 a defeat.
struct EndOptions {
  bool sandbox = false;
  bool withXp = true;
  bool withStats = true;
  int own = 1;
  int foes = 2;
  int foePlanes = 0;
  int levelNumber = 5;  // the record's campaign level number
  bool withRecord = true;
};

// A battle scene with the checker and its five panels (the level-ask panel is the pause controller's), a
// level set-up whose one record "Level" carries the level number and the star limits 3 and 6, the stinger
// templates on a music player, the experience manager stand-in and the counter snapshot. Preferences are
// recorded, so every save can be read back.
class EndWorld : public SidesWorld {
 public:
  explicit EndWorld(EndOptions o = {}) : SidesWorld(options(o)), own_(o.own), foes_(o.foes), planes_(o.foePlanes) {
    // Must be set before begin() loads the scene, because the level set-up finds its record by
    // this name.
    SavedValues::_LevelToLoad = "Level";
  }
  // As the base's, with the recorded preferences in place of the App's own once it has started.
  void begin() {
    app().start();
    prefs_ = std::make_unique<eng::Preferences>(backend_);
    prefsScope_ = std::make_unique<eng::PreferencesScope>(*prefs_);
    runtime().scenes().loadNow("Scene_Battle");
    // This is the first frame of the scene, so the frame numbers in the tests count it as frame 1.
    step();
  }

  WinLossChecker* checker() const { return component<WinLossChecker>("WinLossChecker"); }
  XpManager* xp() const { return component<XpManager>("XpManager"); }
  eng::Preferences& prefs() { return *prefs_; }
  int saves() const { return backend_->flushCount(); }
  // The template carries the same name as its copies and is left out, so a stinger played once
  // counts as 1.
  int copiesOf(const std::string& name) {
    int n = 0;
    for (const eng::Object* obj : runtime().objects())
      if (obj && obj->name() == name && obj != object(name)) ++n;
    return n;
  }
  // Starts the scene and puts it in the fight without the build phase.
  void fight() {
    begin();
    modes()->_GameMode = GameMode::Strategy;
  }
  // The side's list of units is read only after a further step, once the destruction has taken
  // effect. Planes are numbered apart from the infantry, so they need their own loop.
  void destroyFoes() {
    for (int i = 0; i < foes_; ++i)
      if (eng::Object* o = object("Foe " + std::to_string(i))) eng::destroy(o);
    for (int i = 0; i < planes_; ++i)
      if (eng::Object* o = object("Plane " + std::to_string(i))) eng::destroy(o);
  }
  void destroyOwn() {
    for (int i = 0; i < own_; ++i)
      if (eng::Object* o = object("Own " + std::to_string(i))) eng::destroy(o);
  }
  // Frames of 1/64 s: 64 to a second, game or unscaled alike.
  void seconds(float s) { step(static_cast<int>(s * 64 + 0.5f)); }

 private:
  // The order of these members matters. They are destroyed in reverse, so the scope ends before
  // the preferences it refers to.
  std::shared_ptr<eng::RecordingPreferencesBackend> backend_ = std::make_shared<eng::RecordingPreferencesBackend>();
  std::unique_ptr<eng::Preferences> prefs_;
  std::unique_ptr<eng::PreferencesScope> prefsScope_;
  int own_, foes_, planes_;

  // Static because it runs to build the argument of the base's constructor, before this class's
  // own members exist.
  static SidesOptions options(const EndOptions& o) {
    using testing_sides::unit;
    SidesOptions s;
    for (int i = 0; i < o.own; ++i) s.units.push_back(unit<SoldierWW1_Soldier>("Own " + std::to_string(i)));
    for (int i = 0; i < o.foes; ++i)
      s.units.push_back(unit<SoldierWW1_Soldier>("Foe " + std::to_string(i), Faction::Enemy));
    for (int i = 0; i < o.foePlanes; ++i)
      s.units.push_back(unit<SoldierWW1_Plane>("Plane " + std::to_string(i), Faction::Enemy));
    // The options are captured by value, since the callback is kept and can run after the
    // constructor's parameter is gone.
    s.extra = [o](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      // Each object is also entered in the map under its name; that is how the set-up below and
      // the tests' lookups reach it.
      auto make = [&](const std::string& name, bool active = true) {
        eng::Object* obj = batch.createObject(name);
        obj->setActive(active);
        objects[name] = obj;
        return obj;
      };
      GameController* hub = objects["GameController"]->getComponent<GameController>();
      objects["ModeManager"]->getComponent<ModeManager>()->_Sandbox = o.sandbox;
      if (o.sandbox) hub->_SandboxController = make("SandboxController")->addComponent<SandboxController>();

      auto* setup = make("LevelSetup")->addComponent<LevelSetup>();
      if (o.withRecord) {
        LevelConfiguration level;
        level._NameOfLevel = "Level";
        level._NumberOfLevel = o.levelNumber;
        // Up to 3 losses earn three stars, 4 to 6 two, and more than 6 one.
        level._3starMaxDeaths = 3;
        level._2starMaxDeaths = 6;
        setup->_LevelConfigurations.push_back(level);
      }

      auto* checker = make("WinLossChecker")->addComponent<WinLossChecker>();
      checker->_DefeatVisual = make("DefeatVisual", false);
      checker->_VictoryVisual = make("VictoryVisual", false);
      checker->_XpProgress = make("XpProgress", false);
      checker->_RestartLevelAskMenu = make("RestartLevelAskMenu", false);
      checker->_LevelAskMenu = objects["LevelAskMenu"];

      auto* music = make("MusicManager")->addComponent<MusicManager>();
      music->_VictorySound = make("VictorySound", false);
      music->_DefeatSound = make("DefeatSound", false);
      if (o.withXp) make("XpManager")->addComponent<XpManager>();
      if (o.withStats) make("InitialPlayerStats")->addComponent<InitialPlayerStats>();
    };
    return s;
  }
};

TEST(WinLossChecker, CampaignVictoryAtTheNextWholeSecondPaysSavesAndEndsTheBattle) {
  EndWorld w;
  // As the menu leaves the store for level 5 of the Allied campaign.
  SavedValues::_Faction = 0;
  SavedValues::_Chapter = 1;
  SavedValues::_LevelUnlockedAllies = 5;
  // The star arrays start at level 1, so level 5 has index 4.
  SavedValues::_USLevelStars[4] = 1;
  SavedValues::_Gold = 200;
  SavedValues::_DifficultyMultiplier = 0.95f;
  SavedValues::_GamesWon = 0;
  SavedValues::_IsTutorialEnded = 0;
  w.begin();
  EXPECT_EQ(SavedValues::_ActualLevelIndex, 5);
  // 96 frames after frame 1 lead to frame 97, between the polls at 65 and 129, so the foes vanish
  // in the middle of an interval.
  w.seconds(1.5f);
  // Still the build phase: no check yet, even with the opposing side gone.
  w.destroyFoes();
  // Frames 98 to 161 include the poll at 129, which must pass without a result while building goes
  // on.
  w.seconds(1.0f);
  EXPECT_FALSE(w.checker()->_GameEnded);
  w.modes()->StartBattle();
  SavedValues::_ActualLevelDeaths = 4;  // two stars against the limits 3 and 6
  w.step();
  ASSERT_TRUE(w.enemy()->_FactionSoldiersWW1.empty());
  EXPECT_FALSE(w.checker()->_GameEnded);
  const int savesBefore = w.saves();
  // Polls come every second from 1 s after the first frame: frames 65, 129, 193. This is frame 162.
  w.step(30);
  EXPECT_FALSE(w.checker()->_GameEnded);
  // Frame 193, the first poll outside the build phase.
  w.step();
  ASSERT_TRUE(w.checker()->_GameEnded);
  EXPECT_TRUE(w.hub()->_GameEnded);
  EXPECT_FALSE(w.hub()->_CameraControll);
  EXPECT_TRUE(w.shown("VictoryVisual"));
  EXPECT_FALSE(w.shown("RTSCanvas"));
  EXPECT_EQ(w.copiesOf("VictorySound"), 1);
  EXPECT_EQ(w.copiesOf("DefeatSound"), 0);

  EXPECT_EQ(SavedValues::_USLevelStars[4], 2);
  // A campaign victory pays 100: 200 + 100.
  EXPECT_EQ(SavedValues::_Gold, 300);
  // A victory adds 0.15, but 0.95 + 0.15 = 1.10 is cut to the upper limit of 1.
  EXPECT_FLOAT_EQ(SavedValues::_DifficultyMultiplier, 1.0f);
  EXPECT_EQ(SavedValues::_LevelUnlockedAllies, 6);
  EXPECT_EQ(SavedValues::_IsTutorialEnded, 1);
  EXPECT_EQ(SavedValues::_GamesWon, 1);
  EXPECT_GT(w.saves(), savesBefore);
  // The values are read back by key from the recorded store, which shows that they were really
  // written and not just changed in memory.
  eng::Preferences& stored = w.prefs();
  EXPECT_EQ(stored.getInt("_USLevelStarsKey4"), 2);
  EXPECT_EQ(stored.getInt("GoldKey"), 300);
  EXPECT_FLOAT_EQ(stored.getFloat("DifficultyMultiplierKey"), 1.0f);
  EXPECT_EQ(stored.getInt("LevelUnlockedUkKey"), 6);
  EXPECT_EQ(stored.getInt("IsTutorialEndedKey"), 1);
  EXPECT_EQ(stored.getInt("GamesWonKey"), 1);

  // A result is declared once: losing the own side later changes nothing.
  w.destroyOwn();
  // Another whole second, so at least one poll time passes while the own side is empty.
  w.seconds(1.0f);
  EXPECT_FALSE(w.shown("DefeatVisual"));
  EXPECT_EQ(SavedValues::_GamesWon, 1);
}

TEST(WinLossChecker, VictoryPayoutByLossesEarlierStarsArmyAndUnlockCounter) {
  // The unlock counter becomes the level plus one rather than going up by one: the German row goes
  // from 2 to 6 after level 5. It never drops, so replaying level 3 leaves it at 6.
  const struct {
    const char* what;
    int faction, level, counter, deaths, earlier;
    float multiplier;
    int stars, counterAfter;
    float multiplierAfter;
  } cases[] = {
      {"losses at the three-star limit", 0, 5, 5, 3, 0, 0.3f, 3, 6, 0.45f},
      {"one loss more: two stars", 0, 5, 5, 4, 0, 0.5f, 2, 6, 0.65f},
      {"beyond the two-star limit: one star", 0, 5, 5, 7, 0, 0.95f, 1, 6, 1.0f},
      {"a replay keeps the higher count", 0, 3, 6, 7, 3, 1.0f, 3, 6, 1.0f},
      {"the German army's arrays and counter", 1, 5, 2, 0, 1, 0.6f, 3, 6, 0.75f},
      {"the last level lifts the counter past the cap", 0, 55, 55, 0, 0, 0.6f, 3, 56, 0.75f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EndWorld w({.foes = 0, .levelNumber = c.level});
    SavedValues::_Faction = c.faction;
    auto& stars = c.faction == 1 ? SavedValues::_GERLevelStars : SavedValues::_USLevelStars;
    // The other army's entry for the same level has to stay 0, which catches a victory booked to
    // the wrong campaign.
    auto& other = c.faction == 1 ? SavedValues::_USLevelStars : SavedValues::_GERLevelStars;
    int& counter = c.faction == 1 ? SavedValues::_LevelUnlockedGerman : SavedValues::_LevelUnlockedAllies;
    stars[static_cast<size_t>(c.level - 1)] = c.earlier;
    counter = c.counter;
    SavedValues::_DifficultyMultiplier = c.multiplier;
    w.fight();
    SavedValues::_ActualLevelDeaths = c.deaths;
    // Called directly, so the result does not depend on where the once-a-second poll stands.
    w.checker()->CheckWinAndLoss();
    EXPECT_EQ(stars[static_cast<size_t>(c.level - 1)], c.stars);
    EXPECT_EQ(other[static_cast<size_t>(c.level - 1)], 0);
    EXPECT_EQ(counter, c.counterAfter);
    EXPECT_FLOAT_EQ(SavedValues::_DifficultyMultiplier, c.multiplierAfter);
  }
}

TEST(WinLossChecker, ALevelWithoutACampaignNumberPaysAndSavesWithoutTouchingTheStars) {
  for (const bool withRecord : {true, false}) {
    SCOPED_TRACE(withRecord ? "record numbered 0" : "no record matched");
    EndWorld w({.foes = 0, .levelNumber = 0, .withRecord = withRecord});
    SavedValues::_Gold = 50;
    w.fight();
    // Captured only after the scene has started, so the warning found must come from the check
    // itself.
    eng::LogCapture log;
    const int savesBefore = w.saves();
    w.checker()->CheckWinAndLoss();
    EXPECT_TRUE(log.contains(eng::LogLevel::Warning, "WinLossChecker: level index 0 has no star entry; stars unchanged"));
    // Every entry is looked at, because level 0 minus one would give an index before the first.
    for (int s : SavedValues::_USLevelStars) EXPECT_EQ(s, 0);
    for (int s : SavedValues::_GERLevelStars) EXPECT_EQ(s, 0);
    EXPECT_EQ(SavedValues::_Gold, 150);
    EXPECT_EQ(SavedValues::_LevelUnlockedAllies, 1);  // level 0: the counter 1 is above it
    EXPECT_GT(w.saves(), savesBefore);
    EXPECT_TRUE(w.shown("VictoryVisual"));
  }
}

TEST(WinLossChecker, AnAdvertFollowsTwoSecondsAfterAVictoryOnceEnoughGamesWereWon) {
  // The count is the one before this victory. With rated at 1 an advert needs 3 games won, with 0
  // it needs 5, and with 2 none comes even after 9.
  const struct {
    int won, rated;
    bool advert;
  } cases[] = {{0, 0, false}, {2, 1, false}, {3, 1, true}, {3, 0, false},
               {4, 0, false}, {5, 0, true},  {5, 1, true}, {9, 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "won " << c.won << ", rated " << c.rated);
    EndWorld w({.foes = 0});
    SavedValues::_GamesWon = c.won;
    SavedValues::_GameRated = c.rated;
    w.fight();
    w.checker()->CheckWinAndLoss();
    EXPECT_EQ(w.checker()->isScheduled("ShowAd"), c.advert);
    EXPECT_EQ(SavedValues::_GamesWon, c.won + 1);
    if (c.advert) {
      eng::LogCapture log;
      w.seconds(2.0f);
      EXPECT_FALSE(w.checker()->isScheduled("ShowAd"));
    }
  }
}

TEST(WinLossChecker, TheAwardGoesOutAfterFourSecondsAndTheLevelAskPanelFourRealSecondsAfterItCompletes) {
  EndWorld w({.foes = 0, .levelNumber = 4});
  // Set before the scene starts, so the snapshot holds 10 and 20. Only the 2 headshots and 7 kills
  // added afterwards may count towards the award.
  SavedValues::_FpsHeadshots = 10;
  SavedValues::_FpsKills = 20;
  w.fight();
  SavedValues::_FpsHeadshots += 2;  // this battle's first-person results
  SavedValues::_FpsKills += 7;
  w.checker()->CheckWinAndLoss();
  w.seconds(3.9f);
  EXPECT_TRUE(w.shown("VictoryVisual"));
  EXPECT_TRUE(w.xp()->requestedPoints().empty());
  // Completes the 256 frames. From here the time scale is 0, so the remaining waits have to run on
  // unscaled time.
  w.seconds(0.1f);
  EXPECT_EQ(eng::Time::timeScale(), 0.0f);
  EXPECT_FALSE(w.shown("VictoryVisual"));
  EXPECT_TRUE(w.shown("XpProgress"));
  EXPECT_EQ(w.xp()->requestedPoints(), std::vector<int>{135});  // (4 + 2) x 10 + 7 x 5 + 40

  // 100 to level 2 in about 2.2 s, its promotion window for 3 s, then 35 more: no panel meanwhile.
  w.seconds(5.5f);
  EXPECT_TRUE(w.xp()->isAdding());
  EXPECT_FALSE(w.shown("LevelAskMenu"));
  // The exact frame on which the award completes is left open, but the search stops after about a
  // second, so a failure cannot hang the test.
  int frames = 0;
  while (!w.checker()->_waitingForLevelAskMenu && frames++ < 64) w.step();
  ASSERT_TRUE(w.checker()->_waitingForLevelAskMenu);
  EXPECT_FALSE(w.xp()->isAdding());
  EXPECT_EQ(SavedValues::_PlayerLevel, 2);
  // 135 points less the 100 used up for level 2.
  EXPECT_EQ(SavedValues::_PlayerExp, 35);
  // 255 frames and the one below make 256, or 4 seconds, counted from the frame on which the wait
  // began.
  w.step(255);
  EXPECT_FALSE(w.shown("LevelAskMenu"));
  w.step();
  EXPECT_TRUE(w.shown("LevelAskMenu"));
  EXPECT_FALSE(w.shown("XpProgress"));
  EXPECT_FALSE(w.checker()->_waitingForLevelAskMenu);
  EXPECT_EQ(eng::Time::timeScale(), 0.0f);
}

TEST(WinLossChecker, TheAwardCountsNoFirstPersonResultsWithoutASnapshotAndIsSkippedAtTheTopLevel) {
  // An empty award means that no points are requested at all, and the level-ask panel then takes
  // the place of the progress panel. Without a snapshot the 4 headshots and 9 kills are ignored;
  // counting them would give 9 x 10 + 9 x 5 + 40 = 175.
  const struct {
    const char* what;
    bool stats;
    int level, exp;
    std::vector<int> award;
  } cases[] = {
      {"no snapshot", false, 1, 0, {90}},  // 5 x 10 + 40
      {"top level", true, 30, 0, {}},
      {"experience at the sum of all limits", true, 12, 20815, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EndWorld w({.withStats = c.stats, .foes = 0});
    SavedValues::_PlayerLevel = c.level;
    SavedValues::_PlayerExp = c.exp;
    w.fight();
    SavedValues::_FpsHeadshots = 4;
    SavedValues::_FpsKills = 9;
    w.checker()->CheckWinAndLoss();
    w.seconds(4);
    EXPECT_EQ(w.xp()->requestedPoints(), c.award);
    EXPECT_EQ(w.shown("LevelAskMenu"), c.award.empty());
    EXPECT_EQ(w.shown("XpProgress"), !c.award.empty());
  }
}

TEST(WinLossChecker, DefeatWeakensTheEnemyLeavesTheHubRunningAndAsksForARestartLater) {
  // A defeat halves the multiplier but not below 0.3: 1.0 becomes 0.5, while 0.1 would become 0.05
  // and is lifted to 0.3.
  const struct {
    float before, after;
  } cases[] = {{0.6f, 0.3f}, {0.1f, 0.3f}, {1.0f, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    EndWorld w({.own = 0});
    SavedValues::_DifficultyMultiplier = c.before;
    w.fight();
    const int savesBefore = w.saves();
    w.seconds(1);
    ASSERT_TRUE(w.checker()->_GameEnded);
    // Unlike a victory, a defeat sets only the checker's own flag and leaves the hub's alone,
    // though both take away the camera control.
    EXPECT_FALSE(w.hub()->_GameEnded);
    EXPECT_FALSE(w.hub()->_CameraControll);
    EXPECT_FLOAT_EQ(SavedValues::_DifficultyMultiplier, c.after);
    EXPECT_TRUE(w.shown("DefeatVisual"));
    EXPECT_FALSE(w.shown("VictoryVisual"));
    EXPECT_EQ(w.copiesOf("DefeatSound"), 1);
    EXPECT_EQ(SavedValues::_GamesWon, 0);
    EXPECT_GT(w.saves(), savesBefore);
    EXPECT_FLOAT_EQ(w.prefs().getFloat("DifficultyMultiplierKey"), c.after);
    w.seconds(3.9f);
    EXPECT_FALSE(w.shown("RestartLevelAskMenu"));
    w.seconds(0.1f);
    EXPECT_EQ(eng::Time::timeScale(), 0.0f);
    EXPECT_FALSE(w.shown("DefeatVisual"));
    EXPECT_TRUE(w.shown("RestartLevelAskMenu"));
  }
}

TEST(WinLossChecker, BothSidesGoneInOnePollIsOnlyAVictory) {
  // Both conditions hold in the same poll, so the order of the checks decides. The hub's flag
  // below confirms the victory, since a defeat leaves it unset.
  EndWorld w({.own = 0, .foes = 0});
  w.fight();
  w.seconds(1);
  EXPECT_TRUE(w.shown("VictoryVisual"));
  EXPECT_FALSE(w.shown("DefeatVisual"));
  EXPECT_EQ(w.copiesOf("DefeatSound"), 0);
  EXPECT_TRUE(w.hub()->_GameEnded);
}

TEST(WinLossChecker, OnlyPlanesLeftWinsTheCampaignButNotASandboxBattle) {
  for (const bool sandbox : {false, true}) {
    SCOPED_TRACE(sandbox ? "sandbox" : "campaign");
    EndWorld w({.sandbox = sandbox, .foes = 1, .foePlanes = 2});
    w.fight();
    w.seconds(1);
    // One foot soldier beside the planes still keeps the battle open in both modes.
    EXPECT_FALSE(w.checker()->_GameEnded);
    eng::destroy(w.object("Foe 0"));
    w.step();
    ASSERT_EQ(w.enemy()->_FactionSoldiersWW1.size(), 2u);
    // The planes are there in both modes, but the answer is yes only in the campaign; in the
    // sandbox they have to be beaten as well.
    EXPECT_EQ(w.checker()->OnlyEnemyPlanes(), !sandbox);
    w.seconds(1);
    EXPECT_EQ(w.checker()->_GameEnded, !sandbox);
    EXPECT_EQ(w.shown("VictoryVisual"), !sandbox);
  }
}

TEST(WinLossChecker, ASandboxVictoryPaysNothingAndReturnsToTheEditorAfterFourSeconds) {
  EndWorld w({.sandbox = true, .foes = 0});
  SavedValues::_Gold = 10;
  // Seven earlier wins are past both advert thresholds of the campaign, so a missing advert below
  // is due to the sandbox.
  SavedValues::_GamesWon = 7;
  SavedValues::_DifficultyMultiplier = 0.5f;
  w.fight();
  w.seconds(1);
  ASSERT_TRUE(w.checker()->_GameEnded);
  EXPECT_TRUE(w.hub()->_GameEnded);
  EXPECT_EQ(SavedValues::_Gold, 10);
  EXPECT_EQ(SavedValues::_GamesWon, 7);
  EXPECT_FLOAT_EQ(SavedValues::_DifficultyMultiplier, 0.5f);
  EXPECT_FALSE(w.checker()->isScheduled("ShowAd"));
  EXPECT_FALSE(SavedValues::_LoadAutoSave);
  w.seconds(3.9f);
  EXPECT_FALSE(SavedValues::_LoadAutoSave);
  // The last 6 of the 256 frames: the flag may not be set before the 4 seconds are complete.
  w.seconds(0.1f);
  EXPECT_TRUE(SavedValues::_LoadAutoSave);  // the reload opens the battle's auto-save
  EXPECT_TRUE(w.xp()->requestedPoints().empty());
}

TEST(WinLossChecker, ASandboxDefeatKeepsTheMultiplierAndReturnsToTheEditor) {
  EndWorld w({.sandbox = true, .own = 0});
  SavedValues::_DifficultyMultiplier = 0.8f;
  w.fight();
  w.seconds(1);
  ASSERT_TRUE(w.shown("DefeatVisual"));
  // In the campaign the same defeat would have halved this to 0.4.
  EXPECT_FLOAT_EQ(SavedValues::_DifficultyMultiplier, 0.8f);
  w.seconds(4);
  EXPECT_TRUE(SavedValues::_LoadAutoSave);
  EXPECT_FALSE(w.shown("RestartLevelAskMenu"));
}

TEST(WinLossChecker, AtVictoryTheBodyStopsWhereItStandsWithoutItsControllerOrWalkingSound) {
  EndWorld w({.foes = 1});
  w.fight();
  // The body is created after the scene has loaded and handed to the mode manager by hand, so it
  // is not one of the units the options describe.
  eng::Object* bodyObject = w.runtime().createObject("Body");
  auto* body = bodyObject->addComponent<SoldierWW1_FPS>();
  auto* controller = bodyObject->addComponent<RecordingController>();
  body->_FpsController = controller;
  eng::Object* steps = w.runtime().createObject("Steps");
  controller->_ActualAudioSource = steps->addComponent<eng::AudioSource>();
  w.modes()->SetFpsCharacter(body);
  w.modes()->_GameMode = GameMode::Fps;
  w.destroyFoes();
  w.step();

  // References rather than raw pointers, because the victory destroys both objects' targets and a
  // reference then reads as empty, where a pointer would dangle.
  eng::Ref<RecordingController> held(controller);
  eng::Ref<eng::Object> heldSteps(steps);
  controller->rotations.clear();  // the body's own steps looked and walked until now
  controller->movements.clear();
  w.checker()->CheckWinAndLoss();
  ASSERT_TRUE(w.checker()->_GameEnded);
  // Exactly one zero look and one zero movement: the last input is cancelled before the controller
  // goes, so the body does not keep drifting.
  EXPECT_EQ(controller->rotations, std::vector<eng::Vec2>{eng::Vec2(0, 0)});
  EXPECT_EQ(controller->movements, std::vector<eng::Vec2>{eng::Vec2(0, 0)});
  // The destruction is complete only after a further frame. Until then the recorded input above
  // can still be read through the pointer.
  w.step();
  EXPECT_FALSE(held);
  EXPECT_FALSE(heldSteps);
  // The body outlives its controller and remains the character being played.
  EXPECT_EQ(w.modes()->PlayingFpsCharacter(), body);
  EXPECT_EQ(bodyObject->getComponent<SoldierWW1_FPS>(), body);
}

}  // namespace
}  // namespace game
