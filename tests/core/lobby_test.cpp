#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <regex>
#include <string>

#include "core/language_detector.hpp"
#include "core/lobby_controller.hpp"
#include "core/lobby_fade_press.hpp"
#include "core/saved_values.hpp"
#include "engine/anim/animator.hpp"
#include "engine/app/app.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/input/input.hpp"
#include "engine/render/render_system.hpp"

namespace game {
void registerCoreTypes();

namespace {

using SV = SavedValues;

// The shipped lobby on a fixed step, with scripted input and a detector that answers as told.
class LobbyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SV::restoreStartValues();
    registerCoreTypes();
    previous_ = LanguageDetector::setSource([this](int& language) {
      ++detections_;
      if (!detected_) return false;
      language = *detected_;
      return true;
    });
  }
  void TearDown() override {
    app_.reset();
    LanguageDetector::setSource(previous_);
    SV::restoreStartValues();
  }

  // Makes and starts the App on the lobby; the display is 1280 x 720.
  void start() {
    eng::AppConfig cfg;
    cfg.contentRoot = WW_SOURCE_DIR "/content";
    cfg.contentOptions.strict = true;
    cfg.firstScene = "Scene_Lobby";
    cfg.seed = 7;
    app_ = std::make_unique<eng::App>(cfg);
    auto& input = static_cast<eng::Input&>(
        app_->runtime().addSystem(std::make_unique<eng::Input>(), eng::kInputOrder));
    input_ = &input.scripted();
    eng::RenderSystem::of(app_->runtime()).setDisplaySize(1280, 720);
    ASSERT_TRUE(app_->start());
  }
  std::string scene() const { return app_->runtime().scenes().activeName(); }
  LobbyFadePress* press() const { return app_->runtime().findObjectOfType<LobbyFadePress>(); }
  eng::Object* object(const char* name) const {
    for (eng::Object* o : app_->runtime().objects())
      if (o && o->name() == name) return o;
    return nullptr;
  }
  // Runs frames until the press component's timer reaches `seconds` (the lobby must still be there).
  void runUntilTimer(float seconds) {
    ASSERT_TRUE(app_->runUntil([&] { return press() && press()->_Timer >= seconds; }, 1000));
  }

  std::optional<int> detected_;
  int detections_ = 0;
  LanguageDetector::Source previous_;
  std::unique_ptr<eng::App> app_;
  eng::ScriptedInput* input_ = nullptr;
};

TEST_F(LobbyTest, CreationRecordsTheDisplayAndDetectsTheLanguageOnTheFirstRun) {
  detected_ = 6;
  start();
  EXPECT_EQ(SV::_ScreenResX, 1280);
  EXPECT_EQ(SV::_ScreenResY, 720);
  EXPECT_EQ(detections_, 1);
  EXPECT_EQ(SV::_Language, 6);
  EXPECT_EQ(SV::_LanguageMenuFirstTimeOpened, 1);

  // The first run's identity is persisted by that save.
  const eng::Preferences& prefs = app_->preferences();
  EXPECT_EQ(prefs.getInt("_Language"), 6);
  EXPECT_EQ(prefs.getInt("_LanguageMenuFirstTimeOpened"), 1);
  EXPECT_TRUE(std::regex_match(prefs.getString("pIdkey"),
                               std::regex("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")));
  EXPECT_TRUE(std::regex_match(prefs.getString("_PlayerNickname"), std::regex("^Player[1-9][0-9]{5}$")));
  EXPECT_EQ(prefs.getString("pIdkey"), SV::pId);
}

TEST_F(LobbyTest, AFailedDetectionLeavesEnglishAndTheFlagForTheMenuAndSavesNothing) {
  SV::_Language = 4;
  start();
  EXPECT_EQ(detections_, 1);
  EXPECT_EQ(SV::_Language, 0);
  EXPECT_EQ(SV::_LanguageMenuFirstTimeOpened, 0);
  EXPECT_FALSE(app_->preferences().hasKey("pIdkey"));
  EXPECT_TRUE(app_->preferences().values().empty());
}

TEST_F(LobbyTest, AStoredLanguageChoiceSkipsDetection) {
  start();  // first run: nothing stored, detection fails
  app_->preferences().setInt("_LanguageMenuFirstTimeOpened", 1);
  app_->preferences().setInt("_Language", 3);
  SV::restoreStartValues();
  detections_ = 0;
  // A second lobby in the same run sees the stored choice.
  ASSERT_TRUE(app_->runtime().scenes().loadNow("Scene_Lobby"));
  EXPECT_EQ(detections_, 0);
  EXPECT_EQ(SV::_Language, 3);
}

TEST_F(LobbyTest, SpaceOnTheFirstFrameOpensTheMenuAtOnceWithTheStoredSoundSetting) {
  struct Case {
    std::optional<int> stored;  // "SoundVolumeKey"; none: the value in memory stays
    int inMemory;
    float volumeDb;  // the mixer was at -20 dB before
  };
  const Case cases[] = {{1, 0, 0.0f}, {0, 1, -80.0f}, {2, 1, -20.0f}, {{}, 0, -80.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE("stored " + (c.stored ? std::to_string(*c.stored) : std::string("nothing")));
    SV::restoreStartValues();
    start();
    if (c.stored) app_->preferences().setInt("SoundVolumeKey", *c.stored);
    SV::_SoundVolume = c.inMemory;
    eng::AudioMixer& mixer = eng::AudioSystem::of(app_->runtime()).mixer();
    mixer.setFloat("volume", -20.0f);

    input_->tapKey(eng::Key::Space);
    app_->step();
    EXPECT_EQ(scene(), "Scene_Menu");
    EXPECT_EQ(app_->runtime().timeState().frameCount, 1);
    float db = 1;
    ASSERT_TRUE(mixer.getFloat("volume", db));
    EXPECT_FLOAT_EQ(db, c.volumeDb);
    app_.reset();
  }
}

TEST_F(LobbyTest, TapsWaitForTheLoadingToStopThenTheFadeOpensTheMenu) {
  start();
  eng::Object* loadingText = object("Loading Text");
  eng::Object* tapText = object("Tap To Start Text");
  ASSERT_TRUE(loadingText && tapText && object("Loading Image"));
  eng::Animator* fade = press()->_FadeAnimator.get();
  ASSERT_NE(fade, nullptr);
  EXPECT_FALSE(fade->enabled());

  // Taps before 5.5 s, by mouse and by touch, do nothing.
  runUntilTimer(0.5f);
  input_->click(0, {100, 100});
  runUntilTimer(5.0f);
  input_->tap(0, {200, 200});
  runUntilTimer(5.4f);
  EXPECT_FALSE(fade->enabled());
  EXPECT_FALSE(press()->_LoadingStopped);
  EXPECT_TRUE(loadingText->activeSelf());
  EXPECT_FALSE(tapText->activeSelf());

  // The frame whose timer first reaches 5.5 s stops the loading display, once.
  ASSERT_TRUE(app_->runUntil([&] { return press()->_LoadingStopped; }, 20));
  const float stoppedAt = press()->_Timer;
  EXPECT_GE(stoppedAt, 5.5f);
  EXPECT_LT(stoppedAt - app_->runtime().timeState().deltaTime, 5.5f);
  EXPECT_FALSE(loadingText->activeSelf());
  EXPECT_FALSE(object("Loading Image")->activeSelf());
  EXPECT_TRUE(tapText->activeSelf());
  loadingText->setActive(true);
  app_->run(30);
  EXPECT_TRUE(loadingText->activeSelf()) << "StopLoading ran again";
  EXPECT_FALSE(fade->enabled());

  // A tap now starts the fade; its end event loads the menu about a second later.
  input_->tap(1, {300, 300});
  app_->step();
  EXPECT_TRUE(fade->enabled());
  const int tapFrame = app_->runtime().timeState().frameCount;
  ASSERT_TRUE(app_->runUntil([&] { return scene() == "Scene_Menu"; }, 120));
  const int frames = app_->runtime().timeState().frameCount - tapFrame;
  EXPECT_GE(frames, 59);
  EXPECT_LE(frames, 61);
}

}  // namespace
}  // namespace game
