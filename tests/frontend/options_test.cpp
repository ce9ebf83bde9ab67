// The options panel of the menu and of a battle's pause menu, as shipped.
#include <gtest/gtest.h>

#include <string>

#include "core/pause_controller.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/io/preferences.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_slider.hpp"
#include "frontend/options_menu.hpp"
#include "tests/frontend/menu_support.hpp"

namespace game {
namespace {

using SV = SavedValues;
using testing::ShippedSceneTest;

// Fixture for the options panel. The panel changes SavedValues and passes them on to the renderer,
// the mixer and its own texts, so the helpers read those places separately and a test can see
// where the stored value and the applied one differ.
class OptionsTest : public ShippedSceneTest {
 protected:
  // The menu with its options panel open from the start, after the first frame.
  void menuOptions() {
    // Both values are needed before loading: with the language still unchosen the menu would open
    // no panel, and index 2 is the options panel. The ASSERT below leaves this helper alone, which
    // gtest allows because it returns void.
    SV::_LanguageMenuFirstTimeOpened = 1;
    SV::_IndexToOpen = 2;
    startApp();
    load("Scene_Menu");
    step();
    options_ = component<OptionsMenu>("Menu Canvas/Options Menu");
    ASSERT_NE(options_, nullptr);
  }
  std::string shown(const eng::Ref<eng::UiText>& text) const { return text->text; }
  // The level the renderer runs at. In the menu it can be lower than SV::_QualityLevel.
  int engineLevel() { return eng::RenderSystem::of(runtime()).quality().level; }
  float volume() {
    // Starts at 1, a value no test expects, so a failed read cannot pass for the 0 of sound on or
    // the -80 of sound off.
    float db = 1;
    eng::AudioMixer::main()->getFloat("volume", db);
    return db;
  }
  void press(const std::string& button) { click("Menu Canvas/Options Menu/" + button + " Button"); }

  OptionsMenu* options_ = nullptr;
};

TEST_F(OptionsTest, TheCyclesWrapShowTheirWordsAndOnlyGraphicsSaves) {
  // A width of 1000 makes the expected results easy to read: 750 is 75 percent of the stored
  // screen width, 800 is 80 percent.
  SV::_ScreenResX = 1000;
  SV::_ScreenResY = 500;
  menuOptions();
  EXPECT_EQ(shown(options_->_DifficultyText), "Easy");
  EXPECT_EQ(shown(options_->_GraphicsText), "Low");
  EXPECT_EQ(engineLevel(), 1) << "the menu's cap applies from the panel's first frame";

  for (const char* word : {"Normal", "Hard", "Easy"}) {
    press("Difficulty");
    EXPECT_EQ(shown(options_->_DifficultyText), word);
  }
  // The loop ended back on Easy, so one more press leaves difficulty 1: a value in memory that the
  // preferences do not have yet.
  press("Difficulty");
  EXPECT_EQ(SV::_Difficulty, 1);
  EXPECT_EQ(app_->preferences().getInt("DifficultyKey"), 0) << "not saved here";

  struct Step {
    int stored, engine, width;
    const char* word;
  };
  // Starting from stored level 1, the presses give 2, 3, 4, wrap to 0 and return to 1. The menu
  // holds the engine at 2 for the stored levels 3 and 4, while the width goes on to 800 and 1000.
  for (const Step s : {Step{2, 2, 750, "Medium"}, Step{3, 2, 800, "High"}, Step{4, 2, 1000, "Ultra"},
                       Step{0, 0, 650, "Very low"}, Step{1, 1, 700, "Low"}}) {
    SCOPED_TRACE(s.stored);
    press("Graphics");
    EXPECT_EQ(SV::_QualityLevel, s.stored);
    EXPECT_EQ(engineLevel(), s.engine);
    EXPECT_EQ(eng::RenderSystem::of(runtime()).screen().width, s.width) << "the stored level's resolution";
    EXPECT_EQ(shown(options_->_GraphicsText), s.word);
    EXPECT_EQ(app_->preferences().getInt("QualityLevelKey"), s.stored);
  }
  // The graphics button saves more than its own key, so the difficulty left at 1 above reaches the
  // preferences here.
  EXPECT_EQ(app_->preferences().getInt("DifficultyKey"), 1) << "the graphics save took it along";
}

TEST_F(OptionsTest, SoundAndAssistSwitchOnlyTheirTwoValuesAndTheSliderSetsTheSensitivity) {
  menuOptions();
  EXPECT_EQ(shown(options_->_VolumeText), "On");
  press("Sound");
  EXPECT_EQ(SV::_SoundVolume, 0);
  // Off is written to the mixer as -80 dB and on as 0 dB, so the two switch states can be told
  // apart by volume().
  EXPECT_EQ(volume(), -80.0f);
  EXPECT_EQ(shown(options_->_VolumeText), "Off");
  press("Sound");
  EXPECT_EQ(SV::_SoundVolume, 1);
  EXPECT_EQ(volume(), 0.0f);
  EXPECT_EQ(shown(options_->_VolumeText), "On");

  press("Shooting assist");
  EXPECT_EQ(SV::_ShootingAssist, 0);
  EXPECT_EQ(shown(options_->_AutomaticShootingText), "Off");

  // Values outside the tables stay, and so do their texts.
  SV::_SoundVolume = 5;
  SV::_ShootingAssist = -1;
  SV::_Difficulty = 7;
  SV::_QualityLevel = 9;
  press("Sound");
  press("Shooting assist");
  // Difficulty 7 and quality 9 have no word. Refresh leaves the earlier "Easy" and "Low" in place,
  // just as the two presses left the sound and assist values alone.
  options_->Refresh();
  EXPECT_EQ(SV::_SoundVolume, 5);
  EXPECT_EQ(SV::_ShootingAssist, -1);
  EXPECT_EQ(volume(), 0.0f);
  EXPECT_EQ(shown(options_->_VolumeText), "On");
  EXPECT_EQ(shown(options_->_AutomaticShootingText), "Off");
  EXPECT_EQ(shown(options_->_DifficultyText), "Easy");
  EXPECT_EQ(shown(options_->_GraphicsText), "Low");

  eng::UiSlider* slider = options_->_SensitivitySlider.get();
  // Moving the slider writes the sensitivity through its callback. Refresh works the other way,
  // from the stored value to the slider.
  slider->setValue(2.5f);
  EXPECT_FLOAT_EQ(SV::_LookSensitivity, 2.5f);
  SV::_LookSensitivity = 0.75f;
  options_->Refresh();
  EXPECT_FLOAT_EQ(slider->value(), 0.75f);
  EXPECT_FLOAT_EQ(SV::_LookSensitivity, 0.75f) << "the refresh does not call back";
  // Neither the slider nor Refresh saves, so 0.75 must not have reached the preferences.
  EXPECT_NE(app_->preferences().getFloat("LookSensitivityKey"), 0.75f);
}

TEST_F(OptionsTest, ThePrivacyButtonFollowsTheConsentGeography) {
  for (const auto geography : {eng::ConsentGeography::Gdpr, eng::ConsentGeography::Other}) {
    SCOPED_TRACE(eng::consentGeographyName(geography));
    SV::restoreStartValues();
    SV::_LanguageMenuFirstTimeOpened = 1;
    startApp();
    load("Scene_Menu");
    step();  // the advert set-up
    // The consent answer has to arrive before the panel opens, because the button's visibility is
    // read after the panel's first frame.
    ads_->completeInitialization(geography, 30);
    step();
    click("Menu Canvas/Tabs/Options Tab");
    step();  // the panel's first frame
    eng::Object* privacy = object("Menu Canvas/Options Menu/Privacy Button");
    EXPECT_EQ(privacy->activeSelf(), geography == eng::ConsentGeography::Gdpr);
    if (geography == eng::ConsentGeography::Gdpr) {
      click("Menu Canvas/Options Menu/Privacy Button");
      // The form is counted in the Gdpr pass alone, since in the other one the button is hidden.
      EXPECT_EQ(ads_->consentFormShows(), 1);
    }
    app_.reset();
  }
}

// Opens the panel the way a battle does, through the pause controller, and checks two things that
// differ from the menu: the quality level is not capped, and refreshing depends on the game's time
// scale.
TEST_F(OptionsTest, InABattleGraphicsApplyTheLevelAndAPausedPanelRefreshesEveryFrame) {
  startApp();
  SV::_LevelToLoad = "Sample_1";
  load("Scene_SampleBattle");
  step(2);
  PauseController* pause = runtime().findObjectOfType<PauseController>();
  pause->PauseGame();
  pause->GoToOptionsMenu();
  step();
  OptionsMenu* battle = component<OptionsMenu>("Canvas/OptionsMenu");
  ASSERT_NE(battle, nullptr);
  EXPECT_FALSE(battle->_IsMenu);
  // The same presses that stop at engine level 2 in the menu reach 3 and 4 here, and each is
  // saved.
  for (const int level : {2, 3, 4}) {
    battle->ChangeGraphics();
    EXPECT_EQ(engineLevel(), level) << "no cap outside the menu";
    EXPECT_EQ(app_->preferences().getInt("QualityLevelKey"), level);
  }

  // Paused: the timer stands still, so a change made elsewhere shows in the next frame, however late.
  step(120);
  SV::_Difficulty = 2;
  step();
  EXPECT_EQ(battle->_DifficultyText->text, "Hard");
  // Running: a second after opening the refreshes end.
  runtime().setTimeScale(1);
  // Enough frames to get past the second during which the panel still refreshes in running time.
  // The change to 0 below must then stay unseen.
  step(70);
  SV::_Difficulty = 0;
  step(3);
  EXPECT_EQ(battle->_DifficultyText->text, "Hard");
  // Each opening starts over.
  battle->object().setActive(false);
  battle->object().setActive(true);
  // Read without a step in between: enabling the panel refreshes it at once.
  EXPECT_EQ(battle->_DifficultyText->text, "Easy");
}

}  // namespace
}  // namespace game
