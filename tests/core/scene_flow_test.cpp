// Scene flow: the fade on unscaled time, requests and loads, the rate-prompt routing and the flash.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "frontend/level_menu_button.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "engine/base/log.hpp"
#include "hub_fixture.hpp"

namespace game {
namespace {

using testing_hub::HubOptions;
using testing_hub::HubWorld;
using SV = SavedValues;
constexpr float kDt = HubWorld::kDt;

// Frames until the opening fade-in is over (three idle frames, 64 frames of fade, one to settle).
void finishFadeIn(HubWorld& w) {
  for (int i = 0; i < 200 && !w.scenes()->_FadedOut; ++i) w.step();
  ASSERT_TRUE(w.scenes()->_FadedOut);
}

// Steps until the active scene is another one; gives the frames it took (-1 when it never changed).
int framesUntilLoad(HubWorld& w, int limit = 200) {
  const std::string before = w.scene();
  const int loadsBefore = w.runtime().scenes().loadCount();
  for (int i = 1; i <= limit; ++i) {
    w.step();
    if (w.runtime().scenes().loadCount() != loadsBefore) return i;
  }
  return -1;
}

TEST(SceneFlow, MenuToBattleFadesOnUnscaledTimeAndLoadsOnceAtOpaque) {
  HubWorld w;
  w.addHubScene("Scene_Menu");
  w.addHubScene("Scene_SampleBattle");
  w.start("Scene_Menu");
  // The scene starts paused: the fade runs on unscaled time all the same, and the start resets the scale.
  w.runtime().setTimeScale(0);

  std::vector<float> alphas;
  for (int i = 0; i < 6; ++i) {
    w.step();
    alphas.push_back(w.fade());
  }
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
  // Three idle frames at opaque, then one unit of alpha per second.
  EXPECT_EQ(alphas[0], 1.0f);
  EXPECT_EQ(alphas[1], 1.0f);
  EXPECT_EQ(alphas[2], 1.0f);
  EXPECT_FLOAT_EQ(alphas[3], 1.0f - kDt);
  EXPECT_FLOAT_EQ(alphas[5], 1.0f - 3 * kDt);

  finishFadeIn(w);
  EXPECT_EQ(w.fade(), 0.0f);

  // A request while paused: the alpha rises on unscaled time and the load comes exactly at opaque.
  w.runtime().setTimeScale(0);
  const int loads = w.runtime().scenes().loadCount();
  w.scenes()->SceneLoad("Scene_SampleBattle");
  EXPECT_EQ(w.clicks(), 1);
  int frames = 0;
  while (w.fade() < 1.0f && frames < 200) {
    w.step();
    ++frames;
    EXPECT_EQ(w.scene(), "Scene_Menu");
  }
  EXPECT_EQ(frames, 64);
  w.step();
  EXPECT_EQ(w.scene(), "Scene_SampleBattle");
  EXPECT_EQ(w.runtime().scenes().loadCount(), loads + 1);

  // The new scene opens opaque, resets the time scale and fades in again.
  w.step();
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_EQ(w.fade(), 1.0f);
  finishFadeIn(w);
  EXPECT_EQ(w.runtime().scenes().loadCount(), loads + 1);
}

TEST(SceneFlow, SceneWithoutResetKeepsTheTimeScaleAndThePanelsAlpha) {
  HubWorld w;
  HubOptions keep;
  keep.resetUiFadeOnStart = false;
  w.addHubScene("Scene_Menu", keep);
  w.start("Scene_Menu");
  w.runtime().setTimeScale(0);
  w.step();
  EXPECT_EQ(eng::Time::timeScale(), 0.0f);
  EXPECT_EQ(w.fade(), 0.25f);
}

TEST(SceneFlow, RequestDuringFadeInTakesOverAtOnce) {
  HubWorld w;
  w.addHubScene("Scene_Menu");
  w.addPlainScene("Scene_Next");
  w.start("Scene_Menu");
  w.step(13);  // idle, then ten frames of fade-in
  const float midway = w.fade();
  EXPECT_FLOAT_EQ(midway, 1.0f - 10 * kDt);
  w.scenes()->SceneLoad("Scene_Next");
  w.step();
  EXPECT_FLOAT_EQ(w.fade(), midway + kDt);
  EXPECT_EQ(framesUntilLoad(w), 10);
  EXPECT_EQ(w.scene(), "Scene_Next");
}

TEST(SceneFlow, UnknownSceneLogsOnceAndFadesBackIn) {
  HubWorld w;
  w.addHubScene("Scene_Menu");
  w.start("Scene_Menu");
  finishFadeIn(w);
  eng::LogCapture log;
  w.scenes()->SceneLoad("Scene_Missing");
  w.step(64 + 70);
  int errors = 0;
  for (const auto& line : log.lines()) errors += line.level == eng::LogLevel::Error;
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(w.scene(), "Scene_Menu");
  EXPECT_FALSE(w.scenes()->_PlayerReachedEnd);
  EXPECT_TRUE(w.scenes()->_FadedOut);
  EXPECT_EQ(w.fade(), 0.0f);
}

TEST(SceneFlow, SandboxSceneLeadsToTheMenu) {
  HubWorld w;
  HubOptions sandbox;
  sandbox.extra = [](eng::CreationBatch&, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    eng::Object* hub = objects["GameController"].get();
    hub->getComponent<GameController>()->_SandboxController = hub->addComponent<SandboxController>();
  };
  w.addHubScene("Scene_Sandbox", sandbox);
  w.start("Scene_Sandbox");
  w.step();
  EXPECT_EQ(w.scenes()->_NextLevel, "Scene_Menu");
}

// The rate prompt replaces the next scene once enough games are won and the game was never rated.
struct RateCase {
  bool nextLevel;  // LoadNextLevel, else BackToMenu
  int gamesWon;
  int gameRated;
  const char* scene;
  const char* levelToGoFromRated;  // "-" when left alone
};

class SceneFlowRatePrompt : public ::testing::TestWithParam<RateCase> {};

TEST_P(SceneFlowRatePrompt, RoutesByGamesWonAndRating) {
  const RateCase c = GetParam();
  HubWorld w;
  w.addHubScene("Scene_Battle");
  for (const char* s : {"Scene_Next", "Scene_Menu", "Scene_RateGame"}) w.addPlainScene(s);
  w.start("Scene_Battle");
  w.step();
  SV::_GamesWon = c.gamesWon;
  SV::_GameRated = c.gameRated;
  SV::_LevelToLoad = "-";
  SV::_LevelToGoFromRatedMenu = "-";

  eng::LogCapture log;
  ScenesController* flow = w.scenes();
  if (c.nextLevel)
    flow->LoadNextLevel();
  else
    flow->BackToMenu();
  const std::string requested = flow->_SceneIwillLoad;
  EXPECT_EQ(requested, c.scene);
  EXPECT_EQ(SV::_LevelToLoad, c.nextLevel ? "Level2" : "-");
  EXPECT_EQ(SV::_LevelToGoFromRatedMenu, c.levelToGoFromRated);
  EXPECT_EQ(log.contains("ScenesController - LoadNextLevel() :Level2"), c.nextLevel && requested == "Scene_Next");

  // Either button again in the same scene changes nothing.
  SV::_GamesWon = 0;
  flow->LoadNextLevel();
  flow->BackToMenu();
  EXPECT_EQ(flow->_SceneIwillLoad, requested);
  EXPECT_EQ(SV::_LevelToGoFromRatedMenu, c.levelToGoFromRated);
  EXPECT_EQ(w.clicks(), 1);

  EXPECT_GT(framesUntilLoad(w), 0);
  EXPECT_EQ(w.scene(), c.scene);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SceneFlowRatePrompt,
    ::testing::Values(RateCase{true, 3, 0, "Scene_Next", "-"}, RateCase{true, 4, 0, "Scene_RateGame", "Scene_Next"},
                      RateCase{true, 4, 1, "Scene_Next", "-"}, RateCase{true, 5, 0, "Scene_RateGame", "Scene_Next"},
                      RateCase{false, 4, 0, "Scene_Menu", "-"}, RateCase{false, 5, 0, "Scene_RateGame", "Scene_Menu"},
                      RateCase{false, 5, 1, "Scene_Menu", "-"}));

TEST(SceneFlow, ContinueToNextLevelNamingTheActiveSceneStays) {
  HubWorld w;
  HubOptions same;
  same.nextLevel = "Scene_Battle";
  w.addHubScene("Scene_Battle", same);
  w.start("Scene_Battle");
  finishFadeIn(w);
  eng::LogCapture log;
  w.scenes()->ContinueToNextLevel();
  EXPECT_TRUE(log.contains(eng::LogLevel::Info, "Pozor, nedoplnil jsi jaky je NextLevel!"));
  EXPECT_FALSE(w.scenes()->_PlayerReachedEnd);
  EXPECT_EQ(framesUntilLoad(w, 100), -1);

  // Naming another scene requests it, without a click.
  w.scenes()->_NextLevel = "Scene_Battle2";
  w.addPlainScene("Scene_Battle2");
  w.scenes()->ContinueToNextLevel();
  EXPECT_EQ(w.clicks(), 0);
  EXPECT_GT(framesUntilLoad(w), 0);
  EXPECT_EQ(w.scene(), "Scene_Battle2");
}

TEST(SceneFlow, FlashRunsOneClearOpaqueClearCycleThenStaysClear) {
  HubWorld w;
  w.addHubScene("Scene_Battle");
  w.start("Scene_Battle");
  finishFadeIn(w);
  w.scenes()->FadeScreenEffect();
  std::vector<float> trace;
  for (int i = 0; i < 300; ++i) {
    w.step();
    trace.push_back(w.fade());
  }
  const auto peak = std::max_element(trace.begin(), trace.end());
  EXPECT_EQ(*peak, 1.0f);
  EXPECT_TRUE(std::is_sorted(trace.begin(), peak));
  EXPECT_TRUE(std::is_sorted(peak, trace.end(), std::greater<float>()));
  EXPECT_EQ(trace.back(), 0.0f);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), 1.0f), 2);  // reached, then the cycle turns
  EXPECT_TRUE(w.scenes()->_CycleFinished);
  EXPECT_EQ(w.scene(), "Scene_Battle");
}

TEST(SceneFlow, SmallRequestsSetTheStore) {
  HubWorld w;
  w.addHubScene("Scene_Menu");
  w.addPlainScene("Scene_C2");
  w.start("Scene_Menu");
  w.step();
  ScenesController* flow = w.scenes();
  flow->MenuActive(std::string("Levels"));
  flow->MenuActive(3);
  flow->SetLevelToLoad("Level7");
  EXPECT_EQ(SV::_MenuToOpen, "Levels");
  EXPECT_EQ(SV::_IndexToOpen, 3);
  EXPECT_EQ(SV::_LevelToLoad, "Level7");

  // A level button names one scene and one level per chapter.
  LevelMenuButton* button = w.object("BuildCanvas")->addComponent<LevelMenuButton>();
  button->_Scenes = {"Scene_C1", "Scene_C2"};
  button->_Levels = {"Level1", "Level28"};
  SV::_Chapter = 2;
  flow->SetSceneAndLevelToLoad(&button->object());
  EXPECT_EQ(flow->_SceneIwillLoad, "Scene_C2");
  EXPECT_EQ(SV::_LevelToLoad, "Level28");
  EXPECT_EQ(w.clicks(), 1);

  // A chapter the button has no entry for is skipped.
  SV::_Chapter = 3;
  flow->_SceneIwillLoad.clear();
  eng::LogCapture log;
  flow->SetSceneAndLevelToLoad(button);
  EXPECT_TRUE(flow->_SceneIwillLoad.empty());
  EXPECT_EQ(log.lines().size(), 1u);

  SV::_LevelToGoFromRatedMenu = "Scene_C2";
  flow->LoadLevelFromRateGame();
  EXPECT_EQ(flow->_SceneIwillLoad, "Scene_C2");
}

TEST(SceneFlow, RestartRequestsTheActiveSceneAgain) {
  HubWorld w;
  w.addHubScene("Scene_Battle");
  w.start("Scene_Battle");
  finishFadeIn(w);
  w.scenes()->RestartLevel();
  EXPECT_EQ(w.clicks(), 1);
  EXPECT_GT(framesUntilLoad(w), 0);
  EXPECT_EQ(w.scene(), "Scene_Battle");
  EXPECT_FALSE(w.scenes()->_PlayerReachedEnd);  // a fresh scene flow
}

}  // namespace
}  // namespace game
