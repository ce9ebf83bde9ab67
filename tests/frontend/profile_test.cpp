// The profile screens built in code: avatar slots that unlock by level with their popup and sounds, the
// main-menu badge and the profile screen over normal and tampered preferences, and the nickname input's
// cleaner with the stored nickname.
#include <gtest/gtest.h>

#include <string>

#include "core/game_controller.hpp"
#include "engine/base/log.hpp"
#include "engine/io/preferences.hpp"
#include "engine/ui/ui_input_field.hpp"
#include "frontend/audio_manager.hpp"
#include "frontend/avatar_slot_ui.hpp"
#include "frontend/player_profile_updater.hpp"
#include "tests/frontend/progression_support.hpp"

namespace game {
namespace {

using SV = SavedValues;

// Fixture that builds the profile widgets in code. Slots, popup, badge and profile screen share
// SavedValues for level and avatar, ranks_ for names and pictures, and the static popup and hub
// pointers, which is why set-up and tear-down take care of those.
class ProfileTest : public testing::ProgressionTest {
 protected:
  void SetUp() override {
    ProgressionTest::SetUp();
    // The pointer is static, so a popup from an earlier test would otherwise still be found by the
    // tests that run without one.
    AvatarPopupManager::Instance = nullptr;
    GameController* hub = runtime().createObject("Hub")->addComponent<GameController>();
    audio_ = runtime().createObject("Audio")->addComponent<AudioManager>();
    // Pop and Click are templates: playing a sound makes a copy with the same name, and copies()
    // counts these.
    audio_->_Pop = runtime().createObject("Pop");
    audio_->_Click = runtime().createObject("Click");
    hub->_AudioManager = audio_;
  }
  void TearDown() override {
    // The static pointers are cleared before the base class tears down the objects they point to.
    AvatarPopupManager::Instance = nullptr;
    GameController::_I = nullptr;
    ProgressionTest::TearDown();
  }

  // With active set to false the slot is returned without ever having been enabled, so it has not
  // refreshed and its child objects are still in their created state.
  AvatarSlotUI* slot(const std::string& name, int avatar, int unlock, bool active = true) {
    eng::Object* o = runtime().createObject(name);
    o->setActive(false);  // enabled once its fields are set, as content would make it
    AvatarSlotUI* s = o->addComponent<AvatarSlotUI>();
    s->_AvatarIndex = avatar;
    s->_UnlockValue = unlock;
    s->_RanksAvatarsList = ranks_;
    s->_MainImage = widget<eng::UiImage>(o, "Main");
    s->_ActiveFrame = runtime().createObject("Frame", o);
    s->_LockedOverlay = runtime().createObject("Overlay", o);
    s->_UnlockLevelText = widget<eng::UiText>(o, "Unlock");
    s->_RankInsignia = widget<eng::UiImage>(o, "Insignia");
    s->object().setActive(active);
    return s;
  }
  AvatarPopupManager* popup() {
    eng::Object* o = runtime().createObject("Popup Manager");
    AvatarPopupManager* p = o->addComponent<AvatarPopupManager>();
    p->_PopupPanel = runtime().createObject("Popup Panel", o);
    // Belongs to the manager object and not to the panel, so it shows the equipped avatar while
    // the popup is closed.
    p->_MainAvatarImage = widget<eng::UiImage>(o, "Large Avatar");
    p->_AvatarImage = widget<eng::UiImage>(p->_PopupPanel.get(), "Popup Avatar");
    p->_UnlockLevelText = widget<eng::UiText>(p->_PopupPanel.get(), "Popup Unlock");
    p->_RankInsignia = widget<eng::UiImage>(p->_PopupPanel.get(), "Popup Insignia");
    p->_RanksAvatarsList = ranks_;
    return p;
  }
  // Returned inactive: the caller sets the stored profile first and then activates the object,
  // which fills the texts and pictures. Two avatar images are wired so that a test can tell
  // whether both are updated.
  PlayerProfileUpdater* profile() {
    eng::Object* o = runtime().createObject("Profile");
    o->setActive(false);
    PlayerProfileUpdater* p = o->addComponent<PlayerProfileUpdater>();
    p->_RanksAvatarsList = ranks_;
    p->_PlayerNicknameText = widget<eng::UiText>(o, "Nickname");
    p->_PlayerNicknameInputFieldPlaceholder = widget<eng::UiText>(o, "Placeholder");
    p->_AvatarImages = {widget<eng::UiImage>(o, "Avatar A"), widget<eng::UiImage>(o, "Avatar B")};
    p->_RankImage = widget<eng::UiImage>(o, "Rank");
    p->_RankNameText = widget<eng::UiText>(o, "Rank Name");
    p->_ExperienceBar = slider(o, "Experience");
    p->_XpProgressBar = runtime().createObject("Progress", o);
    p->_XpText = widget<eng::UiText>(o, "Xp");
    p->_LevelNumberText = widget<eng::UiText>(o, "Level");
    p->_StartXPText = widget<eng::UiText>(o, "Start");
    p->_TargetXPText = widget<eng::UiText>(o, "Target");
    return p;
  }
  // Also returned inactive, for the same reason as profile(). Its bar is an image driven by
  // fillAmount, where the profile screen uses a slider.
  MainMenuProfileUpdater* badge() {
    eng::Object* o = runtime().createObject("Badge");
    o->setActive(false);
    MainMenuProfileUpdater* b = o->addComponent<MainMenuProfileUpdater>();
    b->_RanksAvatarsList = ranks_;
    b->_PlayerNicknameText = widget<eng::UiText>(o, "Badge Nickname");
    b->_AvatarImage = widget<eng::UiImage>(o, "Badge Avatar");
    b->_RankImage = widget<eng::UiImage>(o, "Badge Rank");
    b->_ExperienceBar = widget<eng::UiImage>(o, "Badge Bar");
    return b;
  }
  // The template counts too, so 1 means that the sound has not played and 2 that it has played
  // once.
  int copies(const std::string& name) const {
    int n = 0;
    for (eng::Object* o : app_->runtime().objects())
      if (o && o->name() == name) ++n;
    return n;
  }

  AudioManager* audio_ = nullptr;
};

// At level 3 the slot that needs 5 is locked and the one that needs 2 is open. The test presses
// both and follows the effects: sounds, popup, stored index, and the pictures in the other
// widgets, including a slot that is inactive.
TEST_F(ProfileTest, ALockedAvatarPopsAndNamesItsRankAnUnlockedOneIsEquippedEverywhere) {
  SV::_PlayerLevel = 3;
  SV::_PlayerAvatarIndex = 0;
  AvatarPopupManager* pop = popup();
  AvatarSlotUI* locked = slot("Locked", 2, 5);
  AvatarSlotUI* open = slot("Open", 1, 2);
  AvatarSlotUI* hidden = slot("Hidden", 0, 1, false);
  PlayerProfileUpdater* screen = profile();
  screen->object().setActive(true);
  step();
  EXPECT_FALSE(pop->_PopupPanel->activeSelf()) << "hidden on its first frame";
  EXPECT_TRUE(locked->_LockedOverlay->activeSelf());
  EXPECT_FALSE(open->_LockedOverlay->activeSelf());
  // The text joins the rank's name and the level. Ranks count from 0, so level 5 shows "rank 4".
  EXPECT_EQ(locked->_UnlockLevelText->text, "četař 5");
  EXPECT_EQ(pictureOf(locked->_RankInsignia.get()), "rank 4");
  EXPECT_EQ(pictureOf(open->_MainImage.get()), "avatar 1");

  locked->OnClickEquip();
  EXPECT_EQ(copies("Pop"), 2);  // the template and its copy
  // A locked press plays the pop and not the click.
  EXPECT_EQ(copies("Click"), 1);
  EXPECT_TRUE(pop->_PopupPanel->activeSelf());
  // The popup shows the same text in capitals, and the conversion has to cover letters outside
  // ASCII: ř becomes Ř.
  EXPECT_EQ(pop->_UnlockLevelText->text, "ČETAŘ 5");
  EXPECT_EQ(pictureOf(pop->_RankInsignia.get()), "rank 4");
  EXPECT_EQ(pictureOf(pop->_AvatarImage.get()), "avatar 2");
  EXPECT_EQ(SV::_PlayerAvatarIndex, 0);
  pop->ClosePopup();
  EXPECT_FALSE(pop->_PopupPanel->activeSelf());
  // Closing the popup plays a click, which brings the count to the template plus one.
  EXPECT_EQ(copies("Click"), 2);

  EXPECT_TRUE(hidden->_ActiveFrame->activeSelf()) << "an inactive slot has not refreshed yet";
  open->OnClickEquip();
  EXPECT_EQ(SV::_PlayerAvatarIndex, 1);
  EXPECT_EQ(eng::preferences().getInt("_PlayerAvatarIndex", -1), 1);
  EXPECT_EQ(copies("Click"), 3);
  EXPECT_EQ(copies("Pop"), 2);
  EXPECT_EQ(pictureOf(pop->_MainAvatarImage.get()), "avatar 1");
  EXPECT_TRUE(open->_ActiveFrame->activeSelf());
  // Equipping refreshes inactive slots as well. This one had its frame on only because nothing had
  // refreshed it, and its avatar 0 is no longer the chosen one.
  EXPECT_FALSE(hidden->_ActiveFrame->activeSelf());
  EXPECT_EQ(pictureOf(hidden->_MainImage.get()), "avatar 0");
  EXPECT_EQ(pictureOf(screen->_AvatarImages[0].get()), "avatar 1");  // by the message
  EXPECT_EQ(pictureOf(screen->_AvatarImages[1].get()), "avatar 1");
}

TEST_F(ProfileTest, WithoutAPopupEquippingStillWorksAndALockedSlotShowsNothing) {
  SV::_PlayerLevel = 3;
  AvatarSlotUI* locked = slot("Locked", 2, 5);
  // Needs exactly the player's level, 3, and opens: reaching the level is enough.
  AvatarSlotUI* open = slot("Open", 1, 3);
  step();
  locked->OnClickEquip();
  // The locked press still gives its sound when there is no popup to open.
  EXPECT_EQ(copies("Pop"), 2);
  open->OnClickEquip();
  EXPECT_EQ(SV::_PlayerAvatarIndex, 1);
  EXPECT_EQ(eng::preferences().getInt("_PlayerAvatarIndex", -1), 1);
  EXPECT_TRUE(open->_ActiveFrame->activeSelf());
}

TEST_F(ProfileTest, SlotsWithoutAListAnUnlockBelowOneAndAnUnknownUnlockType) {
  SV::_PlayerLevel = 30;
  AvatarSlotUI* plain = slot("Plain", 3, 5);
  // Without the list there is no rank name to put in front, so the text is the bare level.
  plain->_RanksAvatarsList = nullptr;
  plain->RefreshState();
  EXPECT_EQ(plain->_UnlockLevelText->text, "5");

  AvatarSlotUI* zero = slot("Zero", 3, 0);
  // The slot already refreshed when it was created, so a known text is written here to show that
  // the next refresh leaves it alone.
  zero->_UnlockLevelText->text = "kept";
  zero->RefreshState();
  EXPECT_EQ(zero->_UnlockLevelText->text, "kept");  // no rank below the first
  EXPECT_EQ(pictureOf(zero->_RankInsignia.get()), "none");

  eng::LogCapture log;
  // Level 30 easily meets the required 1, so the refusal below can come only from the unlock type
  // that the code does not know.
  AvatarSlotUI* strange = slot("Strange", 3, 1);
  strange->_UnlockType = static_cast<AvatarUnlockType>(7);
  EXPECT_FALSE(strange->IsUnlocked());
  // The warning gives the type's number and the slot object's name, and says that the slot is
  // treated as locked.
  EXPECT_TRUE(log.contains(eng::LogLevel::Warning,
                           "Neznámý typ odemčení '7' pro AvatarSlotUI 'Strange'. Považuji za zamčené."));
  strange->OnClickEquip();
  EXPECT_NE(SV::_PlayerAvatarIndex, 3);
}

// Runs badge and profile screen side by side on the same stored values, with indexes and totals
// inside and outside their ranges. Both must show the same picture, rank and bar state.
TEST_F(ProfileTest, TheBadgeAndTheProfileScreenShowTheStoredProfileTamperedOrNot) {
  const struct {
    const char* what;
    // The rank shown is level - 1, held at the last insignia: level 3 gives rank 2, and level 35
    // gives rank 29. Avatars 99 and -1 lie outside the list and give "none".
    int level, maxLevel, exp, maxExp, avatar;
    // The bar is hidden when the level equals the maximum, as in the 30 of 30 case.
    bool bar;
    // Experience divided by its total: 45 / 180 = 0.25 and 10 / 100 = 0.1. With a total of 0 the
    // bar must read 0 and not the result of a division by zero.
    float fill;
    std::string avatarShown, rankShown;
  } cases[] = {
      {"level 3", 3, 30, 45, 180, 4, true, 0.25f, "avatar 4", "rank 2"},
      {"top level", 30, 30, 0, 0, 7, false, 0, "avatar 7", "rank 29"},
      {"avatar outside the list", 3, 30, 45, 180, 99, true, 0.25f, "none", "rank 2"},
      {"level total 0 below the top", 5, 30, 10, 0, 1, true, 0, "avatar 1", "rank 4"},
      {"top level above the insignia", 35, 40, 10, 100, -1, true, 0.1f, "none", "rank 29"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SV::_PlayerNickname = "Player123456";
    SV::_PlayerLevel = c.level;
    SV::_PlayerMaxLevel = c.maxLevel;
    SV::_PlayerExp = c.exp;
    SV::_PlayerMaxExp = c.maxExp;
    SV::_PlayerAvatarIndex = c.avatar;
    MainMenuProfileUpdater* b = badge();
    PlayerProfileUpdater* p = profile();
    b->object().setActive(true);
    p->object().setActive(true);
    EXPECT_EQ(b->_PlayerNicknameText->text, "Player123456");
    EXPECT_EQ(pictureOf(b->_AvatarImage.get()), c.avatarShown);
    EXPECT_EQ(pictureOf(b->_RankImage.get()), c.rankShown);
    EXPECT_EQ(b->_ExperienceBar->object().activeSelf(), c.bar);
    // At the top level the bar is hidden, so its fill is not checked there.
    if (c.bar) {
      EXPECT_FLOAT_EQ(b->_ExperienceBar->fillAmount, c.fill);
    }

    EXPECT_EQ(p->_PlayerNicknameInputFieldPlaceholder->text, "Player123456");
    EXPECT_EQ(pictureOf(p->_AvatarImages[1].get()), c.avatarShown);
    EXPECT_EQ(pictureOf(p->_RankImage.get()), c.rankShown);
    EXPECT_EQ(p->_LevelNumberText->text, std::to_string(c.level));
    EXPECT_EQ(p->_XpProgressBar->activeSelf(), c.bar);
    EXPECT_EQ(p->_ExperienceBar->object().activeSelf(), c.bar);
    if (c.bar) {
      EXPECT_EQ(p->_XpText->text, std::to_string(c.exp) + " XP");
      EXPECT_EQ(p->_TargetXPText->text, std::to_string(c.maxExp));
      EXPECT_FLOAT_EQ(p->_ExperienceBar->value(), c.fill);
    }
    runtime().destroy(&b->object());
    runtime().destroy(&p->object());
    // Lets the destruction take effect before the next case builds its own pair.
    step();
  }
}

// Follows one nickname from the stored value through the input field and its timed cleaning back
// into the preferences. Cleaning changes the field alone; storing happens when UpdateUserName is
// called.
TEST_F(ProfileTest, TheCleanerFillsAndStripsTheNicknameOnItsScheduleAndTheEditIsStored) {
  SV::_PlayerNickname = "Sam|my";
  PlayerProfileUpdater* screen = profile();
  eng::Object* field = runtime().createObject("Nickname Input");
  // Kept inactive until the cleaner has its links and settings, because enabling it fills in the
  // name and starts the schedule.
  field->setActive(false);
  eng::UiInputField* input = field->addComponent<eng::UiInputField>();
  input->textComponent = screen->_PlayerNicknameText;
  TextCleaner* cleaner = field->addComponent<TextCleaner>();
  cleaner->textComponent = screen->_PlayerNicknameText;
  cleaner->_InputFieldComponent = input;
  cleaner->_AutoClean = true;
  cleaner->_AutoFillPlayerName = true;
  cleaner->_AutoCleanTimer = 0.5f;
  screen->object().setActive(true);
  field->setActive(true);
  step();
  EXPECT_EQ(input->text(), "Sammy");  // filled, then cleaned at once
  EXPECT_EQ(SV::_PlayerNickname, "Sam|my") << "nothing stored before the edit ends";

  // Holds one of each stripped character: slash, backslash, bar and double quote. 0.05 s later the
  // first timed run is not due yet, so the text is unchanged.
  input->setText("a/b\\c|d\"e");
  runSeconds(0.05f);
  EXPECT_EQ(input->text(), "a/b\\c|d\"e");
  runSeconds(0.1f);  // first after 0.1 s
  EXPECT_EQ(input->text(), "abcde");
  EXPECT_EQ(screen->_PlayerNicknameText->text, "abcde");
  input->setText("x/y");
  // About 0.55 s since the schedule's start: the run at 0.1 s is past and the next is due at 0.6
  // s, so "x/y" still stands. Another 0.15 s passes that point.
  runSeconds(0.4f);
  EXPECT_EQ(input->text(), "x/y") << "then every half second";
  runSeconds(0.15f);
  EXPECT_EQ(input->text(), "xy");

  // Re-enabling replaces the schedule instead of adding to it.
  field->setActive(false);
  field->setActive(true);
  EXPECT_TRUE(cleaner->isScheduled("CleanText"));

  screen->UpdateUserName();
  EXPECT_EQ(SV::_PlayerNickname, "xy");
  // The cleaned text is what reaches the preferences and the placeholder; the "Sam|my" from the
  // start is gone.
  EXPECT_EQ(eng::preferences().getString("_PlayerNickname", ""), "xy");
  EXPECT_EQ(screen->_PlayerNicknameInputFieldPlaceholder->text, "xy");
}

}  // namespace
}  // namespace game
