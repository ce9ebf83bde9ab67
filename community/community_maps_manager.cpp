/*
 * Drives a paged list from asynchronous service answers. The sort, search and paging handlers
 * settle mode and page number, then LoadPage starts a coroutine that asks the client, hands the
 * returned maps to the list slots and writes the page label. A guard object in that coroutine ends
 * the loading state and remembers an unanswered page for onEnable. Downloads take a second path: a
 * press either starts at once with an advert or parks the map key while onFrame polls until an
 * advert is ready or the wait runs out. Ratings run in their own coroutine, with saved and
 * in-flight keys blocking repeats.
 */
#include "community/community_maps_manager.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "community/community_level_button.hpp"
#include "community/map_api_client.hpp"
#include "community/selected_community_map_menu.hpp"
#include "core/game_controller.hpp"
#include "core/save_game.hpp"
#include "core/saved_values.hpp"
#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_group.hpp"
#include "engine/ui/ui_input_field.hpp"
#include "frontend/ad_manager.hpp"
#include "frontend/localization_text.hpp"
#include "sandbox/sandbox_controller.hpp"

namespace game {

namespace {

// Translates by name, not by number, so the two enums need not share values. The mode is a bound
// field, and a value outside the enum falls through to Newest.
MapApiClient::MapListSort listSort(CommunityMapsManager::CommunitySortMode mode) {
  using Mode = CommunityMapsManager::CommunitySortMode;
  switch (mode) {
    case Mode::MostDownloaded:
      return MapApiClient::MapListSort::MostDownloaded;
    case Mode::Recommended:
      return MapApiClient::MapListSort::Recommended;
    case Mode::MyMaps:
      return MapApiClient::MapListSort::MyMaps;
    default:
      return MapApiClient::MapListSort::Newest;
  }
}

bool holds(const std::vector<std::string>& list, const std::string& key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

}  // namespace

void CommunityMapsManager::onCreate() { _CanvasGroup = getComponent<eng::UiGroup>(); }

void CommunityMapsManager::onEnable() {
  _AdManager = eng::findObjectOfType<AdManager>();
  if (AdManager* ads = _AdManager.get()) ads->LoadInterstitialAd();
  SetLoadingAd(false);
  if (eng::Object* publish = _PublishButton.get())
    publish->setActive(SavedValues::ActualOpenedLevelOwnerId == SavedValues::pId);
  // The flag is cleared before loading, so that a load cut short once more can set it again
  // through its guard. When no load was cut, nothing is requested here; the first page comes from
  // onStart.
  if (pageCut_) {
    pageCut_ = false;
    LoadPage(cutPage_);
  }
}

void CommunityMapsManager::onStart() { LoadPage(1); }

// Empty when the list is too short or the entry is unset, so a scene with missing words still gets
// its page numbers.
std::string CommunityMapsManager::word(size_t index) const {
  const LocalizationText* w = index < _LocalizedWords.size() ? _LocalizedWords[index].get() : nullptr;
  return w ? w->GetLocalizedWord() : std::string();
}

void CommunityMapsManager::setPageLabel(const std::string& text) const {
  if (eng::UiText* label = pageLabel.get()) label->text = text;
}

void CommunityMapsManager::LoadPage(int page) { startRoutine(LoadPageRoutine(page)); }

eng::Routine CommunityMapsManager::LoadPageRoutine(int page) {
  // The routine ends with the browser's object; then no answer comes, and the guard ends the load so that
  // the handlers work again, and notes the page for the next time the browser shows.
  struct LoadGuard {
    // A reference, not a bare pointer: the destructor can run while the component itself is going
    // away, and then finds null and touches nothing.
    eng::Ref<CommunityMapsManager> owner;
    int page = 1;
    bool answered = false;
    ~LoadGuard() {
      CommunityMapsManager* m = owner.get();
      if (!m) return;
      m->isLoading = false;
      if (!answered) {
        m->pageCut_ = true;
        m->cutPage_ = page;
      }
    }
  } guard{this, page};

  isLoading = true;
  setPageLabel(word(0));

  bool ok = false;
  std::optional<MapListResponse> answer;
  std::string error = "no community-map client";
  if (const MapApiClient* client = MapApiClient::Instance.get()) {
    // Named, not temporaries of the awaited expression: the compiler mishandles those inside coroutines.
    const eng::UiInputField* field = _SearchInputField.get();
    std::string search;
    if (field) search = field->text();
    // Captures the routine's locals by reference, which holds because they live in the coroutine
    // frame and the request is awaited in that frame.
    MapApiClient::ListCallback done = [&](bool answered, std::optional<MapListResponse> response, const std::string& why) {
      ok = answered;
      answer = std::move(response);
      error = why;
    };
    eng::Routine request = client->ListMaps(page, listSort(currentSortMode), std::move(search), std::move(done));
    co_await std::move(request);
  }
  // Reached after an error answer and without a client too. Such a load shows the failure text and
  // is not repeated on the next enable; only one cut off during the wait is.
  guard.answered = true;

  if (ok && answer && answer->ok) {
    // Changed only on success. If going from page 3 to 4 fails, currentPage is still 3, so the
    // next press of the forward button asks for 4 again.
    currentPage = page;
    totalPages = answer->total_pages;
    for (size_t i = 0; i < levelButtons.size(); ++i) {
      CommunityLevelButton* slot = levelButtons[i].get();
      if (!slot) continue;
      // With 10 slots and 7 maps, slots 0 to 6 are filled and 7 to 9 cleared, so none keeps a map
      // of the previous page. Maps beyond the last slot are not shown.
      if (i < answer->maps.size())
        slot->SetData(answer->maps[i], this);
      else
        slot->Clear();
    }
    // An empty result may report 0 pages; the lower bound of 1 makes the label read 1/1 instead of
    // 1/0.
    setPageLabel(word(1) + " " + std::to_string(currentPage) + "/" + std::to_string(std::max(totalPages, 1)));
  } else {
    eng::log::error("ListMaps error: " + error);
    setPageLabel(word(2));
  }
  isLoading = false;
}

void CommunityMapsManager::sortBy(CommunitySortMode mode) {
  if (isLoading) return;
  // Emptied before the load starts, because the routine reads the search text from this field;
  // otherwise the old search would still narrow the newly sorted list.
  if (eng::UiInputField* search = _SearchInputField.get()) search->setText("");
  currentSortMode = mode;
  LoadPage(1);
}

void CommunityMapsManager::OnClickSortNewest() { sortBy(CommunitySortMode::Newest); }
void CommunityMapsManager::OnClickSortMostDownloaded() { sortBy(CommunitySortMode::MostDownloaded); }
void CommunityMapsManager::OnClickSortRecommended() { sortBy(CommunitySortMode::Recommended); }
void CommunityMapsManager::OnClickSortMyMaps() { sortBy(CommunitySortMode::MyMaps); }

// Unlike sortBy, this leaves the field's text alone, since that text is the search to run.
void CommunityMapsManager::OnClickSearchMap() {
  if (isLoading) return;
  currentSortMode = CommunitySortMode::Newest;
  LoadPage(1);
}

void CommunityMapsManager::OnPrevPage() {
  if (isLoading) return;
  if (currentPage > 1) LoadPage(currentPage - 1);
}

void CommunityMapsManager::OnNextPage() {
  if (isLoading) return;
  if (currentPage < totalPages) LoadPage(currentPage + 1);
}

void CommunityMapsManager::SelectMap(CommunityLevelButton* button) {
  SelectedCommunityMapMenu* details = _SelectedMapMenu.get();
  if (!details) {
    eng::log::warn("CommunityMapsManager: no details panel to open");
    return;
  }
  // Set first, so the panel already has its slot when Refresh or activation fills it. PressRate
  // later takes the map to rate from the same reference.
  details->_OpenedCommunityLevelButton = button;
  // Hides the list by transparency and leaves the object active, so a page load in progress and
  // the timers in onFrame carry on behind the panel.
  if (eng::UiGroup* group = _CanvasGroup.get()) group->alpha = 0;
  // A panel already open fills itself again; one that opens does so as it becomes active.
  if (details->object().activeSelf())
    details->Refresh();
  else
    details->object().setActive(true);
}

void CommunityMapsManager::OnClickDownload(const std::string& mapKey) {
  if (_DownloadButtonsNotWorkingTimer > 0) return;
  AdManager* ads = _AdManager.get();
  if (!ads) return;
  if (ads->CanShowInterstitialAd()) {
    startDownload(mapKey);
    return;
  }
  // Kept for onFrame, which starts the download once an advert is ready. The lock is not set
  // during the wait, so another press while still no advert is ready replaces this key and
  // restarts the wait from zero.
  _actualLoadingMapKey = mapKey;
  SetLoadingAd(true);
}

void CommunityMapsManager::SetLoadingAd(bool pLoading) {
  if (pLoading)
    if (AdManager* ads = _AdManager.get()) ads->LoadInterstitialAd();
  if (eng::Object* overlay = _LoadingAdOverlay.get()) overlay->setActive(pLoading);
  // Both timers restart whether the wait begins or ends, so each wait gets its full time limit.
  _LoadingAdTimer = 0;
  _LoadingAdTickTimer = 0;
  _LoadingAd = pLoading;
}

void CommunityMapsManager::startDownload(const std::string& mapKey) {
  // Starts above 0 because 0 means unlocked. onFrame adds unscaled time until the value passes
  // 1.5, so presses are ignored for about 1.4 seconds. The lock is set before the sandbox lookup
  // and therefore holds even when that lookup fails.
  _DownloadButtonsNotWorkingTimer = kDownloadLock;
  if (AdManager* ads = _AdManager.get()) ads->DisplayInterstitialAd();
  const GameController* hub = GameController::_I.get();
  SandboxController* sandbox = hub ? hub->_SandboxController.get() : nullptr;
  if (!sandbox) {
    eng::log::error("CommunityMapsManager: no sandbox controller to download the map into");
    return;
  }
  startRoutine(sandbox->DownloadCommunityMap(mapKey));
}

void CommunityMapsManager::onFrame() {
  const float dt = eng::Time::unscaledDeltaTime();
  if (_DownloadButtonsNotWorkingTimer > 0) {
    _DownloadButtonsNotWorkingTimer += dt;
    if (_DownloadButtonsNotWorkingTimer > kDownloadLockEnd) _DownloadButtonsNotWorkingTimer = 0;
  }
  if (!_LoadingAd) return;
  _LoadingAdTimer += dt;
  _LoadingAdTickTimer += dt;
  // Polls about twice a second instead of every frame. When this check and the time limit below
  // fall due in the same frame, a ready advert wins and the download starts.
  if (_LoadingAdTickTimer > kAdCheckInterval) {
    _LoadingAdTickTimer = 0;
    const AdManager* ads = _AdManager.get();
    if (ads && ads->CanShowInterstitialAd()) {
      // Ends the wait before starting, or later frames would go on polling and could start the
      // same download again. The parked key is left in place by this call and used on the next
      // line.
      SetLoadingAd(false);
      startDownload(_actualLoadingMapKey);
      return;
    }
  }
  // Giving up only closes the overlay: no download starts, and the player has to press again.
  if (_LoadingAdTimer >= kAdWaitLimit) SetLoadingAd(false);
}

void CommunityMapsManager::PressRate(int pStars) {
  const SelectedCommunityMapMenu* details = _SelectedMapMenu.get();
  const CommunityLevelButton* shown = details ? details->_OpenedCommunityLevelButton.get() : nullptr;
  if (!shown || shown->mapKey.empty()) {
    eng::log::warn("CommunityMapsManager: no map to rate");
    return;
  }
  const std::string key = shown->mapKey;
  // The rated keys are stored as one comma-separated text: such a key would read back as other maps.
  if (key.find(',') != std::string::npos) {
    eng::log::error("Rating refused: the map key holds a comma");
    return;
  }
  if (holds(SavedValues::_RatedMapsKeys, key)) {
    eng::log::info("You already rated this map.");
    return;
  }
  if (holds(ratingsInFlight_, key)) {
    eng::log::info("The rating of this map is on its way.");
    return;
  }
  startRoutine(RateRoutine(key, pStars));
}

// Takes the key by value because the coroutine may outlive the string its caller passed.
eng::Routine CommunityMapsManager::RateRoutine(std::string key, int stars) {
  // Whatever ends the routine, the map may be rated again unless the rating was saved.
  struct InFlight {
    eng::Ref<CommunityMapsManager> owner;
    std::string key;
    ~InFlight() {
      if (CommunityMapsManager* m = owner.get()) std::erase(m->ratingsInFlight_, key);
    }
  } inFlight{this, key};
  ratingsInFlight_.push_back(key);

  bool ok = false;
  std::string error = "no community-map client";
  if (const MapApiClient* client = MapApiClient::Instance.get()) {
    MapApiClient::Callback done = [&](bool answered, const std::string& why) {
      ok = answered;
      error = why;
    };
    eng::Routine request = client->RateMap(key, stars, std::move(done));
    co_await std::move(request);
  }
  if (!ok) {
    eng::log::error("Rating failed: " + error);
    co_return;
  }
  // Recorded before the guard removes the key from the in-flight list, so there is no moment at
  // which neither list blocks a second rating. Saved at once, so the block also lasts beyond this
  // session.
  SavedValues::_RatedMapsKeys.push_back(key);
  SaveGame::Save();
  eng::log::info("Rating saved.");
}

// SelectMap and the private page and rating state are not bound; they are reached from C++ alone.
void CommunityMapsManager::describe(eng::Binder<CommunityMapsManager>& b) {
  using M = CommunityMapsManager;
  b.base<eng::Component>()
      .field("levelButtons", &M::levelButtons)
      .field("pageLabel", &M::pageLabel)
      .field("currentPage", &M::currentPage)
      .field("totalPages", &M::totalPages)
      .field("isLoading", &M::isLoading)
      .field("currentSortMode", &M::currentSortMode)
      .field("_LocalizedWords", &M::_LocalizedWords)
      .field("_SearchInputField", &M::_SearchInputField)
      .field("_PublishButton", &M::_PublishButton)
      .field("_AdManager", &M::_AdManager)
      .field("_LoadingAdOverlay", &M::_LoadingAdOverlay)
      .field("_LoadingAd", &M::_LoadingAd)
      .field("_LoadingAdTimer", &M::_LoadingAdTimer)
      .field("_LoadingAdTickTimer", &M::_LoadingAdTickTimer)
      .field("_actualLoadingMapKey", &M::_actualLoadingMapKey)
      .field("_DownloadButtonsNotWorkingTimer", &M::_DownloadButtonsNotWorkingTimer)
      .field("_SelectedMapMenu", &M::_SelectedMapMenu)
      .field("_CanvasGroup", &M::_CanvasGroup)
      .method("OnClickSortNewest", &M::OnClickSortNewest)
      .method("OnClickSortMostDownloaded", &M::OnClickSortMostDownloaded)
      .method("OnClickSortRecommended", &M::OnClickSortRecommended)
      .method("OnClickSortMyMaps", &M::OnClickSortMyMaps)
      .method("OnClickSearchMap", &M::OnClickSearchMap)
      .method("OnPrevPage", &M::OnPrevPage)
      .method("OnNextPage", &M::OnNextPage)
      .method("LoadPage", &M::LoadPage)
      .method("PressRate", &M::PressRate)
      .method("OnClickDownload", &M::OnClickDownload)
      .method("SetLoadingAd", &M::SetLoadingAd);
}

}  // namespace game
