#pragma once
// StatsUI: the statistics screen. The counters kept by first-person play, the sandbox and the community
// screens, each side's campaign completion and three-star share, and how often others downloaded the
// player's shared maps, which the community service is asked for once, on the first frame.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiText;
}  // namespace eng

namespace game {

class StatsUI : public eng::Component {
 public:
  eng::Ref<eng::UiText> _FpsKillsText;
  eng::Ref<eng::UiText> _FpsDeathsText;
  eng::Ref<eng::UiText> _FpsHeadshotsText;
  eng::Ref<eng::UiText> _FpsShotsFiredText;
  eng::Ref<eng::UiText> _SandboxObjectsPlacedText;
  eng::Ref<eng::UiText> _SandboxMapsUploadedText;
  eng::Ref<eng::UiText> _SandboxMapsDownloadedText;
  eng::Ref<eng::UiText> _SandboxMapsDownloadedByOthersText;
  eng::Ref<eng::UiText> _USCompletionPercentText;
  eng::Ref<eng::UiText> _USThreeStarsPercentText;
  eng::Ref<eng::UiText> _GERCompletionPercentText;
  eng::Ref<eng::UiText> _GERThreeStarsPercentText;
  int _LevelCountPerCampaign = 0;

  void RefreshStats();
  // Asks the community service for the downloads of the player's maps; nothing without a client.
  void UpdateMyDownloads();
  // Percent of the side's campaign unlocked past its first level, rounded half to even.
  int GetCompletionPercent(bool isUS) const;
  // Percent of the stars the side's campaign can give, each level counting 0 to 3, rounded half to even.
  int GetThreeStarsPercent(bool isUS) const;

  void onEnable() override { RefreshStats(); }
  void onStart() override;

  static void describe(eng::Binder<StatsUI>& b);

 private:
  void showStoredDownloads();
};

}  // namespace game
