/*
 * Pays experience points into the stored player level over many frames, filling a bar and pausing
 * for a promotion window at each level gained. AddNewXpPoints sets up a run and onFrame drives it:
 * AddXpStep moves points, LevelUp stops the filling, and ClosePromotionWindow resumes it or ends
 * the run. CompleteXpAdding ends a run by saving and then calling back. Level, points and limit
 * live in SavedValues and change as the bar moves, while the points still to be paid are held only
 * by this object.
 */
#include "frontend/xp_manager.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/ranks_avatars_list.hpp"
#include "core/save_game.hpp"
#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "engine/platform/text_case.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_slider.hpp"

namespace game {

namespace {

void setShown(const eng::Ref<eng::Object>& o, bool shown) {
  if (eng::Object* obj = o.get()) obj->setActive(shown);
}
void setText(const eng::Ref<eng::UiText>& t, std::string text) {
  if (eng::UiText* w = t.get()) w->text = std::move(text);
}
void setBar(const eng::Ref<eng::UiSlider>& s, float v) {
  if (eng::UiSlider* w = s.get()) w->setValueWithoutNotify(v);
}

// The level's share filled; an empty bar where the level's total is not positive.
float levelRatio() {
  if (SavedValues::_PlayerMaxExp <= 0) return 0;
  return static_cast<float>(SavedValues::_PlayerExp) / static_cast<float>(SavedValues::_PlayerMaxExp);
}

}  // namespace

// A top level of 0 or less means there is no cap, so this is then false at every level.
bool XpManager::IsMaxLevel() {
  return SavedValues::_PlayerMaxLevel > 0 && SavedValues::_PlayerLevel >= SavedValues::_PlayerMaxLevel;
}

void XpManager::onEnable() {
  _OpenedTimer = 0;
  _PromotionPending = false;
  _ShowMaxLevelWindowAfterPromotion = false;
  _XpAddBuffer = 0;
  RefreshWholeXpWindow();
}

// Replaces the remaining points and the callback instead of adding to them, so a caller with more
// points to give should wait for the callback of the run before. Negative points count as 0.
void XpManager::AddNewXpPoints(int points, std::function<void()> onComplete) {
  requested_.push_back(points);
  _OpenedTimer = 0;
  _PromotionPending = false;
  _ShowMaxLevelWindowAfterPromotion = false;
  _XpAddBuffer = 0;
  _RemainingXpToAdd = std::max(points, 0);
  _XpAddedThisRun = 0;
  _OnCompleteCallback = std::move(onComplete);
  running_ = true;
  RefreshWholeXpWindow();
  // The callback is stored by now, so a call with nothing to add, or at the top level, still gets
  // it, before this method returns.
  if (_RemainingXpToAdd <= 0 || IsMaxLevel()) {
    CompleteXpAdding();
    return;
  }
  _AddingXp = true;
  setShown(_ExpClickingSound, true);
}

void XpManager::onFrame() {
  const float dt = eng::Time::unscaledDeltaTime();
  _OpenedTimer += dt;
  // At most one of the three branches runs in a frame. While a promotion waits for its time,
  // neither of the others applies, because LevelUp has switched _AddingXp off and the window is
  // not open yet.
  if (_PromotionPending && _OpenedTimer >= _MinTimeBeforePromotion) {
    _PromotionPending = false;
    ShowPromotionWindow();
  } else if (_PromotionWindowOpen) {
    _PromotionTimer += dt;
    if (_PromotionTimer >= _PromotionDuration) ClosePromotionWindow();
  } else if (_AddingXp) {
    AddXpStep();
  }
}

void XpManager::AddXpStep() {
  // Without a level limit or a fill speed the bar could never advance, so the run ends here and
  // its callback still comes.
  if (SavedValues::_PlayerMaxExp <= 0 || _BarFillSpeed <= 0) {
    CompleteXpAdding();
    return;
  }
  const int missing = SavedValues::_PlayerMaxExp - SavedValues::_PlayerExp;
  // A level that is already full is raised first, without spending points from this run.
  if (missing <= 0) {
    LevelUp();
    return;
  }
  // The speed is in bars per second, and the buffer carries fractions between frames. At speed
  // 0.5, limit 100 and 0.016 s a frame adds 0.8: the first frame pays nothing, the second reaches
  // 1.6, pays 1 and keeps 0.6.
  _XpAddBuffer += _BarFillSpeed * static_cast<float>(SavedValues::_PlayerMaxExp) * eng::Time::unscaledDeltaTime();
  const float whole = std::floor(_XpAddBuffer);
  if (whole <= 0) return;
  _XpAddBuffer -= whole;
  // The buffer only grows by a share of one level per frame, so the whole part fits an int.
  const int add = std::min({static_cast<int>(whole), _RemainingXpToAdd, missing});
  SavedValues::_PlayerExp += add;
  _RemainingXpToAdd -= add;
  _XpAddedThisRun += add;
  RefreshGreenXpOnly();
  if (SavedValues::_PlayerExp < SavedValues::_PlayerMaxExp) {
    if (_RemainingXpToAdd <= 0) CompleteXpAdding();
    return;
  }
  _XpAddBuffer = 0;
  LevelUp();
}

void XpManager::LevelUp() {
  _AddingXp = false;
  setShown(_ExpClickingSound, false);
  SavedValues::_PlayerExp = 0;
  SavedValues::_PlayerLevel += 1;
  // The level has to be raised before this test. At the top the limit becomes 0, which levelRatio
  // reads as an empty bar and AddXpStep as a reason to finish.
  if (IsMaxLevel()) {
    SavedValues::_PlayerMaxExp = 0;
    SavedValues::_PlayerLevel = SavedValues::_PlayerMaxLevel;
    _ShowMaxLevelWindowAfterPromotion = true;
  } else {
    // A stored top level above the table's size must not read past it.
    const int entry = std::clamp(SavedValues::_PlayerLevel, 1, 30);
    // The table starts at level 1, so level 5 reads entry 4, and levels above 30 reuse the last
    // entry.
    SavedValues::_PlayerMaxExp = kXpLimitsLevels[entry - 1];
  }
  // Shortly after opening the window has to wait: with a minimum of 1 s and 0.4 s gone, the
  // promotion stays pending until onFrame shows it.
  if (_OpenedTimer >= _MinTimeBeforePromotion) ShowPromotionWindow();
  else _PromotionPending = true;
}

void XpManager::ShowPromotionWindow() {
  _PromotionWindowOpen = true;
  _PromotionTimer = 0;
  setShown(_XpProgressBar, false);
  setShown(_PromotionWindow, true);
  if (const RanksAvatarsList* ranks = _RankAvatarsList.get()) {
    const int r = ranks->rankIndex(SavedValues::_PlayerLevel);
    ranks->showRank(_PromotionRankImage.get(), r);
    setText(_PromotionRankText, eng::toUpperUtf8(ranks->rankName(r)));
  }
  setText(_PromotionLevelText, std::to_string(SavedValues::_PlayerLevel));
}

// Called by the timer in onFrame and also bound by name, so content can close the window early.
void XpManager::ClosePromotionWindow() {
  setShown(_PromotionWindow, false);
  _PromotionWindowOpen = false;
  if (_ShowMaxLevelWindowAfterPromotion) {
    _ShowMaxLevelWindowAfterPromotion = false;
    ShowMaxLevelWindow();
    // Ends the run without RefreshWholeXpWindow, which would hide the top-level window just shown.
    // Points still remaining are not paid.
    CompleteXpAdding();
    return;
  }
  // Shows the new level's limit and ranks before the filling goes on.
  RefreshWholeXpWindow();
  if (_RemainingXpToAdd > 0 && !IsMaxLevel()) {
    _XpAddBuffer = 0;
    _AddingXp = true;
    setShown(_ExpClickingSound, true);
  } else {
    CompleteXpAdding();
  }
}

void XpManager::ShowMaxLevelWindow() {
  _AddingXp = false;
  setShown(_XpProgressBar, false);
  setShown(_MaxXpWindow, true);
}

void XpManager::CompleteXpAdding() {
  _AddingXp = false;
  _XpAddBuffer = 0;
  setShown(_ExpClickingSound, false);
  SaveGame::Save();
  running_ = false;
  // The callback is moved out and the run marked as ended before the call, so the callback can
  // start a new run without having that run's own callback cleared afterwards.
  std::function<void()> done = std::move(_OnCompleteCallback);
  _OnCompleteCallback = nullptr;
  if (done) done();
}

void XpManager::RefreshWholeXpWindow() {
  const bool top = IsMaxLevel();
  setShown(_XpProgressBar, !top);
  setShown(_MaxXpWindow, false);
  setShown(_PromotionWindow, false);
  if (top) return;
  setText(_LevelText, std::to_string(SavedValues::_PlayerLevel));
  setText(_StartLevelPointsText, "0");
  setText(_TargetLevelePointsText, std::to_string(SavedValues::_PlayerMaxExp));
  if (const RanksAvatarsList* ranks = _RankAvatarsList.get()) {
    const int r = ranks->rankIndex(SavedValues::_PlayerLevel);
    const int next = ranks->rankIndex(SavedValues::_PlayerLevel + 1);
    ranks->showRank(_StartRankImage.get(), r);
    setText(_StartRankText, ranks->rankName(r));
    ranks->showRank(_TargetRankImage.get(), next);
    setText(_TargetRankText, ranks->rankName(next));
  }
  const float ratio = levelRatio();
  setBar(_SliderGreen, ratio);
  // Both bars start level here. Later steps move only the green one, so the orange bar keeps
  // marking where the points stood at the last full refresh.
  setBar(_SliderOrange, ratio);
  setText(_TextOrange, std::to_string(SavedValues::_PlayerExp));
  setText(_TextGreen, "+ 0");
}

void XpManager::RefreshGreenXpOnly() {
  setBar(_SliderGreen, levelRatio());
  // The sum covers the whole run, across levels: 80 points before a promotion and 30 after it read
  // "+ 110".
  setText(_TextGreen, "+ " + std::to_string(_XpAddedThisRun));
}

// AddNewXpPoints is not bound, so a run is started from C++ code. The bound fill speed and the two
// durations set the pace.
void XpManager::describe(eng::Binder<XpManager>& b) {
  using X = XpManager;
  b.base<eng::Component>()
      .field("_RankAvatarsList", &X::_RankAvatarsList)
      .field("_SliderGreen", &X::_SliderGreen)
      .field("_TextGreen", &X::_TextGreen)
      .field("_SliderOrange", &X::_SliderOrange)
      .field("_TextOrange", &X::_TextOrange)
      .field("_XpProgressBar", &X::_XpProgressBar)
      .field("_PromotionWindow", &X::_PromotionWindow)
      .field("_MaxXpWindow", &X::_MaxXpWindow)
      .field("_StartLevelPointsText", &X::_StartLevelPointsText)
      .field("_TargetLevelePointsText", &X::_TargetLevelePointsText)
      .field("_LevelText", &X::_LevelText)
      .field("_StartRankText", &X::_StartRankText)
      .field("_StartRankImage", &X::_StartRankImage)
      .field("_TargetRankText", &X::_TargetRankText)
      .field("_TargetRankImage", &X::_TargetRankImage)
      .field("_PromotionRankImage", &X::_PromotionRankImage)
      .field("_PromotionRankText", &X::_PromotionRankText)
      .field("_PromotionLevelText", &X::_PromotionLevelText)
      .field("_ExpClickingSound", &X::_ExpClickingSound)
      .field("_BarFillSpeed", &X::_BarFillSpeed)
      .field("_PromotionDuration", &X::_PromotionDuration)
      .field("_MinTimeBeforePromotion", &X::_MinTimeBeforePromotion)
      .method("RefreshWholeXpWindow", &X::RefreshWholeXpWindow)
      .method("ClosePromotionWindow", &X::ClosePromotionWindow);
}

}  // namespace game
