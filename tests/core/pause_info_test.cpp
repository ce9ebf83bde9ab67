// The pause menu and the info boxes: which panels show, the time scale, and the texts in the language.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/info_box.hpp"
#include "frontend/localization_text.hpp"
#include "hub_fixture.hpp"

namespace game {
namespace {

using testing_hub::HubOptions;
using testing_hub::HubWorld;

class PauseMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w.addHubScene("Scene_Battle");
    w.start("Scene_Battle");
    w.step();
  }
  // A null overlay hides them all. The null test has to come first, because comparing a
  // std::string with a null pointer is undefined.
  void showOnly(const char* overlay) {
    for (const char* o : HubWorld::kOverlays) w.object(o)->setActive(overlay && std::string(o) == overlay);
  }
  HubWorld w;
};

TEST_F(PauseMenuTest, PauseStopsTimeAndContinueRestoresTheOverlayThatWasUp) {
  struct Case {
    const char* shown;     // overlay up when pausing (null: none)
    const char* restored;  // overlay shown after continuing
  };
  // The build overlay wins over the strategy one; with neither, first person comes back.
  for (const Case c : {Case{"BuildCanvas", "BuildCanvas"}, Case{"RTSCanvas", "RTSCanvas"},
                       Case{"FPSCanvas", "FPSCanvas"}, Case{nullptr, "FPSCanvas"}}) {
    SCOPED_TRACE(c.restored);
    showOnly(c.shown);
    // Two overlays are up in this case alone, so it is the one that proves the build overlay's
    // precedence. The expected state after continuing still has RTSCanvas hidden.
    if (c.shown && std::string(c.shown) == "BuildCanvas") w.object("RTSCanvas")->setActive(true);
    // All four cases share one world and its click counter, so the count is taken anew and
    // compared as a difference: pausing, opening the options and continuing make three.
    const int clicks = w.clicks();
    w.pause()->PauseGame();
    EXPECT_EQ(eng::Time::timeScale(), 0.0f);
    for (const char* o : HubWorld::kOverlays) EXPECT_FALSE(w.shown(o)) << o;
    EXPECT_TRUE(w.shown("PauseMenu"));

    // Continuing straight from the options, without going back to the pause menu, shows that
    // ContinueGame closes whichever menu is up.
    w.pause()->GoToOptionsMenu();
    EXPECT_TRUE(w.shown("OptionsMenu"));
    EXPECT_FALSE(w.shown("PauseMenu"));

    w.pause()->ContinueGame();
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    for (const char* o : HubWorld::kOverlays) EXPECT_EQ(w.shown(o), std::string(o) == c.restored) << o;
    for (const char* m : HubWorld::kMenus) EXPECT_FALSE(w.shown(m)) << m;
    EXPECT_EQ(w.clicks(), clicks + 3);
  }
}

TEST_F(PauseMenuTest, EachMenuButtonShowsOnlyItsPanel) {
  struct Case {
    // A pointer to member lets one loop call four different methods on the controller.
    void (PauseController::*press)();
    const char* panel;
  };
  for (const Case c : {Case{&PauseController::GoToMainPauseMenu, "PauseMenu"},
                       Case{&PauseController::GoToQuitAskMenu, "QuitAskMenu"},
                       Case{&PauseController::GoToRestartAskMenu, "RestartAskMenu"},
                       Case{&PauseController::GoToOptionsMenu, "OptionsMenu"}}) {
    // Every menu is switched on first, so a method that shows its own panel without hiding the
    // other ones fails.
    for (const char* m : HubWorld::kMenus) w.object(m)->setActive(true);
    (w.pause()->*c.press)();
    for (const char* m : HubWorld::kMenus) EXPECT_EQ(w.shown(m), std::string(m) == c.panel) << m;
    for (const char* o : HubWorld::kOverlays) EXPECT_FALSE(w.shown(o)) << o;
  }
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);  // the sub-menus leave the time scale alone
}

TEST_F(PauseMenuTest, DisableAllCanvasesHidesOverlaysMenusAndInfoBoxes) {
  for (const char* o : HubWorld::kOverlays) w.object(o)->setActive(true);
  for (const char* m : HubWorld::kMenus) w.object(m)->setActive(true);
  for (const char* p : HubWorld::kInfoPanels) w.object(p)->setActive(true);
  // The time scale is set to 0 beforehand, since a check against the usual 1 could not tell an
  // untouched scale from one set back to 1.
  w.runtime().setTimeScale(0);
  w.pause()->DisableAllCanvases();
  for (const char* o : HubWorld::kOverlays) EXPECT_FALSE(w.shown(o)) << o;
  for (const char* m : HubWorld::kMenus) EXPECT_FALSE(w.shown(m)) << m;
  for (const char* p : HubWorld::kInfoPanels) EXPECT_FALSE(w.shown(p)) << p;
  EXPECT_EQ(eng::Time::timeScale(), 0.0f);
  EXPECT_EQ(w.clicks(), 0);
}

// An info box record whose head and content come from two localization components in the scene.
class InfoBoxTest : public ::testing::Test {
 protected:
  // The extra hook puts two more named objects into the scene, and they get their text components
  // only after the start. Just the English and German texts are filled in, which the test with an
  // untranslated language relies on.
  void SetUp() override {
    HubOptions options;
    options.extra = [](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      for (const char* name : {"Head Texts", "Content Texts"}) objects[name] = batch.createObject(name);
    };
    w.addHubScene("Scene_Battle", options);
    w.start("Scene_Battle");
    head = w.object("Head Texts")->addComponent<LocalizationText>();
    head->_EnglishText = "Build mode";
    head->_GermanText = "Baumodus";
    content = w.object("Content Texts")->addComponent<LocalizationText>();
    content->_EnglishText = "Place your units.";
    content->_GermanText = "Stelle deine Einheiten auf.";
    // The record refers to the components rather than holding copies of their texts, so the words
    // are looked up when the box opens.
    box._LocalizedHeaderText = head;
    box._LocalizedContentText = content;
    box.name = "Build mode";
    w.step();
  }
  // Reads the text component in the scene, that is what the player sees. The record's own _Head is
  // a separate value and is checked apart from it.
  std::string shownHead() const { return w.component<eng::UiText>("Info Head")->text; }
  std::string shownContent() const { return w.component<eng::UiText>("Info Content")->text; }

  // Declared first and so destroyed last: the pointers below lead to components that live in this
  // world's scene.
  HubWorld w;
  LocalizationText* head = nullptr;
  LocalizationText* content = nullptr;
  InfoBox box;
};

TEST_F(InfoBoxTest, SecondLanguageShownAlsoWhenReopenedAndTimeStopsUntilClosed) {
  // The language is static state read when a box opens, so it is set before LightBoxView.
  SavedValues::_Language = 2;  // German
  w.info()->LightBoxView(box);
  EXPECT_TRUE(w.shown("InfoBox"));
  EXPECT_EQ(eng::Time::timeScale(), 0.0f);
  EXPECT_EQ(shownHead(), "Baumodus");
  EXPECT_EQ(shownContent(), "Stelle deine Einheiten auf.");
  EXPECT_EQ(box._Head, "Baumodus");
  EXPECT_EQ(w.clicks(), 1);

  w.info()->CloseLightBoxView();
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  for (const char* p : HubWorld::kInfoPanels) EXPECT_FALSE(w.shown(p)) << p;
  EXPECT_EQ(w.clicks(), 2);

  // Reopening reads the translations again, whatever the record held in between.
  box._Head = "stale";
  // Both the record and the text on screen are spoilt, so the checks pass only if opening writes
  // both again.
  w.object("Info Head")->getComponent<eng::UiText>()->text = "stale";
  w.info()->LightBoxView(box);
  EXPECT_EQ(shownHead(), "Baumodus");
  EXPECT_EQ(box._Head, "Baumodus");

  // An empty translation stays empty rather than falling back to English.
  w.info()->CloseBox();
  EXPECT_EQ(eng::Time::timeScale(), 0.0f);  // CloseBox leaves the time scale alone
  SavedValues::_Language = 7;  // Czech, not translated here
  w.info()->LightBoxView(box);
  EXPECT_EQ(shownHead(), "");
}

TEST_F(InfoBoxTest, TheRecordsNamePicksTheTab) {
  // An empty tab name equals none of the three, so "Other help" must show no tab. The map runs in
  // key order, which puts that record straight after "FPS mode", and Tab3 must not linger.
  const std::map<std::string, std::string> tabs = {
      {"Build mode", "Tab2"}, {"Strategy mode", "Tab1"}, {"FPS mode", "Tab3"}, {"Other help", ""}};
  for (const auto& [name, tab] : tabs) {
    SCOPED_TRACE(name);
    box.name = name;
    w.info()->LightBoxView(box);
    for (const char* t : {"Tab1", "Tab2", "Tab3"}) EXPECT_EQ(w.shown(t), tab == t) << t;
    w.info()->CloseLightBoxView();
  }
}

}  // namespace
}  // namespace game
