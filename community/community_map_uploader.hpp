#pragma once
// CommunityMapUploader: shares the opened sandbox scene on the community-map service, in four requests that
// each wait for the one before: the metadata (name, author, version, the item layout and the scene record),
// the terrain blob, the thumbnail picture as JPEG, and the ready mark that lists the map. Every upload takes
// a fresh map key; a failed one leaves its earlier parts on the service unlisted, and a new attempt starts
// over with a new key. Only the player's own save is shared: the owner check comes before any request.
//
// Three panels tell the player how it goes: in progress from the start, then failed or done. A press of
// the upload button while an upload runs is ignored, so a double tap shares the map once.
#include <memory>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"
#include "engine/runtime/routine.hpp"

namespace eng {
template <class T>
class Binder;
class Texture;
class UiImage;
class UiText;
}  // namespace eng

namespace game {

namespace Vellacraft {
class TerrainSetter;
}

class CommunityMapUploader : public eng::Component {
 public:
  eng::Ref<eng::UiText> mapNameText;  // the map's name as typed
  eng::Ref<eng::UiText> authorText;
  eng::Ref<eng::UiImage> _Thumbnail;  // the picture uploaded as the thumbnail (the dialog's)
  eng::Ref<Vellacraft::TerrainSetter> _TerrainSetter;  // looked up in the scene when unset
  int thumbnailJpgQuality = 80;
  eng::Ref<eng::Object> _UploadingMapCanvas;
  eng::Ref<eng::Object> _UploadingFailedCanvas;
  eng::Ref<eng::Object> _UploadingSuccessfulCanvas;

  // The upload button: starts UploadMap when the scene has a terrain setter and no upload runs.
  void OnUploadMap();
  eng::Routine UploadMap();
  // A new RGBA texture holding the picture's rectangle of its texture (truncated to whole pixels), or
  // nothing: without a picture or texture, or when the rectangle does not lie within the texture (logged).
  static std::shared_ptr<eng::Texture> CreateTextureFromImageSprite(const eng::UiImage* img);
  // Hides the three panels, then shows the one given (when there is one).
  void ChangeCanvas(eng::Object* pNewCanvas);
  void ResetAllCanvases();

  bool isUploading() const { return isRoutineRunning(upload_); }

  static void describe(eng::Binder<CommunityMapUploader>& b);

 private:
  eng::RoutineId upload_;
};

}  // namespace game
