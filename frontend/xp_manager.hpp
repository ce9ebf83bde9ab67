#pragma once
// XpManager: the experience panel of a battle (static _instance, the last one created). An award adds
// experience to the profile in SavedValues with an animated bar, a share of the current level per second
// on unscaled time (the battle is paused while the panel shows), opens a promotion window per level-up,
// and ends with a save and one call of its completion action.
//
// The preferences are outside input: a level past the experience table takes its last entry, a rank
// outside the lists leaves the picture as it was, and a level's experience of 0 or below shows an empty
// bar instead of dividing by it.
#include <functional>
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiImage;
class UiSlider;
class UiText;
}  // namespace eng

namespace game {

class RanksAvatarsList;

class XpManager : public eng::Component {
 public:
  static inline eng::Ref<XpManager> _instance;

  // Experience that completes level k is entry k (1-based).
  static constexpr int kXpLimitsLevels[30] = {100, 150, 180, 230, 250, 300, 340, 390, 430, 465,
                                              500, 550, 580, 600, 625, 650, 700, 750, 800, 840,
                                              900, 935, 1000, 1050, 1100, 1150, 1200, 1250, 1300, 1500};

  eng::Ref<RanksAvatarsList> _RankAvatarsList;
  eng::Ref<eng::UiSlider> _SliderGreen;
  eng::Ref<eng::UiText> _TextGreen;
  eng::Ref<eng::UiSlider> _SliderOrange;
  eng::Ref<eng::UiText> _TextOrange;
  eng::Ref<eng::Object> _XpProgressBar;
  eng::Ref<eng::Object> _PromotionWindow;
  eng::Ref<eng::Object> _MaxXpWindow;
  eng::Ref<eng::UiText> _StartLevelPointsText;
  eng::Ref<eng::UiText> _TargetLevelePointsText;
  eng::Ref<eng::UiText> _LevelText;
  eng::Ref<eng::UiText> _StartRankText;
  eng::Ref<eng::UiImage> _StartRankImage;
  eng::Ref<eng::UiText> _TargetRankText;
  eng::Ref<eng::UiImage> _TargetRankImage;
  eng::Ref<eng::UiImage> _PromotionRankImage;
  eng::Ref<eng::UiText> _PromotionRankText;
  eng::Ref<eng::UiText> _PromotionLevelText;
  eng::Ref<eng::Object> _ExpClickingSound;  // active while the bar fills
  float _BarFillSpeed = 0.45f;              // share of the current level's experience per second
  float _PromotionDuration = 3;
  float _MinTimeBeforePromotion = 1;

  int _RemainingXpToAdd = 0;
  int _XpAddedThisRun = 0;
  bool _AddingXp = false;
  bool _PromotionWindowOpen = false;
  float _PromotionTimer = 0;
  float _OpenedTimer = 0;  // seconds since the award began
  bool _PromotionPending = false;
  bool _ShowMaxLevelWindowAfterPromotion = false;
  float _XpAddBuffer = 0;  // experience earned by the fill rate but not yet whole
  std::function<void()> _OnCompleteCallback;

  // Starts an award of `points` (a negative amount counts as 0); `onComplete` runs once when it ends.
  void AddNewXpPoints(int points, std::function<void()> onComplete);
  static bool IsMaxLevel();

  void RefreshWholeXpWindow();
  void RefreshGreenXpOnly();
  void AddXpStep();
  void LevelUp();
  void ShowPromotionWindow();
  void ClosePromotionWindow();
  void ShowMaxLevelWindow();
  void CompleteXpAdding();

  // Every amount asked for, in order.
  const std::vector<int>& requestedPoints() const { return requested_; }
  // An award is still running (its completion action has not been called).
  bool isAdding() const { return running_; }

  void onCreate() override { _instance = this; }
  void onEnable() override;
  void onFrame() override;

  static void describe(eng::Binder<XpManager>& b);

 private:
  std::vector<int> requested_;
  bool running_ = false;
};

}  // namespace game
