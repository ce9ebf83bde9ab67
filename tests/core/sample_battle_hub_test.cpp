// The shipped sample battle's hub, panels and info records, driven through their content bindings.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/core/sample_scene.hpp"
#include "core/game_controller.hpp"
#include "core/info_controller.hpp"
#include "core/level_setup.hpp"
#include "core/pause_controller.hpp"
#include "core/saved_values.hpp"
#include "core/scenes_controller.hpp"
#include "engine/app/app.hpp"
#include "engine/render/register.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_group.hpp"
#include "frontend/ad_manager.hpp"

namespace game {
void registerCoreTypes();
void registerFrontendTypes();

namespace {

// Starts the app on the sample battle but runs no frame, so each test decides how far the scene
// has come before it looks or presses.
class SampleBattleHub : public ::testing::Test {
 protected:
  // The saved values are reset and the types registered before the app starts, because the scene
  // and its components are created from them.
  void SetUp() override {
    SavedValues::restoreStartValues();
    eng::registerRenderTypes();
    registerCoreTypes();
    registerFrontendTypes();
    const eng::AppConfig cfg = test::sampleBattleConfig();
    app_ = std::make_unique<eng::App>(cfg);
    ASSERT_TRUE(app_->start());
  }
  void TearDown() override {
    app_.reset();
    SavedValues::restoreStartValues();
  }
  // Objects by name, inactive ones included.
  eng::Object* find(const std::string& name) const {
    for (eng::Object* o : app_->runtime().objects())
      if (o && o->name() == name) return o;
    return nullptr;
  }
  bool shown(const std::string& name) const {
    const eng::Object* o = find(name);
    return o && o->activeInHierarchy();
  }
  // Runs the button's bindings directly instead of sending a touch, so neither the button's place
  // on the screen nor its visibility matters. The object must carry a UiButton. A failed ASSERT
  // returns from this helper only, and the test goes on.
  void press(const std::string& button) {
    eng::Object* o = find(button);
    ASSERT_NE(o, nullptr) << button;
    o->getComponent<eng::UiButton>()->onClick.invoke();
  }

  std::unique_ptr<eng::App> app_;
};

TEST_F(SampleBattleHub, HubFindsItsManagersAndTheFadeOpensTheScene) {
  // The managers are checked before the first frame, so starting the app must be enough for the
  // hub to find them.
  GameController* hub = GameController::_I.get();
  ASSERT_NE(hub, nullptr);
  EXPECT_NE(hub->ModeManager(), nullptr);
  EXPECT_NE(hub->ScenesController(), nullptr);
  EXPECT_NE(hub->PauseController(), nullptr);
  EXPECT_NE(hub->InfoController(), nullptr);
  EXPECT_NE(hub->AudioManager(), nullptr);
  EXPECT_NE(hub->AdManager(), nullptr);     // found in the scene
  EXPECT_NE(hub->LevelSetup(), nullptr);    // found in the scene
  EXPECT_NE(hub->TutorialController(), nullptr);  // the sample battle is the first battle

  app_->run(1);
  const eng::UiGroup* fade = find("UIfade")->getComponent<eng::UiGroup>();
  // The controller has to hold the very group that the scene calls UIfade, not merely some group.
  EXPECT_EQ(hub->ScenesController()->_UIFade.get(), fade);
  EXPECT_EQ(fade->alpha, 1.0f);
  // After 81 frames in all the fade is fully clear and the late objects are on, but the loading
  // text outlasts it and is gone only by frame 181.
  app_->run(80);
  EXPECT_EQ(fade->alpha, 0.0f);
  EXPECT_TRUE(shown("Late Objects"));
  EXPECT_TRUE(shown("Loading Text"));
  app_->run(100);
  EXPECT_FALSE(shown("Loading Text"));
}

TEST_F(SampleBattleHub, InfoButtonsOpenTheirRecordInTheLanguage) {
  app_->run(2);
  // Changed after the scene has loaded, so the German text shows that the language is read when
  // the button is pressed.
  SavedValues::_Language = 2;  // German
  press("Build Info Button");
  EXPECT_TRUE(shown("InfoBox"));
  EXPECT_TRUE(shown("Tab2"));
  EXPECT_EQ(find("Info Head")->getComponent<eng::UiText>()->text, "Baumodus");
  EXPECT_EQ(eng::Time::timeScale(), 0.0f);
  press("Info Close Button");
  EXPECT_FALSE(shown("InfoBox"));
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);

  // The strategy overlay's button opens its own record and tab.
  SavedValues::_Language = 0;
  press("RTS Info Button");
  EXPECT_TRUE(shown("Tab1"));
  EXPECT_FALSE(shown("Tab2"));
  EXPECT_EQ(find("Info Head")->getComponent<eng::UiText>()->text, "Strategy mode");
}

TEST_F(SampleBattleHub, PauseButtonsRunThePauseMenu) {
  app_->run(2);
  press("Build Pause Button");
  EXPECT_TRUE(shown("PauseMenu"));
  EXPECT_FALSE(shown("BuildCanvas"));
  EXPECT_EQ(eng::Time::timeScale(), 0.0f);
  press("Restart Button");
  EXPECT_TRUE(shown("RestartAskMenu"));
  press("Restart No Button");
  EXPECT_TRUE(shown("PauseMenu"));
  // The pause began from the build overlay, so that is the one to come back, even after the detour
  // through the restart question.
  press("Continue Button");
  EXPECT_TRUE(shown("BuildCanvas"));
  EXPECT_FALSE(shown("PauseMenu"));
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);

  // Restarting from the pause menu reloads the battle once the panel is opaque.
  press("Build Pause Button");
  press("Restart Button");
  press("Restart Yes Button");
  // The scene has the same name before and after a restart, so only the load count can show that
  // it was loaded again. The wait allows up to 200 frames for the fade to finish.
  const int loads = app_->runtime().scenes().loadCount();
  EXPECT_TRUE(app_->runUntil([&] { return app_->runtime().scenes().loadCount() != loads; }, 200));
  EXPECT_EQ(app_->runtime().scenes().activeName(), "Scene_SampleBattle");
}

}  // namespace
}  // namespace game
