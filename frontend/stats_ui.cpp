/*
 * Fills the labels of a statistics screen from SavedValues. RefreshStats rewrites the counters and
 * the four campaign percentages on each enable and again at start, all from values already in
 * memory. The count of downloads by others takes a separate path: UpdateMyDownloads shows the
 * stored number, asks the community service, and replaces label and stored number when a good
 * reply arrives.
 */
#include "frontend/stats_ui.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "community/map_api_client.hpp"
#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "engine/ui/ui_graphic.hpp"

namespace game {

namespace {

// A label left unset is skipped, so a screen may leave out some of them.
void setText(const eng::Ref<eng::UiText>& t, const std::string& text) {
  if (eng::UiText* w = t.get()) w->text = text;
}

// The nearest integer, halves to even (the default rounding mode).
int roundHalfEven(float v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

void StatsUI::onStart() {
  RefreshStats();
  UpdateMyDownloads();
}

void StatsUI::RefreshStats() {
  setText(_FpsKillsText, std::to_string(SavedValues::_FpsKills));
  setText(_FpsDeathsText, std::to_string(SavedValues::_FpsDeaths));
  setText(_FpsHeadshotsText, std::to_string(SavedValues::_FpsHeadshots));
  setText(_FpsShotsFiredText, std::to_string(SavedValues::_FpsShotsFired));
  setText(_SandboxObjectsPlacedText, std::to_string(SavedValues::_SandboxObjectsPlaced));
  setText(_SandboxMapsUploadedText, std::to_string(SavedValues::_SandboxMapsUploaded));
  setText(_SandboxMapsDownloadedText, std::to_string(SavedValues::_SandboxMapsDownloaded));
  setText(_USCompletionPercentText, std::to_string(GetCompletionPercent(true)) + "%");
  setText(_USThreeStarsPercentText, std::to_string(GetThreeStarsPercent(true)) + "%");
  setText(_GERCompletionPercentText, std::to_string(GetCompletionPercent(false)) + "%");
  setText(_GERThreeStarsPercentText, std::to_string(GetThreeStarsPercent(false)) + "%");
}

int StatsUI::GetCompletionPercent(bool isUS) const {
  const int n = _LevelCountPerCampaign;
  if (n <= 0) return 0;
  const int unlocked = isUS ? SavedValues::_LevelUnlockedAllies : SavedValues::_LevelUnlockedGerman;
  // The stored value is the highest unlocked level, so one less is done. With 10 levels, unlocked
  // 6 gives 5 of 10, or 50%; 100% needs a stored 11. The clamp keeps a stored 0 at 0% and larger
  // values at 100%.
  const int done = std::clamp(unlocked - 1, 0, n);
  return roundHalfEven(static_cast<float>(done) / static_cast<float>(n) * 100.0f);
}

int StatsUI::GetThreeStarsPercent(bool isUS) const {
  const int n = _LevelCountPerCampaign;
  if (n < 1) return 0;
  const auto& stars = isUS ? SavedValues::_USLevelStars : SavedValues::_GERLevelStars;
  // Stored entries past the campaign's level count are ignored. Levels with no entry yet add no
  // stars but still count in the divisor: stars 3, 3, 2 out of 10 levels give 8 / 30, shown as
  // 27%.
  const size_t count = std::min(static_cast<size_t>(n), stars.size());
  int sum = 0;
  for (size_t i = 0; i < count; ++i) sum += std::clamp(stars[i], 0, 3);
  return roundHalfEven(static_cast<float>(sum) / (3.0f * static_cast<float>(n)) * 100.0f);
}

void StatsUI::showStoredDownloads() {
  const int stored = SavedValues::_SandboxMapsDownloadedByOthers;
  // A stored 0 reads as "?" because it is no different from a count that was never fetched.
  setText(_SandboxMapsDownloadedByOthersText, stored != 0 ? std::to_string(stored) : std::string("?"));
}

void StatsUI::UpdateMyDownloads() {
  const MapApiClient* client = MapApiClient::Instance.get();
  if (!client) return;
  // The label has a value while the request runs. Without a client the method has already returned
  // and the label keeps its text.
  showStoredDownloads();
  // The reply can come after the screen is gone, so the callback holds a Ref and checks it before
  // it touches a label or the stored count.
  eng::Ref<StatsUI> self(this);
  startRoutine(client->GetMyMapStats([self](bool ok, std::optional<MyMapStatsResponse> stats, const std::string&) {
    StatsUI* screen = self.get();
    if (!screen) return;
    if (ok && stats) {
      // Kept in memory; the next save persists it.
      SavedValues::_SandboxMapsDownloadedByOthers = stats->total_downloads;
      setText(screen->_SandboxMapsDownloadedByOthersText, std::to_string(stats->total_downloads));
    } else {
      screen->showStoredDownloads();
    }
  }));
}

void StatsUI::describe(eng::Binder<StatsUI>& b) {
  using S = StatsUI;
  b.base<eng::Component>()
      .field("_FpsKillsText", &S::_FpsKillsText)
      .field("_FpsDeathsText", &S::_FpsDeathsText)
      .field("_FpsHeadshotsText", &S::_FpsHeadshotsText)
      .field("_FpsShotsFiredText", &S::_FpsShotsFiredText)
      .field("_SandboxObjectsPlacedText", &S::_SandboxObjectsPlacedText)
      .field("_SandboxMapsUploadedText", &S::_SandboxMapsUploadedText)
      .field("_SandboxMapsDownloadedText", &S::_SandboxMapsDownloadedText)
      .field("_SandboxMapsDownloadedByOthersText", &S::_SandboxMapsDownloadedByOthersText)
      .field("_USCompletionPercentText", &S::_USCompletionPercentText)
      .field("_USThreeStarsPercentText", &S::_USThreeStarsPercentText)
      .field("_GERCompletionPercentText", &S::_GERCompletionPercentText)
      .field("_GERThreeStarsPercentText", &S::_GERThreeStarsPercentText)
      .field("_LevelCountPerCampaign", &S::_LevelCountPerCampaign)
      .method("RefreshStats", &S::RefreshStats)
      .method("UpdateMyDownloads", &S::UpdateMyDownloads);
}

}  // namespace game
