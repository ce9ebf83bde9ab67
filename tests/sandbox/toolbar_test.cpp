// The editor's toolbar (delete mode, the edit-mode panel, the axis pop-ups), the sign text popup with its
// undo steps, the trench tabs, the enemy start command, the sandbox advert pacing and the pause menu's
// community button, on a bare sandbox scene.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/saved_values.hpp"
#include "engine/app/app.hpp"
#include "engine/base/log.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/platform/adverts.hpp"
#include "engine/render/sprite.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "frontend/ad_manager.hpp"
#include "frontend/audio_manager.hpp"
#include "frontend/localization_text.hpp"
#include "sandbox/sandbox_pause_menu_button_update.hpp"
#include "sandbox/sandbox_weather_manager.hpp"
#include "sandbox/sign_text_controller.hpp"
#include "tests/sandbox/sandbox_fixture.hpp"

namespace game {
namespace {

using GlobalEnums::EditMode;
using testing_sandbox::Editor;
using testing_sandbox::kProp;
using testing_sandbox::SandboxWorld;

// Both constants index _ListOfSandboxItem, not an enum. They hold only while the base fixture
// lists exactly two entries before this world's constructor appends sign_ and then scenario_, so a
// new entry in the fixture means moving both.
constexpr int kSign = 2;
constexpr int kScenarioText = 3;

// The sandbox scene with the toolbar's widgets, the two text popups, sign and scenario text entries in the
// catalogue, the trench tabs, the enemy command label and a click sound.
class ToolbarWorld : public SandboxWorld {
 public:
  ToolbarWorld() {
    SandboxController& s = sandbox();
    // Index 0 is the delete highlight, 1 the edit panel's, and 2 to 6 belong to edit tools 1 to 5,
    // so tool n lights image n + 1.
    for (int i = 0; i < 7; ++i) s._HighlightImages.emplace_back(hidden("Highlight " + std::to_string(i)));
    s._EditModeButtons = hidden("Edit panel");
    s._MovingAxesPopupBar = hidden("Move axes");
    s._RotateAxesPopupBar = hidden("Rotate axes");
    for (int i = 0; i < 3; ++i) {
      // The dots get no sprite here. That lets dots() print '-' for a dot the controller has not
      // yet drawn, as distinct from one drawn as off.
      s._EditingDots.emplace_back(object("Dot " + std::to_string(i))->addComponent<eng::UiImage>());
      s._EditingLocks.emplace_back(hidden("Lock " + std::to_string(i)));
      s._EditingRotationDots.emplace_back(object("Rotation dot " + std::to_string(i))->addComponent<eng::UiImage>());
      s._RotationAxesButtonHighlights.emplace_back(hidden("Rotation highlight " + std::to_string(i)));
    }
    // The order matters: index 0 is the off sprite and index 1 the on sprite, which dots() reads
    // back as '0' and '1'.
    s._EditingDotsSprites = {off_, on_};
    s._CreateSignMenu = hidden("Sign popup");
    s._CreateScenarioTextMenu = hidden("Scenario popup");
    eng::Object* field = object("Popup field");
    // One text field serves both popups, so typeIntoPopup() works the same for a sign and for a
    // scenario text.
    s.SetSignFillingText(field->addComponent<eng::UiText>());
    s._TrenchUiTabs = {hidden("Trench tab"), hidden("Flipped trench tab")};
    s._EnemyAiLevelText = object("Enemy command")->addComponent<eng::UiText>();
    // The position in this list is the command number: 0 reads "Hold" and 1 reads "Attack".
    for (const char* word : {"Hold", "Attack"}) {
      auto* text = object(std::string("Word ") + word)->addComponent<LocalizationText>();
      text->_EnglishText = word;
      s._EnemyAiLocalizationTexts.emplace_back(text);
    }
    auto* audio = object("Audio")->addComponent<AudioManager>();
    audio->_Click = templateObject("Click");
    hub()._AudioManager = audio;

    // The two templates differ only in the flag that selects which popup a dropped item opens.
    sign_._SandboxPrefab = signTemplate("Sign", false);
    scenario_._SandboxPrefab = signTemplate("Scenario text", true);
    s._ListOfSandboxItem.emplace_back(&sign_);
    s._ListOfSandboxItem.emplace_back(&scenario_);
    step();
  }

  bool shown(const std::string& name) {
    // Takes the first live object of that name and reads its own active flag, ignoring its
    // parents. A name that matches nothing also gives false, so a negative check needs the exact
    // spelling used in the constructor.
    for (eng::Object* o : runtime().objects())
      if (o && o->name() == name && !o->isDestroying()) return o->activeSelf();
    return false;
  }
  // "0100000": which of the seven highlight images show.
  std::string highlights() {
    std::string out;
    for (const auto& h : sandbox()._HighlightImages) out += h->activeSelf() ? '1' : '0';
    return out;
  }
  int clicks() {
    int n = 0;
    // Counts by name and activity in the hierarchy, so the sound template itself stays out of the
    // number; a case without a click expects 0.
    for (eng::Object* o : runtime().objects())
      if (o && o->name().find("Click") != std::string::npos && o->activeInHierarchy()) ++n;
    return n;
  }
  // "10": sprite on or off of each dot.
  std::string dots(const std::vector<eng::Ref<eng::UiImage>>& list) const {
    std::string out;
    // Both sprites are default-built and look alike, so only which of the two objects a dot holds
    // tells on from off.
    for (const auto& d : list) out += d->sprite == on_ ? '1' : d->sprite == off_ ? '0' : '-';
    return out;
  }
  std::string shownOf(const std::vector<eng::Ref<eng::Object>>& list) const {
    std::string out;
    for (const auto& o : list) out += o->activeSelf() ? '1' : '0';
    return out;
  }
  void typeIntoPopup(const std::string& text) { sandbox()._SignFillingText->text = text; }

  // A sign dropped from the palette (or a scenario text item): a new id and its creation step.
  eng::Object* dropSign(int kind, const eng::Vec3& at, const std::string& text = "") {
    // The item and its history record must carry the same id, since that is what links a confirmed
    // text to the step that created the sign.
    const int id = SandboxHistory::GenerateId();
    eng::Object* o = eng::instantiate(*sandbox()._ListOfSandboxItem[kind]->_SandboxPrefab, at, eng::Quat(1, 0, 0, 0));
    auto* item = o->getComponent<Item>();
    item->_Id = id;
    item->_ThisItem = sandbox()._ListOfSandboxItem[kind];
    item->_CheckpointText = text;
    auto r = std::make_shared<SandboxHistoryRecord>(id, o, kind, nullptr, &o->transform(), true, false,
                                                    GlobalEnums::Faction::Neutral, text);
    // A new action ends the redo chain, so undone steps are dropped before the new record goes on
    // the end.
    history().ClearRedo();
    history()._SandboxHistoryRecords.push_back(r);
    return o;
  }
  std::vector<Item*> signs() {
    std::vector<Item*> out;
    // Scenario texts are left out because their _ThisItem is the other catalogue entry, and
    // objects already marked for destruction do not count. The tests take index 1 as the later of
    // two signs.
    for (Item* i : runtime().findObjectsOfType<Item>())
      if (!i->isDestroying() && i->_ThisItem.get() == &sign_) out.push_back(i);
    return out;
  }
  // Reads the text shown on the sign, which is separate from the item's _CheckpointText; the tests
  // check both so that they cannot drift apart.
  static std::string words(const eng::Object& sign) { return sign.getComponent<SignTextController>()->_SignText->text; }

 private:
  eng::Object* hidden(const std::string& name) {
    eng::Object* o = object(name);
    o->setActive(false);
    return o;
  }
  eng::Object* signTemplate(const std::string& name, bool scenario) {
    eng::Object* t = templateObject(name);
    auto* item = t->addComponent<Item>();
    auto* sign = t->addComponent<SignTextController>();
    // These references point inside the template. Each copy must end up with its own item and
    // words, or confirming one sign's text would change the words of another.
    sign->_MyItem = item;
    sign->_SignText = object("Words", {0, 0, 0}, t)->addComponent<eng::UiText>();
    sign->_UseScenarioTextMenuPopup = scenario;
    return t;
  }

  std::shared_ptr<eng::Sprite> off_ = std::make_shared<eng::Sprite>();
  std::shared_ptr<eng::Sprite> on_ = std::make_shared<eng::Sprite>();
  // The catalogue stores the addresses of these two members, and signs() recognises a sign by
  // comparing against that address.
  SandboxItem sign_;
  SandboxItem scenario_;
};

// Each row runs in a fresh world and no frame passes between presses, so the expected state comes
// from the button calls alone.
TEST(SandboxToolbar, DeleteToggleEditPanelAndToolsMoveTheModesHighlightsAndPopups) {
  // Presses: D delete toggle, E edit-mode panel, 1 to 5 an edit tool, R the line tools' reset.
  const struct {
    const char* presses;
    bool build;
    EditMode mode;
    bool panel;
    const char* highlights;  // images 0 to 6
    bool moveAxes, rotateAxes;
    // One click is expected per switch between build and delete mode, and none for panels or
    // tools. In "DE5R", D enters delete mode (1), E leaves it and opens the panel (2), then 5
    // picks UpDown and R closes everything silently, giving 2.
    int clicks;
  } cases[] = {
      {"D", false, EditMode::None, false, "1000000", false, false, 1},
      {"DD", true, EditMode::None, false, "0000000", false, false, 2},
      {"E3D", false, EditMode::None, false, "1000000", false, false, 1},  // the open panel closes
      {"E", true, EditMode::None, true, "0100000", false, false, 0},
      {"DE", true, EditMode::None, true, "0100000", false, false, 2},  // opening leaves delete mode
      {"E4E", true, EditMode::None, false, "0000000", false, false, 0},
      {"E1", true, EditMode::Move, true, "0110000", true, false, 0},
      {"E2", true, EditMode::Rotate, true, "0101000", false, true, 0},
      {"E3", true, EditMode::Scale, true, "0100100", false, false, 0},
      {"E4", true, EditMode::Copy, true, "0100010", false, false, 0},
      {"E5", true, EditMode::UpDown, true, "0100001", false, false, 0},
      {"E21", true, EditMode::Move, true, "0110000", true, false, 0},  // one axis pop-up at a time
      {"DE5R", true, EditMode::None, false, "0000000", false, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.presses);
    ToolbarWorld w;
    SandboxController& s = w.sandbox();
    for (const char* p = c.presses; *p; ++p) {
      if (*p == 'D') s.DeleteSandboxItem();
      if (*p == 'E') s.EditMode();
      if (*p == 'R') s.ResetEditFunctions();
      // The digit is passed as the tool number: 1 Move, 2 Rotate, 3 Scale, 4 Copy, 5 UpDown.
      if (*p >= '1' && *p <= '5') s.SetEditMode(*p - '0');
    }
    EXPECT_EQ(s._ActivBuild, c.build);
    EXPECT_EQ(s._ActualEditMode, c.mode);
    EXPECT_EQ(w.shown("Edit panel"), c.panel);
    EXPECT_EQ(w.highlights(), c.highlights);
    EXPECT_EQ(w.shown("Move axes"), c.moveAxes);
    EXPECT_EQ(w.shown("Rotate axes"), c.rotateAxes);
    EXPECT_EQ(w.clicks(), c.clicks);
  }
}

TEST(SandboxToolbar, AxisDotsLocksAndRotationHighlightsFollowTheSwitches) {
  ToolbarWorld w;
  SandboxController& s = w.sandbox();
  s.UpdateEditingAxesBar();
  EXPECT_EQ(w.dots(s._EditingDots), "111");
  EXPECT_EQ(w.shownOf(s._EditingLocks), "000");
  s.ChangeEditingY();
  EXPECT_FALSE(s._EditingY);
  EXPECT_EQ(w.dots(s._EditingDots), "101");
  EXPECT_EQ(w.shownOf(s._EditingLocks), "010");
  // Only Y is off at this point, so switching all three inverts the row: dots go from "101" to
  // "010" and locks from "010" to "101".
  s.ChangeEditingX();
  s.ChangeEditingZ();
  s.ChangeEditingY();
  EXPECT_EQ(w.dots(s._EditingDots), "010");
  EXPECT_EQ(w.shownOf(s._EditingLocks), "101");

  // Unlike the move axes, the rotation axis is exclusive. Each pick differs from the one before,
  // so the previous dot and highlight must go out as the new ones come on.
  for (const int axis : {0, 2, 1}) {
    SCOPED_TRACE(axis);
    s.ChangeEditingRotationAxis(axis);
    EXPECT_EQ(s._EditingRotationAxis, axis);
    std::string expected = "000";
    expected[static_cast<size_t>(axis)] = '1';
    EXPECT_EQ(w.dots(s._EditingRotationDots), expected);
    EXPECT_EQ(w.shownOf(s._RotationAxesButtonHighlights), expected);
  }

  // This setting is static and outlives the world, so the test gives it a known value first, and
  // two switches bring it back to that value.
  SavedValues::_EditingUsingLocalRotation = true;
  s.ChangeUsingLocalRotation();
  EXPECT_FALSE(SavedValues::_EditingUsingLocalRotation);
  s.ChangeUsingLocalRotation();
  EXPECT_TRUE(SavedValues::_EditingUsingLocalRotation);
}

TEST(SandboxToolbar, AnEditorSceneShowsAllMoveAxesOnAtItsStartAndTheDeleteHighlightGoesInBuildMode) {
  ToolbarWorld w;
  SandboxController& s = w.sandbox();
  // The fixture's controller started without a weather manager: a scene without the editor's pop-ups.
  EXPECT_EQ(w.dots(s._EditingDots), "---");

  eng::Object* editor = w.object("Editor scene");
  auto* second = editor->addComponent<SandboxController>();
  // The weather manager is what marks this controller's scene as an editor, so its start has to
  // initialise the axis bar that the first controller left undrawn.
  second->_SandboxWeatherManager = editor->addComponent<SandboxWeatherManager>();
  second->_EditingDots = s._EditingDots;
  second->_EditingLocks = s._EditingLocks;
  second->_EditingDotsSprites = s._EditingDotsSprites;
  // Y is switched off and its lock shown beforehand, so the checks pass only if the start really
  // resets the switch and redraws both rows.
  second->_EditingY = false;
  s._EditingLocks[1]->setActive(true);
  w.step();
  EXPECT_TRUE(second->_EditingY);
  EXPECT_EQ(w.dots(s._EditingDots), "111");
  EXPECT_EQ(w.shownOf(s._EditingLocks), "000");

  s._HighlightImages[0]->setActive(true);
  w.step();
  EXPECT_EQ(w.highlights()[0], '0');  // build mode never shows the delete highlight
}

TEST(SandboxSignText, ADropAfterTheSignButtonOpensItsPopupAndTheConfirmedTextLivesInTheUndoSteps) {
  ToolbarWorld w;
  SandboxController& s = w.sandbox();
  eng::Object* plain = w.dropSign(kSign, {1, 0, 0});
  EXPECT_FALSE(w.shown("Sign popup"));  // no sign button pressed: no popup
  EXPECT_FALSE(s._ActualSignTextController);

  // The sign comes second so that its record is the last in the history and it is the second entry
  // of signs(), after the plain one. The checks after the loop rely on both.
  for (const int kind : {kScenarioText, kSign}) {
    SCOPED_TRACE(kind);
    s.StartEditingSignTextAfterDrop();
    eng::Object* sign = w.dropSign(kind, {4, 0, 0});
    // No frame runs between the drop and this check, so the popup has to open during the drop
    // itself.
    EXPECT_EQ(w.shown("Scenario popup"), kind == kScenarioText);
    EXPECT_EQ(w.shown("Sign popup"), kind == kSign);
    EXPECT_EQ(s._ActualSignTextController.get(), sign->getComponent<SignTextController>());
    // Arming is good for one drop only; the next sign needs the button again.
    EXPECT_FALSE(s._StartEditingSignTextAfterDrop);
    w.typeIntoPopup(kind == kSign ? "Hold the ford" : "The bridge is ahead");
    s.ConfirmFilledSignText();
    EXPECT_FALSE(w.shown("Scenario popup"));
    EXPECT_FALSE(w.shown("Sign popup"));
    EXPECT_FALSE(s._ActualSignTextController);
  }
  ASSERT_EQ(w.signs().size(), 2u);
  eng::Object* sign = &w.signs()[1]->object();
  EXPECT_EQ(w.words(*sign), "Hold the ford");
  EXPECT_EQ(sign->getComponent<Item>()->_CheckpointText, "Hold the ford");
  EXPECT_EQ(w.history()._SandboxHistoryRecords.back()->_CheckpointText, "Hold the ford");
  EXPECT_EQ(w.words(*plain), "");

  // Undo removes the sign and redo builds a new one from the record, so the words survive only
  // because confirming wrote them to the record as well as to the item.
  w.history().Back();
  w.step();
  EXPECT_EQ(w.signs().size(), 1u);
  w.history().Redo();
  w.step();
  ASSERT_EQ(w.signs().size(), 2u);
  EXPECT_EQ(w.signs()[1]->_CheckpointText, "Hold the ford");
  EXPECT_EQ(w.words(w.signs()[1]->object()), "Hold the ford");
  EXPECT_FALSE(w.shown("Sign popup"));  // a re-created sign asks for nothing
}

TEST(SandboxSignText, APopupLeftArmedOpensForASignUndoRecreatesAndLeavesTheNewerStepsText) {
  ToolbarWorld w;
  SandboxController& s = w.sandbox();
  Editor editor(w);
  w.dropSign(kSign, {1, 0, 0}, "Old words");
  editor.place(kProp, {5, 0, 0});
  // A sign ghost let go over the palette bar: the button armed the popup, and no sign came.
  s.StartEditingSignTextAfterDrop();
  // The first undo takes away the crate, the second the sign. Both records stay in the list, which
  // still has two steps below.
  w.history().Back();
  w.history().Back();
  w.step();
  ASSERT_TRUE(w.signs().empty());
  // Only the sign's step is redone, so the crate's undone step is still the last record.
  // Confirming must therefore find the step that belongs to the sign and not simply write to the
  // end of the list.
  w.history().Redo();  // the sign comes back, and the armed popup opens for it
  EXPECT_TRUE(w.shown("Sign popup"));
  w.step();
  w.typeIntoPopup("New words");
  s.ConfirmFilledSignText();

  ASSERT_EQ(w.signs().size(), 1u);
  EXPECT_EQ(w.signs()[0]->_CheckpointText, "New words");
  const auto& steps = w.history()._SandboxHistoryRecords;
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[1]->_CheckpointText, "");  // the crate's step keeps its own text
  // Redoing the crate as well shows that its rebuilt item did not pick up the sign's words.
  w.history().Redo();
  w.step();
  for (Item* i : w.runtime().findObjectsOfType<Item>()) {
    if (!i->isDestroying() && i->_ThisItem.get() == &w.entry(kProp)) {
      EXPECT_EQ(i->_CheckpointText, "");
    }
  }
}

TEST(SandboxDialogs, TrenchTabsFollowTheFlipAndTheEnemyCommandSteps) {
  ToolbarWorld w;
  SandboxController& s = w.sandbox();
  s.OpenTrenchTab();
  EXPECT_EQ(w.shownOf(s._TrenchUiTabs), "10");
  s.TrenchTabPressInvert();
  EXPECT_TRUE(s._TrenchFlipped);
  EXPECT_EQ(w.shownOf(s._TrenchUiTabs), "01");
  // Hides the flipped tab by hand, so reopening must choose the tab from _TrenchFlipped and not
  // fall back to the first one.
  s._TrenchUiTabs[1]->setActive(false);
  s.OpenTrenchTab();
  EXPECT_EQ(w.shownOf(s._TrenchUiTabs), "01");
  s.TrenchTabPressInvert();
  EXPECT_EQ(w.shownOf(s._TrenchUiTabs), "10");

  SavedValues::_EnemyAIstartCommand = 0;
  s.ChangeEnemyAILogicLevel();
  EXPECT_EQ(SavedValues::_EnemyAIstartCommand, 1);
  EXPECT_EQ(s._EnemyAiLevelText->text, "Attack");
  s.ChangeEnemyAILogicLevel();
  EXPECT_EQ(SavedValues::_EnemyAIstartCommand, 0);
  EXPECT_EQ(s._EnemyAiLevelText->text, "Hold");
  SavedValues::_EnemyAIstartCommand = 5;  // above 1 wraps
  s.ChangeEnemyAILogicLevel();
  EXPECT_EQ(SavedValues::_EnemyAIstartCommand, 0);

  // With two words, 2 is the first index past the end and -1 lies below the start. Both fall back
  // to "Hold" with one warning, and the capture is made anew for each value so that the count
  // stays at one.
  for (const int odd : {2, -1}) {
    SCOPED_TRACE(odd);
    eng::LogCapture log;
    SavedValues::_EnemyAIstartCommand = odd;  // from a downloaded save's index entry
    s.UpdateEnemyAiLogicText();
    EXPECT_EQ(s._EnemyAiLevelText->text, "Hold");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, eng::LogLevel::Warning);
  }
  // The command is static, so it is put back for the tests that run after this one.
  SavedValues::_EnemyAIstartCommand = 0;
}

// The advert manager of the scene, its service answering as a test says.
class AdvertWorld : public ToolbarWorld {
 public:
  AdvertWorld() {
    // The service goes in before the manager is added and takes its first frame. Initialisation
    // then completes, and only after another frame is an advert marked as loaded.
    fake_ = &eng::App::current()->services().provide<eng::AdvertService>(std::make_unique<eng::FakeAdvertService>());
    ads_ = object("Ads")->addComponent<AdManager>();
    step();
    fake_->completeInitialization(eng::ConsentGeography::Other);
    step();
    fake_->setLoaded(eng::AdKind::Interstitial, true);
    hub()._AdManager = ads_;
    // The steps above may have counted time already, so both the static counter and the part of a
    // second start again from zero.
    SavedValues::_SandboxAdTimer = 0;
    sandbox()._AdTimerCounter = 0;
  }
  ~AdvertWorld() { SavedValues::_SandboxAdTimer = 0; }
  eng::FakeAdvertService& service() { return *fake_; }
  // Frames for exactly n second ticks, counted from a fresh second (a tick takes 50 or 51 frames of 0.02 s).
  void seconds(int n) {
    // For n = 3 this runs 154 frames: three ticks need at most 153, and a fourth at least 200. The
    // margin shrinks as n grows, and the count is exact up to n = 48, where 2449 frames stay below
    // the 2450 that 49 ticks could take.
    sandbox()._AdTimerCounter = 0;
    step(n * 51 + 1);
  }
  AdManager& ads() { return *ads_; }
  int shows() const { return fake_->shows(eng::AdKind::Interstitial); }

 private:
  eng::FakeAdvertService* fake_ = nullptr;
  AdManager* ads_ = nullptr;
};

TEST(SandboxAdverts, GameSecondsCountAndADueCounterShowsAtOnceResetsAndSchedulesTheNextLoad) {
  AdvertWorld w;
  SandboxController& s = w.sandbox();
  w.seconds(3);
  EXPECT_EQ(SavedValues::_SandboxAdTimer, 3);
  w.runtime().setTimeScale(0);
  w.step(100);
  EXPECT_EQ(SavedValues::_SandboxAdTimer, 3);  // paused: no game seconds
  w.runtime().setTimeScale(1);

  // The advert falls due at 260: the first tick gives 259 and shows nothing, the second reaches
  // 260, shows it and sets the counter to 0.
  SavedValues::_SandboxAdTimer = 258;
  w.seconds(1);
  EXPECT_EQ(SavedValues::_SandboxAdTimer, 259);
  EXPECT_EQ(w.shows(), 0);
  w.seconds(1);
  EXPECT_EQ(SavedValues::_SandboxAdTimer, 0);
  EXPECT_EQ(w.shows(), 1);
  EXPECT_TRUE(w.ads().isScheduled("LoadInterstitialAd"));
  w.seconds(1);
  EXPECT_EQ(w.shows(), 1);

  // Due while the battle runs: nothing then, the advert at the first tick back in the editor.
  s._BattleStarted = true;
  // The battle holds back the advert but not the counter, which goes from 300 to 302. The direct
  // ShowAd() call is held back too, and the first tick after the battle finds the counter still
  // past 260.
  SavedValues::_SandboxAdTimer = 300;
  w.seconds(2);
  EXPECT_EQ(w.shows(), 1);
  EXPECT_EQ(SavedValues::_SandboxAdTimer, 302);
  s.ShowAd();  // after a save
  EXPECT_EQ(w.shows(), 1);
  s._BattleStarted = false;
  w.service().setLoaded(eng::AdKind::Interstitial, true);
  w.seconds(1);
  EXPECT_EQ(w.shows(), 2);
  EXPECT_EQ(SavedValues::_SandboxAdTimer, 0);
}

TEST(SandboxAdverts, NoTickAdvertOnceTheBattleHasEndedAndNoneReadyStillResetsTheCounter) {
  AdvertWorld w;
  // _BattleStarted stays false here, so the camera flag alone must stop the advert while the
  // counter passes 260 and reaches 261.
  w.hub()._CameraControll = false;
  SavedValues::_SandboxAdTimer = 259;
  w.seconds(2);
  EXPECT_EQ(SavedValues::_SandboxAdTimer, 261);
  EXPECT_EQ(w.shows(), 0);
  w.hub()._CameraControll = true;

  // With nothing loaded, ShowAd() still resets the counter and schedules a load, so the next try
  // waits a full interval and does not repeat on each tick.
  w.service().setLoaded(eng::AdKind::Interstitial, false);
  eng::LogCapture log;
  w.sandbox().ShowAd();  // after a load
  EXPECT_EQ(SavedValues::_SandboxAdTimer, 0);
  EXPECT_EQ(w.shows(), 0);
  EXPECT_TRUE(w.ads().isScheduled("LoadInterstitialAd"));
}

TEST(SandboxPauseMenu, TheCommunityButtonHidesOnlyInABattle) {
  using GlobalEnums::GameMode;
  for (const GameMode mode : {GameMode::Strategy, GameMode::Fps, GameMode::Building, GameMode::Sandbox}) {
    SCOPED_TRACE(static_cast<int>(mode));
    SandboxWorld w;
    w.modes()._GameMode = mode;
    eng::Object* menu = w.object("Pause menu");
    // The menu is put together while inactive, so the game mode and the button are in place when
    // it opens. No frame follows the activation, so the button must be updated by the activation
    // itself.
    menu->setActive(false);
    eng::Object* button = w.object("Community maps", {0, 0, 0}, menu);
    menu->addComponent<SandboxPauseMenuButtonUpdate>()->_CommunityMapsButton = button;
    menu->setActive(true);
    EXPECT_EQ(button->activeSelf(), mode == GameMode::Building || mode == GameMode::Sandbox);
  }
}

}  // namespace
}  // namespace game
