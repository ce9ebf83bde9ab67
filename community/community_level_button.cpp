/*
 * Runs one slot of a list of community maps: it shows a map's texts, download count and stars,
 * offers to download or play it, and keeps its thumbnail loaded. SetData fills and shows the slot,
 * Clear empties and hides it, and a coroutine, ThumbnailLoop, fetches the picture for the current
 * mapKey. They share _thumbVersion, which moves whenever the picture on show or on its way is out
 * of date, so that a late answer is dropped. A click opens the local save of the same name if
 * there is one, and otherwise asks the manager to download the map.
 */
#include "community/community_level_button.hpp"

#include <algorithm>
#include <utility>

#include "community/community_maps_manager.hpp"
#include "community/map_api_client.hpp"
#include "community/selected_community_map_menu.hpp"
#include "core/game_controller.hpp"
#include "core/saved_values.hpp"
#include "core/scenes_controller.hpp"
#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/render/render_assets.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/texture.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "frontend/localization_text.hpp"
#include "sandbox/community_map_download.hpp"
#include "sandbox/sandbox_controller.hpp"

namespace game {

namespace {

// A widget that is not set is skipped, so a slot may lack any of its labels.
void setText(const eng::Ref<eng::UiText>& widget, std::string text) {
  if (eng::UiText* t = widget.get()) t->text = std::move(text);
}

}  // namespace

double CommunityLevelButton::AverageRating(int ratingCount, int ratingSum) {
  if (ratingCount < 1) return 0;
  return static_cast<double>(ratingSum) / static_cast<double>(ratingCount);
}

// Four ratings with a sum of 18 average 4.5 and fill 0.9 of the stars. The clamp keeps a sum that
// does not fit its count, such as 30 for 4, within 0..1.
float CommunityLevelButton::StarFill(int ratingCount, int ratingSum) {
  if (ratingCount < 1) return 0;
  return static_cast<float>(std::clamp(AverageRating(ratingCount, ratingSum) / 5.0, 0.0, 1.0));
}

// Goes from red at an average of 0 to white at 4 and above: an average of 2 gives t = 0.5 and {1,
// 0.5, 0.5}. Without ratings the tint is full red, but StarFill is 0 then.
eng::Color CommunityLevelButton::StarTint(int ratingCount, int ratingSum) {
  const double average = AverageRating(ratingCount, ratingSum);
  if (average >= 4.0) return {1, 1, 1, 1};
  const float t = static_cast<float>(std::clamp(average / 4.0, 0.0, 1.0));
  return {1, t, t, 1};
}

void CommunityLevelButton::setStars(int ratingCount, int ratingSum) {
  if (eng::UiImage* stars = _StarsImage.get()) {
    stars->color = StarTint(ratingCount, ratingSum);
    stars->setFillAmount(StarFill(ratingCount, ratingSum));
  }
}

void CommunityLevelButton::onCreate() { _thumbTrash.reserve(4); }

// The caption is set at once, as the timer in onFrame may be far from its next refresh.
void CommunityLevelButton::onEnable() {
  UpdateDownloadButtonText();
  startLoop();
}

void CommunityLevelButton::onDisable() {
  // Hiding the object ends the loop by itself; a slot switched off alone must not keep one either, or the
  // next enable would run a second.
  if (loop_) stopRoutine(loop_);
  loop_ = {};
  // A download still under way now belongs to an older version, so its answer would not count as
  // current.
  ++_thumbVersion;
  releaseThumbnail();
  showDefaultThumbnail();
}

void CommunityLevelButton::onDestroy() { releaseThumbnail(); }

// The caption depends on the local saves, which can change while the slot is shown, so it is
// looked up again at intervals. Unscaled time keeps this independent of the game's time scale.
void CommunityLevelButton::onFrame() {
  _Timer += eng::Time::unscaledDeltaTime();
  if (_Timer > kCaptionRefresh) {
    _Timer = 0;
    UpdateDownloadButtonText();
  }
}

// May be called repeatedly: a running loop is kept, so onEnable and SetData can both ask for one
// without starting two.
void CommunityLevelButton::startLoop() {
  if (loop_ && isRoutineRunning(loop_)) return;
  loop_ = {};
  if (!isActiveAndEnabled()) return;
  loop_ = startRoutine(ThumbnailLoop());
}

void CommunityLevelButton::SetData(const MapSummary& map, CommunityMapsManager* managerRef) {
  if (eng::UiImage* stars = _StarsImage.get()) stars->setFillAmount(0);
  manager = managerRef;
  // Only a different map starts the waits afresh. Filling the slot again with the same map keeps
  // its back-off, so list refreshes do not hurry a failing thumbnail.
  if (map.map_key != mapKey) restartRetries();
  mapKey = map.map_key;
  setText(nameText, map.name.empty() ? std::string("unnamed") : map.name);
  // Has to follow the name, because the lookup for a local save uses the text in nameText.
  UpdateDownloadButtonText();
  setText(authorText, map.author.empty() ? std::string("Unknown") : map.author);
  _CreatedAtText = map.created_at.empty() ? std::string("Unknown") : map.created_at;
  _RatingCount = map.rating_count;
  _RatingSum = map.rating_sum;
  setText(downloadsText, std::to_string(map.downloads));
  setStars(_RatingCount, _RatingSum);
  // The old picture goes before the slot shows, so that a loop started by showing it asks for this map
  // and not for the one whose version is about to move on.
  const bool thumbnails = thumbnailImage.get() != nullptr;
  if (thumbnails) {
    ++_thumbVersion;
    releaseThumbnail();
    showDefaultThumbnail();
  }
  object().setActive(true);
  // Serves a slot that was already showing; if setActive has started the loop through onEnable,
  // this does nothing.
  if (thumbnails) startLoop();
}

// With mapKey empty the loop has nothing to ask for, and the new version turns away an answer
// still on its way.
void CommunityLevelButton::Clear() {
  mapKey.clear();
  setText(nameText, "");
  setText(authorText, "");
  setText(downloadsText, "");
  if (eng::UiImage* stars = _StarsImage.get()) stars->setFillAmount(0);
  ++_thumbVersion;
  releaseThumbnail();
  showDefaultThumbnail();
  restartRetries();
  object().setActive(false);
}

// Play or Download is decided by name alone: a local save with the displayed name means Play. A
// missing hub, sandbox or name label counts as not saved, and a missing word leaves the caption
// empty.
void CommunityLevelButton::UpdateDownloadButtonText() {
  eng::UiText* caption = _DownloadOrPlayButtonText.get();
  if (!caption) return;
  const GameController* hub = GameController::_I.get();
  const SandboxController* sandbox = hub ? hub->_SandboxController.get() : nullptr;
  const eng::UiText* name = nameText.get();
  const bool saved = sandbox && name && sandbox->NameExistsInSceneData(name->text);
  const LocalizationText* word = (saved ? _PlayLocalizedText : _DownloadLocalizedText).get();
  caption->text = word ? word->GetLocalizedWord() : std::string();
}

void CommunityLevelButton::SelectButton() {
  if (CommunityMapsManager* m = manager.get()) m->SelectMap(this);
}

// Looks the save up again instead of trusting the caption, which can be up to kCaptionRefresh old.
void CommunityLevelButton::OnDownloadClicked() {
  UpdateDownloadButtonText();
  const GameController* hub = GameController::_I.get();
  const SandboxController* sandbox = hub ? hub->_SandboxController.get() : nullptr;
  const std::string name = nameText ? nameText->text : std::string();
  if (sandbox && sandbox->NameExistsInSceneData(name)) {
    if (!name.empty()) LoadPress(name);
    return;
  }
  if (CommunityMapsManager* m = manager.get(); m && !mapKey.empty()) m->OnClickDownload(mapKey);
}

// Every check comes before the first write to SavedValues, so a save that can't be opened leaves
// them as they were.
void CommunityLevelButton::LoadPress(const std::string& pLevelName) {
  const GameController* hub = GameController::_I.get();
  const SandboxController* sandbox = hub ? hub->_SandboxController.get() : nullptr;
  if (!sandbox) return;
  if (!sandbox->NameExistsInSceneData(pLevelName)) {
    eng::log::error("CommunityLevelButton: no local save named \"" + pLevelName + "\" to open");
    return;
  }
  const SceneData data = community_download::Clamped(sandbox->ReturnFromSceneDataManagerBySaveName(pLevelName));
  if (!community_download::IsSandboxMapScene(data._SceneToLoad)) {
    eng::log::error("CommunityLevelButton: the save \"" + pLevelName + "\" names \"" + data._SceneToLoad +
                    "\", which is not a sandbox map scene");
    return;
  }
  // hub can't be null here, since sandbox was reached through it.
  ScenesController* scenes = hub->ScenesController();
  if (!scenes) {
    eng::log::error("CommunityLevelButton: no scenes controller to open \"" + pLevelName + "\"");
    return;
  }
  // These three are in place when SceneLoad is called; the camera position is written after it
  // returns, so the call itself still sees the earlier one.
  SavedValues::_LoadSandboxScene = pLevelName;
  SavedValues::_FactionSandbox = data._FactionSandbox;
  SavedValues::ActualOpenedLevelOwnerId = data._OwnerId;
  scenes->SceneLoad(data._SceneToLoad);
  SavedValues::_CameraPositionX = data._CameraPositionX;
  SavedValues::_CameraPositionZ = data._CameraPositionZ;
}

// The loop then fetches the same map's picture again. The present one stays up until the new one
// arrives, as only then does the loop release it.
void CommunityLevelButton::InvalidateThumb() { ++_thumbVersion; }

// A retryAt_ of 0 lets the loop ask without waiting.
void CommunityLevelButton::restartRetries() {
  retryWait_ = kFirstRetryWait;
  retryAt_ = 0;
}

void CommunityLevelButton::showDefaultThumbnail() {
  if (eng::UiImage* image = thumbnailImage.get()) image->sprite = defaultThumbnailSprite;
}

// The details menu may be showing this slot's sprite too, so both images go back to the default
// before the sprite and texture are let go. Comparing with _runtimeSprite leaves alone a picture
// that came from elsewhere.
void CommunityLevelButton::releaseThumbnail() {
  if (_runtimeSprite) {
    if (eng::UiImage* image = thumbnailImage.get(); image && image->sprite == _runtimeSprite)
      image->sprite = defaultThumbnailSprite;
    const CommunityMapsManager* m = manager.get();
    const SelectedCommunityMapMenu* details = m ? m->_SelectedMapMenu.get() : nullptr;
    if (eng::UiImage* shown = details ? details->_ThumbnailImage.get() : nullptr; shown && shown->sprite == _runtimeSprite)
      shown->sprite = defaultThumbnailSprite;
  }
  _runtimeSprite.reset();
  _thumbTrash.clear();
  _runtimeTex.reset();
}

// Each turn waits for a key and for the retry time, downloads, shows the picture, then idles until
// the version moves. It never returns by itself.
eng::Routine CommunityLevelButton::ThumbnailLoop() {
  for (;;) {
    while (!isActiveAndEnabled() || mapKey.empty() || eng::Time::unscaledTime() < retryAt_) co_await eng::waitFrame();

    // Copies, because SetData or Clear can change both members while the download is awaited.
    const int version = _thumbVersion;
    const std::string key = mapKey;
    bool ok = false;
    std::shared_ptr<eng::Texture> texture;
    // Without a client ok stays false, which is handled like a failed download and waits before
    // the next try.
    if (const MapApiClient* client = MapApiClient::Instance.get()) {
      // Named, not temporaries of the awaited expression: the compiler mishandles those inside coroutines.
      MapApiClient::TextureCallback done = [&ok, &texture](bool answered, std::shared_ptr<eng::Texture> t,
                                                           const std::string&) {
        ok = answered;
        texture = std::move(t);
      };
      eng::Routine request = client->DownloadThumbnail(key, std::move(done));
      co_await std::move(request);
    }

    // If the download began at version 7 and SetData has since raised it to 8, the answer is
    // dropped even when the key is the same.
    const bool current = version == _thumbVersion && key == mapKey && isActiveAndEnabled();
    if (!ok || !texture || !current) {
      texture.reset();
      // Only a failure for the map still shown waits; a late answer for another map costs it nothing.
      if (current) {
        // The present wait is used before it is doubled, so failures in a row wait w, 2w, 4w and
        // so on up to kLongestRetryWait.
        retryAt_ = eng::Time::unscaledTime() + retryWait_;
        retryWait_ = std::min(retryWait_ * 2, kLongestRetryWait);
      }
      // Gives up a frame even when no wait was set, so a request that ends at once can't keep the
      // loop spinning within one frame.
      co_await eng::waitFrame();
      continue;
    }

    restartRetries();
    // Must come before the new picture is stored, because it resets the very members that are
    // filled next.
    releaseThumbnail();
    _runtimeTex = texture;
    // The move leaves the local empty, so the copy into _runtimeTex has to be made first.
    _thumbTrash.push_back(std::move(texture));
    _runtimeSprite = eng::Sprite::create(_runtimeTex);
    if (eng::UiImage* image = thumbnailImage.get()) image->sprite = _runtimeSprite;

    while (isActiveAndEnabled() && version == _thumbVersion) co_await eng::waitFrame();
  }
}

void CommunityLevelButton::describe(eng::Binder<CommunityLevelButton>& b) {
  using C = CommunityLevelButton;
  // The loop handle, the retry times and the downloaded picture are not bound; they are made anew
  // while the slot runs.
  b.base<eng::Component>()
      .field("nameText", &C::nameText)
      .field("authorText", &C::authorText)
      .field("downloadsText", &C::downloadsText)
      .field("_StarsImage", &C::_StarsImage)
      .field("thumbnailImage", &C::thumbnailImage)
      .field("defaultThumbnailSprite", &C::defaultThumbnailSprite)
      .field("_DownloadOrPlayButtonText", &C::_DownloadOrPlayButtonText)
      .field("_DownloadLocalizedText", &C::_DownloadLocalizedText)
      .field("_PlayLocalizedText", &C::_PlayLocalizedText)
      .field("mapKey", &C::mapKey)
      .field("manager", &C::manager)
      .field("_Timer", &C::_Timer)
      .field("_thumbVersion", &C::_thumbVersion)
      .field("_RatingCount", &C::_RatingCount)
      .field("_RatingSum", &C::_RatingSum)
      .field("_CreatedAtText", &C::_CreatedAtText)
      .method("SelectButton", &C::SelectButton)
      .method("OnDownloadClicked", &C::OnDownloadClicked)
      .method("InvalidateThumb", &C::InvalidateThumb)
      .method("UpdateDownloadButtonText", &C::UpdateDownloadButtonText)
      .method("Clear", &C::Clear);
}

}  // namespace game
