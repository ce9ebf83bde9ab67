// The main menu as shipped: creation, tabs, the army choice, the level select and the small menu parts.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/army.hpp"
#include "engine/base/log.hpp"
#include "engine/io/preferences.hpp"
#include "engine/platform/app_version.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_group.hpp"
#include "frontend/ddol_script.hpp"
#include "frontend/level_menu_button.hpp"
#include "frontend/menu_back_from_community_maps.hpp"
#include "frontend/menu_character_rotate.hpp"
#include "frontend/menu_chapter_controller.hpp"
#include "frontend/rating_activator.hpp"
#include "frontend/rating_stars_update.hpp"
#include "tests/frontend/menu_support.hpp"
#include "tests/frontend/support.hpp"

namespace game {
namespace {

using SV = SavedValues;
using testing::ShippedSceneTest;

// Has to equal the size of the menu's _Submenu list: only() builds strings of this length, and
// tabs() yields one character per entry, so a new panel changes both sides of the comparisons. The
// first test's "000000000" and the warning text "no panel 9 among 9" spell the number out and need
// the same change.
constexpr int kPanels = 9;

// Fixture for tests on the shipped menu scene. A test puts its SavedValues in place before
// load("Scene_Menu"), because the menu picks its panel, chapter and locks from them while it is
// created. The helpers look objects up again on each call, so they stay valid in tests that drop
// app_ and load the scene anew within a loop.
class MenuTest : public ShippedSceneTest {
 protected:
  MenuController* menu() const { return MenuController::_I.get(); }
  // Which of the tab panels are active, as a string of 0s and 1s in panel order.
  std::string tabs() const {
    // An empty entry reads as '0', the same as a closed panel, so the string keeps one character
    // per entry and positions still match panel indexes.
    std::string s;
    for (const eng::Ref<eng::Object>& p : menu()->_Submenu) s += p && p->activeSelf() ? '1' : '0';
    return s;
  }
  // Builds the expected tabs() string for one open panel: only(1) is "010000000". The index must
  // lie in 0 to kPanels - 1, as it is used directly as a string position.
  static std::string only(int panel) {
    std::string s(kPanels, '0');
    s[static_cast<size_t>(panel)] = '1';
    return s;
  }
  // Takes the button's place in the scene, 1 to 27, not the level it stands for: in chapter 2,
  // button 1 is level 28.
  LevelMenuButton* levelButton(int i) const {
    return component<LevelMenuButton>("Menu Canvas/Level Menu/Levels/Level Button " + std::to_string(i));
  }
  // The controller sits on the level panel itself, so this lookup names the panel and no child of
  // it.
  MenuChapterController* chapters() const { return component<MenuChapterController>("Menu Canvas/Level Menu"); }
};

// Each case starts a fresh app with every handed-over value set away from its reset state, then
// loads the menu once. No frame is stepped, so all the checks concern what creation alone did.
TEST_F(MenuTest, CreationOpensTheAskedPanelResetsTheHandedOverValuesAndSaves) {
  struct Case {
    const char* what;
    // Zero stands for a player who has not yet passed the language menu. That case outranks the
    // name, the index and the barracks flag: no panel opens.
    int languageChosen;
    std::string menuToOpen;
    // Counts when no name is given. With "Levels" and 3 the name wins and panel 1 opens; with an
    // empty name and 3, panel 3 opens; 42 falls back to panel 0.
    int indexToOpen;
    // Leads to panel 1 whatever the index says: the last case asks for index 2 and still expects
    // only(1).
    bool backFromBarracks;
    std::string tabs;
    bool languageMenu;
  };
  const Case cases[] = {
      {"first visit", 0, "Levels", 3, true, "000000000", true},
      {"a named menu", 1, "Levels", 3, false, only(1), false},
      {"an index", 1, "", 3, false, only(3), false},
      {"an index no panel has", 1, "", 42, false, only(0), false},
      {"back from the barracks", 1, "", 2, true, only(1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SavedValues are static and outlive app_, so without this a case would start from what the
    // one before it left behind.
    SV::restoreStartValues();
    startApp();
    SV::_LanguageMenuFirstTimeOpened = c.languageChosen;
    SV::_MenuToOpen = c.menuToOpen;
    SV::_IndexToOpen = c.indexToOpen;
    SV::_BackFromBarracks = c.backFromBarracks;
    SV::_EnemyAIstartCommand = 2;
    SV::_LevelRain = SV::_LevelSnow = SV::_LevelDayTime = SV::_LevelFog = 3;
    SV::_CreateCloneOnBeginning = false;
    SV::_LoadSandboxScene = "My map";
    SV::_LoadAutoSave = true;
    SV::ActualOpenedLevelOwnerId = "someone";
    SV::_BriefingText = "Hold the bridge";
    SV::_Gold = 777;  // a value nobody saved yet
    load("Scene_Menu");

    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(tabs(), c.tabs);
    EXPECT_EQ(object("Language Menu")->activeSelf(), c.languageMenu);
    EXPECT_EQ(SV::_LanguageMenuFirstTimeOpened, 1);
    // On a first visit the name opened nothing, so it must still be there for a later load; in the
    // other cases it has to be empty, or the next visit would open the same panel again.
    EXPECT_EQ(SV::_MenuToOpen, c.languageChosen ? "" : c.menuToOpen) << "cleared once it opened its panel";
    EXPECT_FALSE(SV::_BackFromBarracks);
    EXPECT_EQ(SV::_EnemyAIstartCommand, 0);
    // The four started at 3 each, so one sum covers them: a single value left alone gives 3, all
    // four give 12.
    EXPECT_EQ(SV::_LevelRain + SV::_LevelSnow + SV::_LevelDayTime + SV::_LevelFog, 0);
    EXPECT_TRUE(SV::_CreateCloneOnBeginning);
    EXPECT_EQ(SV::_LoadSandboxScene, "");
    EXPECT_FALSE(SV::_LoadAutoSave);
    EXPECT_EQ(SV::ActualOpenedLevelOwnerId, "");
    EXPECT_EQ(SV::_BriefingText, "");
    // Full alpha straight after loading: the menu starts covered, and the fade has had no frame in
    // which to clear.
    EXPECT_EQ(component<eng::UiGroup>("Fade Canvas/UIfade")->alpha, 1.0f);
    // 777 existed in memory alone, so finding it in the preferences proves that creation saved the
    // values, including one the menu itself did not change.
    EXPECT_EQ(app_->preferences().getInt("GoldKey"), 777);
    EXPECT_EQ(app_->preferences().getInt("_LanguageMenuFirstTimeOpened"), 1);
    // The app goes before the next pass starts another one.
    app_.reset();
  }
}

TEST_F(MenuTest, TabsCloseTheOthersClickAndAWrongIndexChangesNothing) {
  SV::_LanguageMenuFirstTimeOpened = 1;
  startApp();
  load("Scene_Menu");
  step();
  // Later counts are taken relative to this one, so the test depends on how many clicks the
  // presses add and not on what was alive already.
  const int clicksBefore = clicksAlive();
  click("Menu Canvas/Tabs/Options Tab");
  EXPECT_EQ(tabs(), only(2));
  click("Menu Canvas/Options Menu/Back Button");
  EXPECT_EQ(tabs(), only(0));
  click("Menu Canvas/Main Menu/Quit Button");
  EXPECT_EQ(tabs(), only(3));
  EXPECT_EQ(clicksAlive(), clicksBefore + 3);

  eng::LogCapture log;
  // The two nearest indexes outside the valid range: 9 is one past the last panel, -1 one below
  // the first. Both must leave panel 3 open.
  menu()->OpenSubmenu(kPanels);
  menu()->OpenSubmenu(-1);
  EXPECT_EQ(tabs(), only(3));
  EXPECT_TRUE(log.contains(eng::LogLevel::Warning, "MenuController - OpenSubmenu(): no panel 9 among 9"));
  // A refused index is silent as well: the count stays at the three clicks from the real presses.
  EXPECT_EQ(clicksAlive(), clicksBefore + 3);

  // Opening the quit panel must not quit by itself; the request comes with the Yes button.
  EXPECT_FALSE(runtime().quitRequested());
  click("Menu Canvas/Quit Menu/Yes Button");
  EXPECT_TRUE(runtime().quitRequested());
  EXPECT_EQ(clicksAlive(), clicksBefore + 4);
}

TEST_F(MenuTest, ArmyChoiceSetsTheSideAndArmyAndOpensTheLevelMenuWithItsFlag) {
  SV::_LanguageMenuFirstTimeOpened = 1;
  startApp();
  load("Scene_Menu");
  step();
  const eng::UiImage* flag = component<eng::UiImage>("Menu Canvas/Level Menu/Flag");
  // Ending on side 0 matters for the sandbox part below: its German button then has to turn both
  // side values back to 1 to pass.
  for (const int side : {1, 0}) {
    SCOPED_TRACE(side);
    click("Menu Canvas/Main Menu/Campaign Button");
    EXPECT_EQ(tabs(), only(4));
    click(side == 0 ? "Menu Canvas/Army Choice Menu/Allied Button" : "Menu Canvas/Army Choice Menu/German Button");
    // The pairing goes by side number and not by the words: side 0, the Allied button, expects
    // _UkArmy, and side 1, the German button, expects _UsArmy.
    const eng::Asset<Army>& army = side == 0 ? menu()->_UkArmy : menu()->_UsArmy;
    EXPECT_EQ(SV::_SetArmy.get(), army.get());
    EXPECT_EQ(SV::_Faction, side);
    EXPECT_EQ(SV::_FactionSandbox, side);
    EXPECT_EQ(tabs(), only(1));
    // Without this, a missing flag on the army and an empty image would compare equal and the next
    // check would pass for nothing.
    ASSERT_NE(army->_SmallFlag, nullptr);
    EXPECT_EQ(flag->sprite, army->_SmallFlag);
  }
  // The sandbox choice sets both side values and opens the save list.
  click("Menu Canvas/Main Menu/Sandbox Button");
  EXPECT_EQ(tabs(), only(5));
  click("Menu Canvas/Sandbox Side Menu/German Button");
  EXPECT_EQ(SV::_Faction, 1);
  EXPECT_EQ(SV::_FactionSandbox, 1);
  EXPECT_EQ(tabs(), only(6));
}

// Loads the level panel with different sides and unlock counters, and checks that chapter,
// numbers, locks and stars all follow the chosen side's data. The other side's counter is often
// set high, so reading the wrong one shows up: Allied 5 beside German 40 must stay in chapter 1.
TEST_F(MenuTest, LevelSelectFollowsTheSidesCountersAndStars) {
  struct Case {
    const char* what;
    // The two counters hold the highest playable level of their side. Level 27 still belongs to
    // chapter 1, and 28 is the first to open chapter 2.
    int side, allies, german;
    int chapter;       // opened
    int buttonsShown;  // of 27
    // Button numbers, not levels. With the German counter at 30, button 3 is level 30 and plays,
    // while button 4 is level 31 and is locked.
    std::vector<std::pair<int, bool>> unlocked;  // button, playable
    std::vector<std::pair<int, int>> stars;      // button, star object shown (0: none)
  };
  // Stars: Allied 3, 2, 1, 0, 7, ... from level 1 and 2 at level 28; German 1 at level 1, 3 at level 28.
  const Case cases[] = {
      {"Allied at the end of chapter 1", 0, 27, 1, 1, 27,
       {{1, true}, {26, true}, {27, true}}, {{1, 3}, {2, 2}, {3, 1}, {4, 0}, {5, 0}}},
      {"Allied in chapter 1", 0, 5, 40, 1, 27, {{5, true}, {6, false}, {27, false}}, {{1, 3}}},
      {"Allied past chapter 1", 0, 28, 1, 2, 13, {{1, true}, {2, false}, {13, false}}, {{1, 2}}},
      {"German past chapter 1", 1, 1, 30, 2, 13, {{3, true}, {4, false}}, {{1, 3}}},
      {"German at the start", 1, 40, 1, 1, 27, {{1, true}, {2, false}}, {{1, 1}, {2, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SV::restoreStartValues();
    SV::_LanguageMenuFirstTimeOpened = 1;
    SV::_IndexToOpen = 1;
    SV::_Faction = c.side;
    SV::_LevelUnlockedAllies = c.allies;
    SV::_LevelUnlockedGerman = c.german;
    // The star arrays count from 0, so index 0 is level 1 and index 27 is level 28, which is
    // button 1 of chapter 2. The 7 at index 4 is outside the ratings 0 to 3, and button 5 must
    // show no star object for it.
    SV::_USLevelStars[0] = 3;
    SV::_USLevelStars[1] = 2;
    SV::_USLevelStars[2] = 1;
    SV::_USLevelStars[4] = 7;
    SV::_USLevelStars[27] = 2;
    SV::_GERLevelStars[0] = 1;
    SV::_GERLevelStars[27] = 3;
    startApp();
    load("Scene_Menu");
    EXPECT_EQ(SV::_Chapter, c.chapter);
    EXPECT_EQ(component<eng::UiText>("Menu Canvas/Level Menu/Chapter Text")->text,
              "Chapter " + std::to_string(c.chapter));
    int shown = 0;
    // Chapter 1 fills all 27 buttons. Chapter 2 has 13 levels, so buttons 14 to 27 must be hidden.
    for (int i = 1; i <= 27; ++i) shown += levelButton(i)->object().activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, c.buttonsShown);
    // Chapter 1 begins at level 1, chapter 2 at 1 + 27 = 28. With 13 buttons shown, the last label
    // is 28 + 13 - 1 = 40.
    const int first = 1 + 27 * (c.chapter - 1);
    EXPECT_EQ(levelButton(1)->_LevelNumberText->text, std::to_string(first));
    EXPECT_EQ(levelButton(c.buttonsShown)->_LevelNumberText->text, std::to_string(first + c.buttonsShown - 1));
    for (const auto& [i, playable] : c.unlocked) {
      SCOPED_TRACE("button " + std::to_string(i));
      LevelMenuButton* b = levelButton(i);
      // Lock picture and button state are checked as a pair, since a button that looks locked but
      // reacts, or the reverse, would otherwise slip through.
      EXPECT_EQ(b->_LockedVisual->enabled(), !playable);
      EXPECT_EQ(b->_Button->interactable, playable);
    }
    for (const auto& [i, count] : c.stars) {
      SCOPED_TRACE("stars of button " + std::to_string(i));
      // The three objects are alternatives, not a row that fills up: a rating of 3 shows _3star
      // alone, and a rating of 0 shows none of them.
      const RatingActivator* r = levelButton(i)->_RatingActivator.get();
      EXPECT_EQ(r->_1star->activeSelf(), count == 1);
      EXPECT_EQ(r->_2star->activeSelf(), count == 2);
      EXPECT_EQ(r->_3star->activeSelf(), count == 3);
    }
    app_.reset();
  }
}

// Side 2 is neither army, so no counter picks the chapter and the stored one stays. The test then
// uses the chapter button to go from 2 to 1 and back, which also refills the level buttons.
TEST_F(MenuTest, OtherSidesKeepTheChapterAndTheChapterButtonSwitches) {
  SV::_LanguageMenuFirstTimeOpened = 1;
  SV::_IndexToOpen = 1;
  SV::_Faction = 2;
  SV::_Chapter = 2;
  SV::_LevelUnlockedAllies = 40;
  // Set apart from the Allied 40 so that the source of the lock is visible: with 29, button 2
  // (level 29) plays and button 3 (level 30) does not, while 40 would open both.
  SV::_LevelUnlockedGerman = 29;
  // Index 27 is level 28, shown on button 1 in chapter 2, so reading the Allied stars for this
  // side would light that button's third star.
  SV::_USLevelStars[27] = 3;
  startApp();
  load("Scene_Menu");
  EXPECT_EQ(SV::_Chapter, 2);
  // Not one of the two armies: no stars are set, and the lock follows the German counter.
  EXPECT_FALSE(levelButton(1)->_RatingActivator->_3star->activeSelf());
  EXPECT_TRUE(levelButton(2)->_Button->interactable);
  EXPECT_FALSE(levelButton(3)->_Button->interactable);

  const int clicksBefore = clicksAlive();
  click("Menu Canvas/Level Menu/Chapter Button");
  EXPECT_EQ(SV::_Chapter, 1);
  EXPECT_EQ(component<eng::UiText>("Menu Canvas/Level Menu/Chapter Text")->text, "Chapter 1");
  EXPECT_TRUE(levelButton(27)->object().activeSelf());
  EXPECT_EQ(levelButton(27)->_LevelNumberText->text, "27");
  click("Menu Canvas/Level Menu/Chapter Button");
  EXPECT_EQ(SV::_Chapter, 2);
  // Button 14 is the first one past chapter 2's 13 levels, so it must disappear again after having
  // been shown in chapter 1.
  EXPECT_FALSE(levelButton(14)->object().activeSelf());
  EXPECT_EQ(clicksAlive(), clicksBefore + 2) << "the chapter sound";
  // A chapter outside the pair 1 and 2 has no partner to switch to, and the call leaves it as it
  // is.
  SV::_Chapter = 5;
  chapters()->ChangeChapter();
  EXPECT_EQ(SV::_Chapter, 5);
}

// With the counter at 4, button 4 is the last that plays and button 5 the first that is locked, so
// the two presses test both sides of the limit.
TEST_F(MenuTest, ALevelPressSetsTheLevelAndFadesToTheChaptersScene) {
  SV::_LanguageMenuFirstTimeOpened = 1;
  SV::_IndexToOpen = 1;
  SV::_LevelUnlockedAllies = 4;
  startApp();
  load("Scene_Menu");
  // The scene starts with the fade at alpha 1. The presses are made once it has cleared, and the
  // bound of 200 turns a fade that never clears into a failure.
  ASSERT_TRUE(app_->runUntil([&] { return component<eng::UiGroup>("Fade Canvas/UIfade")->alpha == 0; }, 200));

  click("Menu Canvas/Level Menu/Levels/Level Button 5");  // locked: no reaction
  EXPECT_EQ(SV::_ActualLevelIndex, 0);
  click("Menu Canvas/Level Menu/Levels/Level Button 4");
  EXPECT_EQ(SV::_ActualLevelIndex, 4);
  EXPECT_EQ(SV::_LevelToLoad, "Sample_2");
  // The press sets the values at once, but the menu stays loaded while the fade runs; the scene
  // changes some frames later.
  EXPECT_EQ(scene(), "Scene_Menu");
  ASSERT_TRUE(stepUntilScene("Scene_SampleBattle"));
  // The level name has to survive the scene change as well, not just the press.
  EXPECT_EQ(SV::_LevelToLoad, "Sample_2");
}

// Drags the pointer across the model with simulated input and compares the turn with the mouse
// axis measured by a probe in the same frames. The test therefore needs no fixed relation between
// pixels and axis units.
TEST_F(MenuTest, TheSoldierTurnsUnderADragThatBeganOnItUntilTheRelease) {
  SV::_LanguageMenuFirstTimeOpened = 1;
  startApp();
  load("Scene_Menu");
  step();
  // The model turns in the input phase; the axis it reads is the frame's, so a later component sees it too.
  struct AxisProbe : eng::Component {
    // Adds up the axis over the frames since it was last set to 0, which the test does once the
    // button is down.
    float sum = 0;
    void onFrame() override { sum += eng::Input::get().axis("Mouse X"); }
  };
  eng::Object* soldier = object("Menu Soldier");
  MenuCharacterRotate* rotate = soldier->getComponent<MenuCharacterRotate>();
  AxisProbe* probe = runtime().createObject("Probe")->addComponent<AxisProbe>();
  const eng::Camera* cam = eng::Camera::primary(runtime());
  // Aims 0.9 units above the object's position, so that the press lands on the body and not at its
  // origin.
  const eng::Vec3 p = cam->worldToScreenPoint(soldier->transform().position() + eng::Vec3(0, 0.9f, 0));
  const eng::Vec2 at(p.x, p.y);
  const float startYaw = soldier->transform().localEulerAngles().y;

  // The pointer reaches the soldier in a frame of its own before the press, so this jump is not
  // part of the drag.
  input().mouseMove(at);
  step();
  input().mouseDown(0, at);
  step();
  EXPECT_TRUE(rotate->_Nakliklej);
  probe->sum = 0;
  for (int i = 1; i <= 5; ++i) {
    // Offsets are measured from the press point: 40, 80 and so on up to 200, which moves the
    // pointer by 40 in each frame. The release below happens at 200 too and so adds no motion.
    input().mouseMove(at + eng::Vec2(40.0f * static_cast<float>(i), 0));
    step();
  }
  // With no axis movement the expected angle would equal the starting one, and a model that never
  // turned would pass.
  ASSERT_NE(probe->sum, 0.0f);
  // One axis unit turns the model by 600 * -0.017453292, about -10.47 degrees. Starting at 180
  // with a sum of 3 gives about 148.6. Adding 720 keeps the dividend positive, because fmod keeps
  // its sign and the angle read back is compared within 0 to 360.
  const float expected = std::fmod(startYaw + probe->sum * 600 * -0.017453292f + 720, 360);
  EXPECT_NEAR(soldier->transform().localEulerAngles().y, expected, 1e-3);

  input().mouseUp(0, at + eng::Vec2(200, 0));
  step();
  EXPECT_FALSE(rotate->_Nakliklej);
  const float released = soldier->transform().localEulerAngles().y;
  input().mouseMove(at + eng::Vec2(400, 0));
  step(2);
  // Exact equality is right here: after the release nothing may touch the rotation, so not even
  // rounding can differ.
  EXPECT_EQ(soldier->transform().localEulerAngles().y, released);
}

TEST_F(MenuTest, TheVersionLabelReadsTheApplicationVersion) {
  SV::_LanguageMenuFirstTimeOpened = 1;
  startApp();
  load("Scene_Menu");
  step();
  EXPECT_EQ(component<eng::UiText>("Menu Canvas/Main Menu/Version")->text, "v" + eng::applicationVersion());
}

// --- Small parts, built in code ----------------------------------------------------------------------------

using SmallMenuParts = testing::FrontendTest;

// Steps the alpha down to the limit: at 1, 0.5 and 0.0101 the button does nothing, and at 0.01 it
// closes the maps and opens the main menu. The limit itself already counts as clear.
TEST_F(SmallMenuParts, TheCommunityBackButtonWaitsForTheFadeToClear) {
  eng::Object* main = runtime().createObject("Main");
  eng::Object* maps = runtime().createObject("Maps");
  // Starts closed, so that a press which works has to change both objects.
  main->setActive(false);
  eng::UiGroup* fade = runtime().createObject("Fade")->addComponent<eng::UiGroup>();
  auto* back = runtime().createObject("Back")->addComponent<MenuBackFromCommunityMaps>();
  back->_MainMenuLink = main;
  back->_CommunityMapsLink = maps;
  back->_UiFadeCanvasGroup = fade;
  for (const float alpha : {1.0f, 0.5f, 0.0101f}) {
    fade->alpha = alpha;
    back->BackButtonOnPress();
    EXPECT_TRUE(maps->activeSelf()) << alpha;
    EXPECT_FALSE(main->activeSelf()) << alpha;
  }
  fade->alpha = 0.01f;
  back->BackButtonOnPress();
  EXPECT_FALSE(maps->activeSelf());
  EXPECT_TRUE(main->activeSelf());
}

TEST_F(SmallMenuParts, StarRowsShowTheFirstNAndClearOnEveryEnable) {
  eng::Object* row = runtime().createObject("Row");
  // The row stays inactive until _Stars is filled, so that its first enable already finds the
  // list. The stars are created active, and that enable is what must hide them.
  row->setActive(false);
  auto* stars = row->addComponent<RatingStarsUpdate>();
  std::vector<eng::Object*> objs;
  for (int i = 0; i < 3; ++i) objs.push_back(runtime().createObject("Star", row));
  stars->_Stars = {objs[0], nullptr, objs[1], objs[2]};  // an empty entry is skipped
  row->setActive(true);
  for (eng::Object* o : objs) EXPECT_FALSE(o->activeSelf());
  // The count goes by list position, empty entries included: 3 lights entries 0, 1 and 2. Entry 1
  // is empty, so two stars appear, and objs[2] at entry 3 stays dark.
  stars->UpdateStars(3);
  EXPECT_TRUE(objs[0]->activeSelf());
  EXPECT_TRUE(objs[1]->activeSelf());
  EXPECT_FALSE(objs[2]->activeSelf()) << "entry 3 is not below 3";
  row->setActive(false);
  row->setActive(true);
  EXPECT_FALSE(objs[0]->activeSelf());
}

// Loads a scene with a kept object, then an empty scene, then the first one again. The kept object
// and its child must survive, the plain object must go, and the second load must add another copy
// beside the first.
TEST_F(SmallMenuParts, AKeptObjectOutlivesLaterScenesWithoutADuplicateCheck) {
  const auto scene = [](eng::Runtime& r) {
    eng::Object* root = r.createObject("Kept");
    r.createObject("Child", root);
    // The control: without the component, it has to vanish with its scene.
    r.createObject("Other");
    root->addComponent<DDOLscript>();
  };
  loadScene("Scene_A", scene);
  eng::Ref<eng::Object> first = runtime().findByName("Kept");
  // An empty scene, so whatever is found afterwards can only have been carried over from Scene_A.
  loadScene("Scene_B", [](eng::Runtime&) {});
  step();
  ASSERT_TRUE(first);
  EXPECT_NE(first->transform().find("Child"), nullptr);
  EXPECT_EQ(runtime().findByName("Other"), nullptr);
  loadScene("Scene_A", scene);
  step();
  int kept = 0;
  for (eng::Object* o : runtime().objects()) kept += o && o->name() == "Kept" ? 1 : 0;
  // One survivor of the first load plus one from the second; a component that removed duplicates
  // would leave 1.
  EXPECT_EQ(kept, 2);
}

}  // namespace
}  // namespace game
