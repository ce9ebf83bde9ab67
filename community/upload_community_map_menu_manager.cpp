/*
 * Prepares a map for sharing: takes its thumbnail, shows it and decides whether the upload button
 * may be pressed. All of it runs from onEnable, in a fixed order: capture, camera reset if one was
 * requested, button check, then the uploader's canvases. The request flag is set by
 * TriggerResetCamPositionAfterThumbnailLoad and used up by the next enable, so one framing leads
 * to one reset.
 */
#include "community/upload_community_map_menu_manager.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "community/community_map_uploader.hpp"
#include "community/take_snapshot_controller.hpp"
#include "community/thumbnail_util.hpp"
#include "control/camera_controls.hpp"
#include "core/game_controller.hpp"
#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "sandbox/community_map_download.hpp"

namespace game {

namespace {

// Counts code points and not bytes, so a two-byte UTF-8 letter is one character toward the
// minimum. The loop ends because nextCodepoint moves pos forward.
std::size_t characters(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < text.size(); ++n) eng::nextCodepoint(text, pos);
  return n;
}

// Returns a reference, so an unset widget needs a string that outlives the call; the static one
// serves for that.
const std::string& textOf(const eng::Ref<eng::UiText>& widget) {
  static const std::string none;
  const eng::UiText* t = widget.get();
  return t ? t->text : none;
}

}  // namespace

void UploadCommunityMapMenuManager::onEnable() {
  // Has to come before the reset below: the camera still stands where the player framed the view,
  // and resetting first would capture the old one.
  captureThumbnail();
  if (_ResetCamPositionAfterThumbnailLoad) {
    if (TakeSnapshotController* snapshot = _TakeSnapshotController.get()) snapshot->ResetCamPosition();
    // Cleared even when no snapshot controller is set, so the request does not linger into later
    // openings.
    _ResetCamPositionAfterThumbnailLoad = false;
  }
  UpdateUploadButtonAvailability();
  if (CommunityMapUploader* uploader = _CommunityMapUploader.get()) uploader->ResetAllCanvases();
}

void UploadCommunityMapMenuManager::captureThumbnail() {
  eng::UiImage* image = _Thumbnail.get();
  // The last opening's picture goes, so a stale view is never what gets shared.
  if (image && thumbnail_ && image->sprite && image->sprite->texture == thumbnail_) image->sprite.reset();
  // Comes after the comparison above, which needs the old texture to tell this dialog's picture
  // from one set elsewhere. It also comes before the camera check, so an opening without a camera
  // leaves thumbnailTexture empty and not on the previous capture.
  thumbnail_.reset();
  const GameController* hub = GameController::_I.get();
  const CameraControls* strategy = hub ? hub->CameraControls() : nullptr;
  // A missing link anywhere in the chain ends as a null camera, which the one check below handles.
  const eng::Camera* camera = strategy ? strategy->_Camera.get() : nullptr;
  if (!camera) {
    eng::log::warn("UploadCommunityMapMenuManager: no strategy camera to capture the thumbnail with");
    return;
  }
  thumbnail_ = ThumbnailUtil::CaptureCameraThumbnail(*camera, kThumbnailWidth, kThumbnailHeight);
  // The sprite gets its own shared reference while thumbnail_ keeps another, so the texture stays
  // available through thumbnailTexture even when there is no image to show it.
  ApplyTextureToImage(thumbnail_, image);
}

void UploadCommunityMapMenuManager::UpdateUploadButtonAvailability() {
  const std::string& name = textOf(_MapNameText);
  const std::string& author = textOf(_AuthorNameText);
  // All three conditions must hold: a name of "ab" with an author of "a" is still blocked, and the
  // save-name test applies to the map's name alone.
  const bool ready = characters(name) >= kMinTextLength && characters(author) >= kMinTextLength &&
                     community_download::IsDownloadableSaveName(name);
  // Blocker and button take opposite values from the same flag, so they agree whenever both are
  // set.
  if (eng::Object* blocker = _UploadButtonBlocker.get()) blocker->setActive(!ready);
  if (eng::UiButton* button = _UploadButton.get()) button->interactable = ready;
}

// Only leaves a note; the camera moves at the next onEnable, after the capture.
void UploadCommunityMapMenuManager::TriggerResetCamPositionAfterThumbnailLoad() {
  _ResetCamPositionAfterThumbnailLoad = true;
}

void UploadCommunityMapMenuManager::ApplyTextureToImage(std::shared_ptr<eng::Texture> tex, eng::UiImage* img) {
  // Without a texture the image keeps the sprite it had.
  if (!tex || !img) return;
  img->sprite = eng::Sprite::create(std::move(tex));
}

void UploadCommunityMapMenuManager::describe(eng::Binder<UploadCommunityMapMenuManager>& b) {
  using M = UploadCommunityMapMenuManager;
  b.base<eng::Component>()
      .field("_Thumbnail", &M::_Thumbnail)
      .field("_TakeSnapshotController", &M::_TakeSnapshotController)
      .field("_ResetCamPositionAfterThumbnailLoad", &M::_ResetCamPositionAfterThumbnailLoad)
      .field("_UploadButtonBlocker", &M::_UploadButtonBlocker)
      .field("_UploadButton", &M::_UploadButton)
      .field("_MapNameText", &M::_MapNameText)
      .field("_AuthorNameText", &M::_AuthorNameText)
      .field("_CommunityMapUploader", &M::_CommunityMapUploader)
      .method("UpdateUploadButtonAvailability", &M::UpdateUploadButtonAvailability)
      .method("TriggerResetCamPositionAfterThumbnailLoad", &M::TriggerResetCamPositionAfterThumbnailLoad);
}

}  // namespace game
