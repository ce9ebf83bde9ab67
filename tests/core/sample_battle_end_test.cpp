// The shipped sample battle's end panels, tutorial and cutscene, as its content wires them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/core/sample_scene.hpp"
#include "core/cutscene_skipper.hpp"
#include "core/faction_controller.hpp"
#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "core/saved_values.hpp"
#include "core/tutorial_controller.hpp"
#include "core/win_loss_checker.hpp"
#include "engine/app/app.hpp"
#include "engine/render/register.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "frontend/xp_manager.hpp"
#include "units/soldier_ww1.hpp"

namespace game {
// These have to be declared in namespace game itself. Inside the unnamed namespace below they
// would name other functions, local to this file, and the link would fail.
void registerCoreTypes();
void registerFrontendTypes();
void registerUnitsTypes();

namespace {

// The sample battle as the menu opens its first level for the Allied army.
class SampleBattleEnd : public ::testing::Test {
 protected:
  // The saved values are set and the types registered before the app is made, because the scene is
  // built from both when it starts. A failed ASSERT in here leaves only this helper, not the test
  // that called it.
  void open(const std::string& level = "Sample_1", bool tutorialEnded = false) {
    SavedValues::restoreStartValues();
    SavedValues::_Faction = 0;
    SavedValues::_Chapter = 1;
    SavedValues::_LevelToLoad = level;
    SavedValues::_IsTutorialEnded = tutorialEnded ? 1 : 0;
    eng::registerRenderTypes();
    registerCoreTypes();
    registerFrontendTypes();
    registerUnitsTypes();
    const eng::AppConfig cfg = test::sampleBattleConfig();
    app_ = std::make_unique<eng::App>(cfg);
    ASSERT_TRUE(app_->start());
    app_->run(1);
  }
  // The app goes first, so that nothing it does while closing can change the values after they
  // have been restored.
  void TearDown() override {
    app_.reset();
    SavedValues::restoreStartValues();
  }
  // Gives the first object of that name, inactive ones included, or null. Objects already on their
  // way out are passed over, so a destroyed one counts as gone at once.
  eng::Object* find(const std::string& name) const {
    for (eng::Object* o : app_->runtime().objects())
      if (o && o->name() == name && !o->isDestroying()) return o;
    return nullptr;
  }
  // False for a missing object as well as for a hidden one. Where the difference matters, use
  // find().
  bool shown(const std::string& name) const {
    const eng::Object* o = find(name);
    return o && o->activeInHierarchy();
  }
  // Null if either the object or the component is missing.
  template <class T>
  T* get(const std::string& name) const {
    eng::Object* o = find(name);
    return o ? o->getComponent<T>() : nullptr;
  }

  std::unique_ptr<eng::App> app_;
};

TEST_F(SampleBattleEnd, AVictoryShowsTheRatingPaysAwardsAndOpensTheLevelAskPanel) {
  open("Sample_1", true);  // a replay: the tutorial is over, so the start needs no own units
  ASSERT_EQ(SavedValues::_ActualLevelIndex, 1);
  EXPECT_EQ(GameController::_I->TutorialController(), nullptr);
  GameController::_I->ModeManager()->StartBattle();
  // The placed enemy line leaves the field before the first poll; with no own units either, the poll
  // finds both lists empty, which is a victory.
  std::vector<eng::Object*> enemies;
  // The units are collected first and destroyed in a second loop, so the faction's list is not
  // walked while its units are being removed.
  for (const auto& unit : GameController::_I->Enemy()->_FactionSoldiersWW1)
    if (unit) enemies.push_back(&unit->object());
  EXPECT_FALSE(enemies.empty()) << "the scene places an enemy line";
  for (eng::Object* o : enemies) eng::destroy(o);
  app_->run(64);
  const WinLossChecker* checker = get<WinLossChecker>("WinLossChecker");
  ASSERT_TRUE(checker && checker->_GameEnded);
  EXPECT_TRUE(shown("VictoryPanel"));
  EXPECT_TRUE(shown("3 Star Rating"));
  EXPECT_FALSE(shown("2 Star Rating"));
  EXPECT_EQ(get<eng::UiText>("Your Losses Number")->text, "0");
  EXPECT_EQ(get<eng::UiText>("Maximum Losses Number")->text, "1");
  // The levels count from 1 and the stars from 0, so level 1 has slot 0. Its victory also unlocks
  // level 2.
  EXPECT_EQ(SavedValues::_USLevelStars[0], 3);
  EXPECT_EQ(SavedValues::_LevelUnlockedAllies, 2);

  // No button is pressed from here on: the victory panel, the experience panel and the level
  // question follow one another as frames pass.
  app_->run(4 * 64);
  EXPECT_FALSE(shown("VictoryPanel"));
  EXPECT_TRUE(shown("XpProgressPanel"));
  XpManager* xp = get<XpManager>("XpProgressPanel");
  ASSERT_NE(xp, nullptr);
  EXPECT_EQ(xp->requestedPoints(), std::vector<int>{50});  // level 1, nothing done in first person
  EXPECT_TRUE(shown("Xp Progress Bar"));
  // The bar needs 50 / 45, about 1.1 s, to fill up, after which isAdding() turns false and the
  // points are in the saved values.
  app_->run(2 * 64);  // 50 of the level's 100 at 45 a second
  EXPECT_FALSE(xp->isAdding());
  EXPECT_EQ(SavedValues::_PlayerExp, 50);
  EXPECT_EQ(get<eng::UiText>("Text Green")->text, "+ 50");
  app_->run(4 * 64);
  EXPECT_TRUE(shown("LevelAskMenu"));
  EXPECT_FALSE(shown("XpProgressPanel"));
}

TEST_F(SampleBattleEnd, TheFirstBattleShowsItsCutsceneAndTheTutorialsFirstHint) {
  open();
  ASSERT_TRUE(shown("Cutscene"));
  const TutorialController* tutorial = GameController::_I->TutorialController();
  ASSERT_NE(tutorial, nullptr);
  EXPECT_EQ(tutorial->_SizeOfListOfHands, 14);
  EXPECT_TRUE(shown("Hint 0"));

  auto* skipper = get<CutsceneSkipper>("Skipper");
  ASSERT_NE(skipper, nullptr);
  // Four taps close the cutscene. The notice counts down what is left: three after the first tap,
  // one after the third. The fourth hides it without a further frame.
  skipper->Tap();
  EXPECT_EQ(get<eng::UiText>("Notice")->text, "Tap three more times to skip");
  skipper->Tap();
  skipper->Tap();
  EXPECT_EQ(get<eng::UiText>("Notice")->text, "Tap once more to skip");
  EXPECT_TRUE(shown("Cutscene"));
  skipper->Tap();
  EXPECT_FALSE(shown("Cutscene"));
}

TEST_F(SampleBattleEnd, AnotherLevelHasNoCutscene) {
  open("Sample_2");
  // Asks find() rather than shown(), since a cutscene that was merely hidden would pass the
  // latter.
  EXPECT_EQ(find("Cutscene"), nullptr);
}

}  // namespace
}  // namespace game
