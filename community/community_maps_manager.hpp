#pragma once
// CommunityMapsManager: the map browser of a sandbox scene. It pages through the maps shared on the
// community service, newest, most downloaded, recommended or the player's own, optionally searched by
// name; fills its list slots with a page; opens a map's details panel; rates the map shown there; and
// shows the upload button only while the opened save is the player's own.
//
// One page loads at a time: while one does, the sort, search and paging handlers do nothing. The page
// load runs on this component and dies with it; a load cut short when the browser is hidden is asked for
// again the next time it shows. Nothing is cached between pages: a page shown again is asked for again.
#include <string>
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"
#include "engine/runtime/routine.hpp"

namespace eng {
template <class T>
class Binder;
class UiGroup;
class UiInputField;
class UiText;
}  // namespace eng

namespace game {

class AdManager;
class CommunityLevelButton;
class LocalizationText;
class SelectedCommunityMapMenu;

class CommunityMapsManager : public eng::Component {
 public:
  enum class CommunitySortMode { Newest = 0, MostDownloaded = 1, Recommended = 2, MyMaps = 3 };

  std::vector<eng::Ref<CommunityLevelButton>> levelButtons;  // the list slots, in display order
  eng::Ref<eng::UiText> pageLabel;
  int currentPage = 1;
  int totalPages = 1;
  bool isLoading = false;
  CommunitySortMode currentSortMode = CommunitySortMode::Newest;
  // 0 the loading text, 1 the word before the page numbers, 2 the text of a page that did not load.
  std::vector<eng::Ref<LocalizationText>> _LocalizedWords;
  eng::Ref<eng::UiInputField> _SearchInputField;  // may be unset: then nothing is searched
  eng::Ref<eng::Object> _PublishButton;           // opens the upload dialog
  eng::Ref<AdManager> _AdManager;                 // found in the scene on each enable
  eng::Ref<eng::Object> _LoadingAdOverlay;
  bool _LoadingAd = false;
  float _LoadingAdTimer = 0;
  float _LoadingAdTickTimer = 0;
  std::string _actualLoadingMapKey;
  float _DownloadButtonsNotWorkingTimer = 0;
  eng::Ref<SelectedCommunityMapMenu> _SelectedMapMenu;
  eng::Ref<eng::UiGroup> _CanvasGroup;  // this object's own, taken at creation

  void OnClickSortNewest();
  void OnClickSortMostDownloaded();
  void OnClickSortRecommended();
  void OnClickSortMyMaps();
  // Lists the newest maps whose name holds the search text.
  void OnClickSearchMap();
  void OnPrevPage();
  void OnNextPage();
  // Loads the page even while another loads.
  void LoadPage(int page);
  // Rates the map of the details panel with 1 to 5 stars, once per map.
  void PressRate(int pStars);
  // Opens the details panel for the slot and hides the list.
  void SelectMap(CommunityLevelButton* button);
  // Downloads the map into a local save behind an interstitial advert; without one ready, waits for it up
  // to kAdWaitLimit. A press within the lock after a download start is ignored.
  void OnClickDownload(const std::string& mapKey);
  // Starts (asking for an advert and showing the overlay) or ends the advert wait.
  void SetLoadingAd(bool pLoading);

  static constexpr float kDownloadLock = 0.1f;     // the lock's value at a download start
  static constexpr float kDownloadLockEnd = 1.5f;  // the lock frees once it passes this
  static constexpr float kAdCheckInterval = 0.5f;  // unscaled seconds between checks of the advert wait
  static constexpr float kAdWaitLimit = 10.0f;

  void onCreate() override;
  void onEnable() override;
  void onStart() override;
  void onFrame() override;

  static void describe(eng::Binder<CommunityMapsManager>& b);

 private:
  eng::Routine LoadPageRoutine(int page);
  eng::Routine RateRoutine(std::string key, int stars);
  void sortBy(CommunitySortMode mode);
  std::string word(size_t index) const;
  void setPageLabel(const std::string& text) const;
  void startDownload(const std::string& mapKey);

  bool pageCut_ = false;  // a page load ended with the browser before its answer came
  int cutPage_ = 1;
  std::vector<std::string> ratingsInFlight_;  // keys whose rating was sent and not yet answered
};

}  // namespace game
