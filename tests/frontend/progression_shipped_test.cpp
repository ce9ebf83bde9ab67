// The shipped menu's progression screens: the badge, the profile screen with its avatars and nickname,
// and the statistics screen, reached by their tabs.
#include <gtest/gtest.h>

#include <string>

#include "engine/io/preferences.hpp"
#include "engine/render/sprite.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_input_field.hpp"
#include "frontend/avatar_slot_ui.hpp"
#include "frontend/player_profile_updater.hpp"
#include "frontend/stats_ui.hpp"
#include "tests/frontend/menu_support.hpp"

namespace game {
namespace {

using SV = SavedValues;

class ProgressionShippedTest : public testing::ShippedSceneTest {
 protected:
  void TearDown() override {
    AvatarPopupManager::Instance = nullptr;
    ShippedSceneTest::TearDown();
  }
  std::string text(const std::string& path) const {
    const eng::UiText* t = component<eng::UiText>(path);
    return t ? t->text : "missing: " + path;
  }
  std::string picture(const std::string& path) const {
    const eng::UiImage* i = component<eng::UiImage>(path);
    return i && i->sprite ? i->sprite->name : "none";
  }
};

TEST_F(ProgressionShippedTest, TheBadgeProfileAndStatisticsShowTheStoredProfile) {
  SV::_LanguageMenuFirstTimeOpened = 1;
  SV::_PlayerNickname = "Sergeant|Stone";
  SV::_PlayerLevel = 4;
  SV::_PlayerExp = 115;
  SV::_PlayerMaxExp = 230;
  SV::_LevelUnlockedAllies = 11;
  SV::_FpsKills = 17;
  startApp();
  load("Scene_Menu");
  step();
  EXPECT_EQ(text("Menu Canvas/Main Menu/Profile Badge/Badge Nickname"), "Sergeant|Stone");
  EXPECT_FLOAT_EQ(component<eng::UiImage>("Menu Canvas/Main Menu/Profile Badge/Badge Fill")->fillAmount, 0.5f);
  EXPECT_NE(picture("Menu Canvas/Main Menu/Profile Badge/Badge Rank"), "none");

  click("Menu Canvas/Tabs/Profile Tab");
  step(30);
  const std::string screen = "Menu Canvas/Profile Screen/";
  EXPECT_TRUE(object("Menu Canvas/Profile Screen")->activeInHierarchy());
  EXPECT_FALSE(object(screen + "Avatar Popup")->activeSelf()) << "hidden on its first frame";
  EXPECT_EQ(text(screen + "Rank Name"), "Lance Corporal");
  EXPECT_EQ(text(screen + "Xp Progress/Xp Text"), "115 XP");
  EXPECT_EQ(component<eng::UiInputField>(screen + "Nickname Input")->text(), "SergeantStone");

  // A locked avatar names its rank in upper case; an unlocked one is equipped and stored.
  click(screen + "Avatar Slot 6");
  EXPECT_TRUE(object(screen + "Avatar Popup")->activeSelf());
  EXPECT_EQ(text(screen + "Avatar Popup/Popup Rank"), "WARRANT OFFICER");
  click(screen + "Avatar Popup/Popup Close");
  EXPECT_FALSE(object(screen + "Avatar Popup")->activeSelf());
  click(screen + "Avatar Slot 3");
  EXPECT_EQ(SV::_PlayerAvatarIndex, 2);
  EXPECT_EQ(app_->preferences().getInt("_PlayerAvatarIndex", -1), 2);
  EXPECT_EQ(picture(screen + "Large Avatar"), picture(screen + "Avatar Slot 3/Avatar"));
  EXPECT_TRUE(object(screen + "Avatar Slot 3/Active Frame")->activeSelf());
  EXPECT_FALSE(object(screen + "Avatar Slot 1/Active Frame")->activeSelf());

  // The refresh after equipping wrote the stored nickname back; the cleaner's next round strips it again.
  step(10);
  component<PlayerProfileUpdater>("Menu Canvas/Profile Screen")->UpdateUserName();
  EXPECT_EQ(SV::_PlayerNickname, "SergeantStone");

  click("Menu Canvas/Tabs/Stats Tab");
  step();
  EXPECT_EQ(text("Menu Canvas/Stats Screen/FpsKills Value"), "17");
  EXPECT_EQ(text("Menu Canvas/Stats Screen/USCompletionPercent Value"), "25%");
  // The shipped deployment has no service address: the client fails its pre-check.
  step(5);
  EXPECT_EQ(text("Menu Canvas/Stats Screen/SandboxMapsDownloadedByOthers Value"), "?");
}

}  // namespace
}  // namespace game
