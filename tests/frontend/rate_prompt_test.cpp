// The rate prompt end to end: a won battle's continue button, "Scene_RateGame" and its three answers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/scenes_controller.hpp"
#include "engine/io/preferences.hpp"
#include "engine/platform/url_opener.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "frontend/rate_game_controller.hpp"
#include "tests/frontend/menu_support.hpp"

namespace game {
namespace {

using SV = SavedValues;
namespace fs = std::filesystem;

constexpr const char* kStorePage = "https://store.example/details?id=wwbattle";

// The shipped content with a store page address in its project settings.
class RatePromptTest : public testing::ShippedSceneTest {
 protected:
  void SetUp() override {
    ShippedSceneTest::SetUp();
    content_ = fs::temp_directory_path() / ("ww-rate-" + std::to_string(::getpid()));
    fs::remove_all(content_);
    fs::copy(WW_SOURCE_DIR "/content", content_, fs::copy_options::recursive);
    std::ifstream in(content_ / "project.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string project = text.str();
    const std::string empty = "\"storePageUrl\": \"\"";
    ASSERT_NE(project.find(empty), std::string::npos);
    project.replace(project.find(empty), empty.size(), std::string("\"storePageUrl\": \"") + kStorePage + "\"");
    std::ofstream(content_ / "project.json") << project;
  }
  void TearDown() override {
    ShippedSceneTest::TearDown();
    fs::remove_all(content_);
  }
  RateGameController* prompt() const { return runtime().findObjectOfType<RateGameController>(); }
  eng::RecordingUrlOpener* opener() { return dynamic_cast<eng::RecordingUrlOpener*>(eng::urlOpener()); }

  fs::path content_;
};

TEST_F(RatePromptTest, LaterComesBackNeverAndNowRateOnceAndNowOpensTheStorePage) {
  startApp(content_.string());
  EXPECT_EQ(RateGameController::storePageUrl(), kStorePage);
  SV::_GamesWon = 4;
  SV::_LevelToLoad = "Sample_1";
  load("Scene_SampleBattle");
  step(5);
  object("Canvas/LevelAskMenu")->setActive(true);  // as the won battle shows it
  click("Canvas/LevelAskMenu/Next Level Button");  // the won level's continue button
  ASSERT_TRUE(stepUntilScene("Scene_RateGame"));
  EXPECT_EQ(SV::_LevelToGoFromRatedMenu, "Scene_SampleBattle");
  step();
  EXPECT_TRUE(prompt()->_AndroidText->object().activeSelf());
  EXPECT_FALSE(prompt()->_iOStext->object().activeSelf());

  click("Canvas/Rate Later Button");
  ASSERT_TRUE(stepUntilScene("Scene_SampleBattle"));
  EXPECT_EQ(SV::_GameRated, 0);
  EXPECT_EQ(app_->preferences().getInt("GameRatedKey"), 0);

  // The next won level asks again; Never answers for good, and a second press changes nothing.
  step(5);
  object("Canvas/LevelAskMenu")->setActive(true);
  click("Canvas/LevelAskMenu/Next Level Button");
  ASSERT_TRUE(stepUntilScene("Scene_RateGame"));
  step();
  click("Canvas/Rate Never Button");
  EXPECT_EQ(app_->preferences().getInt("GameRatedKey"), 1);
  ScenesController* flow = prompt()->_ScenesController.get();
  EXPECT_TRUE(flow->_PlayerReachedEnd);
  flow->_PlayerReachedEnd = false;  // would a second answer ask for the scene again?
  click("Canvas/Rate Now Button");
  click("Canvas/Rate Later Button");
  EXPECT_FALSE(flow->_PlayerReachedEnd);
  EXPECT_TRUE(opener()->opened().empty());

  // Now: rated, saved, the store page handed to the browser, then on to the stored scene.
  SV::_GameRated = 0;
  SV::_LevelToGoFromRatedMenu = "Scene_Menu";
  load("Scene_RateGame");
  step();
  click("Canvas/Rate Now Button");
  EXPECT_EQ(app_->preferences().getInt("GameRatedKey"), 1);
  EXPECT_EQ(opener()->opened(), (std::vector<std::string>{kStorePage}));
  ASSERT_TRUE(stepUntilScene("Scene_Menu"));
}

TEST(RatePromptShipped, TheShippedStorePageIsEmptySoNothingOpens) {
  SavedValues::restoreStartValues();
  registerGameTypes();
  eng::AppConfig cfg;
  cfg.contentRoot = WW_SOURCE_DIR "/content";
  cfg.contentOptions.strict = true;
  cfg.firstScene = "Scene_RateGame";
  eng::App app(cfg);
  ASSERT_TRUE(app.start());
  app.run(1);
  EXPECT_EQ(RateGameController::storePageUrl(), "");
  app.runtime().findObjectOfType<RateGameController>()->RateNow();
  EXPECT_EQ(SavedValues::_GameRated, 1);
  EXPECT_TRUE(dynamic_cast<eng::RecordingUrlOpener*>(eng::urlOpener())->opened().empty());
  SavedValues::restoreStartValues();
}

}  // namespace
}  // namespace game
