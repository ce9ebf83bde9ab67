// The experience award on a panel built in code, at the fixed step with the game paused: the fill rate
// per level, the promotion windows and their timing, completion with its save and single callback, the
// top level, and preferences whose values the table and the bars cannot take.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/io/preferences.hpp"
#include "frontend/xp_manager.hpp"
#include "tests/frontend/progression_support.hpp"

namespace game {
namespace {

using SV = SavedValues;

class XpManagerTest : public testing::ProgressionTest {
 protected:
  void SetUp() override {
    ProgressionTest::SetUp();
    runtime().setTimeScale(0);  // as the battle's end leaves it
    panel_ = runtime().createObject("XpProgressPanel");
    panel_->setActive(false);
    xp_ = panel_->addComponent<XpManager>();
    xp_->_RankAvatarsList = ranks_;
    bar_ = runtime().createObject("Xp Progress Bar", panel_);
    promotion_ = runtime().createObject("Promotion Window", panel_);
    top_ = runtime().createObject("Max Xp Window", panel_);
    sound_ = runtime().createObject("Exp Clicking Sound", panel_);
    xp_->_XpProgressBar = bar_;
    xp_->_PromotionWindow = promotion_;
    xp_->_MaxXpWindow = top_;
    xp_->_ExpClickingSound = sound_;
    xp_->_SliderGreen = slider(bar_, "Slider Green");
    xp_->_SliderOrange = slider(bar_, "Slider Orange");
    xp_->_TextGreen = widget<eng::UiText>(bar_, "Text Green");
    xp_->_TextOrange = widget<eng::UiText>(bar_, "Text Orange");
    xp_->_TargetLevelePointsText = widget<eng::UiText>(bar_, "Target");
    xp_->_LevelText = widget<eng::UiText>(bar_, "Level");
    xp_->_StartRankText = widget<eng::UiText>(bar_, "Start Rank");
    xp_->_TargetRankText = widget<eng::UiText>(bar_, "Target Rank");
    xp_->_StartRankImage = widget<eng::UiImage>(bar_, "Start Rank Image");
    xp_->_PromotionRankImage = widget<eng::UiImage>(promotion_, "Promotion Rank Image");
    xp_->_PromotionRankText = widget<eng::UiText>(promotion_, "Promotion Rank");
    xp_->_PromotionLevelText = widget<eng::UiText>(promotion_, "Promotion Level");
  }

  // Shows the panel (its creation makes it the instance) and starts an award.
  void award(int points) {
    panel_->setActive(true);
    ASSERT_EQ(XpManager::_instance.get(), xp_);
    XpManager::_instance->AddNewXpPoints(points, [this] { ++callbacks_; });
  }
  const std::string& green() const { return xp_->_TextGreen->text; }
  bool promoting() const { return promotion_->activeInHierarchy(); }

  eng::Object* panel_ = nullptr;
  eng::Object* bar_ = nullptr;
  eng::Object* promotion_ = nullptr;
  eng::Object* top_ = nullptr;
  eng::Object* sound_ = nullptr;
  XpManager* xp_ = nullptr;
  int callbacks_ = 0;
  bool promoting_ = false;
};

TEST_F(XpManagerTest, AnAwardOverTwoLevelsFillsEachAtItsRatePromotesTwiceAndCompletesOnce) {
  award(250);
  EXPECT_TRUE(sound_->activeSelf());
  EXPECT_EQ(green(), "+ 0");
  EXPECT_EQ(xp_->_TargetLevelePointsText->text, "100");
  EXPECT_EQ(xp_->_StartRankText->text, "četař 1");
  EXPECT_EQ(xp_->_TargetRankText->text, "četař 2");
  step(60);
  EXPECT_EQ(SV::_PlayerExp, 45);  // 0.45 of 100 a second
  EXPECT_NEAR(xp_->_SliderGreen->value(), 0.45f, 1e-6f);
  EXPECT_NEAR(xp_->_SliderOrange->value(), 0.0f, 1e-6f);

  // Frame by frame to the end: what the green text showed, and each promotion window's length.
  std::vector<std::string> greens;
  std::vector<int> windows;
  std::vector<std::string> ranksShown;
  int frames = 0;
  while (callbacks_ == 0 && frames++ < 20 * 60) {
    step();
    if (greens.empty() || greens.back() != green()) greens.push_back(green());
    if (promoting()) {
      if (windows.empty() || !promoting_) {
        windows.push_back(0);
        ranksShown.push_back(xp_->_PromotionLevelText->text + " " + xp_->_PromotionRankText->text);
      }
      ++windows.back();
    }
    promoting_ = promoting();
    if (frames == 200) {
      EXPECT_FALSE(sound_->activeSelf()) << "quiet while the window shows";
    }
  }
  ASSERT_EQ(callbacks_, 1);
  ASSERT_EQ(windows.size(), 2u);
  for (int w : windows) EXPECT_NEAR(w, 180, 1);  // 3 s
  EXPECT_EQ(ranksShown, (std::vector<std::string>{"2 ČETAŘ 2", "3 ČETAŘ 3"}));
  // "+ 100" before the first window, "+ 0" after it, then on from 101 to the total, and "+ 0" again
  // once the last window refreshed the panel.
  const auto at = [&](const std::string& s) { return std::find(greens.begin(), greens.end(), s) - greens.begin(); };
  EXPECT_LT(at("+ 100"), at("+ 0"));
  EXPECT_LT(at("+ 0"), at("+ 101"));
  ASSERT_GE(greens.size(), 2u);
  EXPECT_EQ(greens[greens.size() - 2], "+ 250");
  EXPECT_EQ(greens.back(), "+ 0");
  EXPECT_EQ(SV::_PlayerLevel, 3);
  EXPECT_EQ(SV::_PlayerExp, 0);
  EXPECT_EQ(SV::_PlayerMaxExp, 180);
  EXPECT_EQ(eng::preferences().getInt("_PlayerLevel", -1), 3);
  EXPECT_EQ(eng::preferences().getInt("_PlayerMaxExp", -1), 180);
  EXPECT_FALSE(sound_->activeSelf());
  step(300);
  EXPECT_EQ(callbacks_, 1);
}

TEST_F(XpManagerTest, TheSecondLevelFillsAtItsOwnSizeInTheSameTime) {
  award(250);
  while (!promoting()) step();
  while (promoting()) step();
  EXPECT_EQ(SV::_PlayerMaxExp, 150);
  step(60);
  EXPECT_NEAR(SV::_PlayerExp, 67, 1);  // 0.45 of 150 a second
}

TEST_F(XpManagerTest, ShortAwardsEndWithoutAPromotion) {
  const struct {
    const char* what;
    int level, exp, points;
    int framesToComplete;  // at most
    int expAfter;
  } cases[] = {
      {"ends mid-level", 1, 0, 30, 45, 30},
      {"negative", 1, 10, -5, 0, 10},
      {"nothing", 1, 10, 0, 0, 10},
      {"top level", 30, 0, 500, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SV::_PlayerLevel = c.level;
    SV::_PlayerExp = c.exp;
    SV::_PlayerMaxExp = c.level == 30 ? 0 : 100;
    callbacks_ = 0;
    award(c.points);
    step(c.framesToComplete);
    EXPECT_EQ(callbacks_, 1);
    EXPECT_FALSE(promoting());
    EXPECT_EQ(SV::_PlayerExp, c.expAfter);
    EXPECT_EQ(SV::_PlayerLevel, c.level);
    EXPECT_EQ(eng::preferences().getInt("_PlayerExp", -1), c.expAfter);
    EXPECT_EQ(bar_->activeSelf(), c.level < 30);
    EXPECT_FALSE(top_->activeSelf()) << "no max-level window without a promotion";
    step(240);
    EXPECT_EQ(callbacks_, 1);
    panel_->setActive(false);
  }
}

TEST_F(XpManagerTest, ALevelUpInTheFirstSecondWaitsForItsWindow) {
  SV::_PlayerExp = 99;
  award(5);
  step(2);  // 0.75 a frame: the missing point comes on the second
  EXPECT_EQ(SV::_PlayerLevel, 2);
  EXPECT_EQ(SV::_PlayerExp, 0);
  step(56);
  EXPECT_FALSE(promoting());
  step(4);
  EXPECT_TRUE(promoting());
  EXPECT_FALSE(bar_->activeSelf());
  while (promoting()) step();
  step(60);
  EXPECT_EQ(SV::_PlayerExp, 4);  // the rest goes on in the new level
  EXPECT_EQ(callbacks_, 1);
}

TEST_F(XpManagerTest, TheLastLevelUpShowsThePromotionThenTheTopLevelWindow) {
  SV::_PlayerLevel = 29;
  SV::_PlayerMaxExp = 1300;
  SV::_PlayerExp = 1290;
  award(400);
  step(120);
  EXPECT_TRUE(promoting());
  EXPECT_EQ(SV::_PlayerLevel, 30);
  EXPECT_EQ(SV::_PlayerMaxExp, 0);
  EXPECT_EQ(xp_->_PromotionRankText->text, "ČETAŘ 30");
  EXPECT_EQ(pictureOf(xp_->_PromotionRankImage.get()), "rank 29");
  EXPECT_EQ(callbacks_, 0);
  while (promoting()) step();
  EXPECT_TRUE(top_->activeSelf());
  EXPECT_FALSE(bar_->activeSelf());
  EXPECT_EQ(callbacks_, 1);
  EXPECT_EQ(eng::preferences().getInt("_PlayerLevel", -1), 30);
}

TEST_F(XpManagerTest, TamperedPreferencesRunTheAwardWithoutAFault) {
  const struct {
    const char* what;
    int level, maxLevel, exp, maxExp;
    int levelAfter, maxExpAfter;
  } cases[] = {
      // The table has 30 entries: a stored top level past it takes the last one.
      {"top level above the table", 30, 40, 1490, 1500, 31, 1500},
      // A level's total of 0 below the top would divide by zero: an empty bar, the award ends at once.
      {"level total 0", 5, 30, 0, 0, 5, 0},
      {"level total negative", 5, 30, 3, -7, 5, -7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SV::_PlayerLevel = c.level;
    SV::_PlayerMaxLevel = c.maxLevel;
    SV::_PlayerExp = c.exp;
    SV::_PlayerMaxExp = c.maxExp;
    SV::_PlayerAvatarIndex = 99;
    callbacks_ = 0;
    award(50);
    EXPECT_NEAR(xp_->_SliderGreen->value(), c.maxExp > 0 ? float(c.exp) / float(c.maxExp) : 0.0f, 1e-6f);
    step(10 * 60);
    EXPECT_EQ(callbacks_, 1);
    EXPECT_EQ(SV::_PlayerLevel, c.levelAfter);
    EXPECT_EQ(SV::_PlayerMaxExp, c.maxExpAfter);
    EXPECT_EQ(pictureOf(xp_->_StartRankImage.get()), "rank " + std::to_string(std::min(c.levelAfter, 30) - 1));
    panel_->setActive(false);
  }
}

}  // namespace
}  // namespace game
