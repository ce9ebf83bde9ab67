#pragma once
// UploadCommunityMapMenuManager: the dialog in which the player shares the opened sandbox scene. Each time
// it opens it captures a 400 x 200 thumbnail from the strategy camera and shows it; when it opens again
// after the player framed a better view with the snapshot camera, that capture shows the framed view and
// the camera goes back afterwards. The upload button stays covered and disabled until the map's name and
// the author have two characters each and the name is one that downloads accept as a save name (a map
// every downloader would refuse is not worth sharing).
//
// Every opening lets go of the previous opening's thumbnail texture and picture.
#include <memory>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Texture;
class UiButton;
class UiImage;
class UiText;
}  // namespace eng

namespace game {

class CommunityMapUploader;
class TakeSnapshotController;

class UploadCommunityMapMenuManager : public eng::Component {
 public:
  static constexpr int kThumbnailWidth = 400;
  static constexpr int kThumbnailHeight = 200;
  static constexpr int kMinTextLength = 2;  // characters of the name and of the author

  eng::Ref<eng::UiImage> _Thumbnail;
  eng::Ref<TakeSnapshotController> _TakeSnapshotController;
  bool _ResetCamPositionAfterThumbnailLoad = false;  // the dialog opens again after framing
  eng::Ref<eng::Object> _UploadButtonBlocker;
  eng::Ref<eng::UiButton> _UploadButton;
  eng::Ref<eng::UiText> _MapNameText;
  eng::Ref<eng::UiText> _AuthorNameText;
  eng::Ref<CommunityMapUploader> _CommunityMapUploader;

  void onEnable() override;

  // Also bound to both text fields.
  void UpdateUploadButtonAvailability();
  // The end of framing a snapshot.
  void TriggerResetCamPositionAfterThumbnailLoad();
  // The whole texture as the picture, pivot at the centre; nothing when either is absent.
  static void ApplyTextureToImage(std::shared_ptr<eng::Texture> tex, eng::UiImage* img);

  // The thumbnail of this opening (empty when there was no camera to capture with).
  const std::shared_ptr<eng::Texture>& thumbnailTexture() const { return thumbnail_; }

  static void describe(eng::Binder<UploadCommunityMapMenuManager>& b);

 private:
  void captureThumbnail();

  std::shared_ptr<eng::Texture> thumbnail_;
};

}  // namespace game
