#pragma once
// CommunityLevelButton: one slot of the map browser's list. It shows a shared map's name, author, download
// count and rating stars, its caption (Play once a local save has the map's name, else Download), and the
// map's thumbnail, which a routine of the slot downloads for the map it shows.
//
// Thumbnails are the browser's only large memory. The slot owns what it downloaded (the texture and the
// picture made of it) and lets go of both whenever it shows another map, is cleared or hidden, or a newer
// picture replaces them; a picture that arrives for a map the slot no longer shows is let go at once.
// Letting go also takes the picture off any widget still showing it (the details panel's too), since a
// widget holding it would keep it alive. A failing download is tried again after a wait that starts at
// 0.5 s and doubles up to 30 s of unscaled time, and starts over when the slot shows another map, so a
// broken service sees a few requests a minute per slot rather than one a frame.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"
#include "engine/runtime/routine.hpp"

namespace eng {
template <class T>
class Binder;
class Texture;
class UiImage;
class UiText;
struct Sprite;
}  // namespace eng

namespace game {

class CommunityMapsManager;
class LocalizationText;
struct MapSummary;

class CommunityLevelButton : public eng::Component {
 public:
  static constexpr float kCaptionRefresh = 1.0f;  // unscaled seconds between caption refreshes
  static constexpr float kFirstRetryWait = 0.5f;  // unscaled seconds after the first failed thumbnail
  static constexpr float kLongestRetryWait = 30.0f;

  eng::Ref<eng::UiText> nameText;
  eng::Ref<eng::UiText> authorText;
  eng::Ref<eng::UiText> downloadsText;
  eng::Ref<eng::UiImage> _StarsImage;  // filled by the average rating out of five, tinted
  eng::Ref<eng::UiImage> thumbnailImage;
  std::shared_ptr<eng::Sprite> defaultThumbnailSprite;  // shown until the map's thumbnail arrives
  eng::Ref<eng::UiText> _DownloadOrPlayButtonText;
  eng::Ref<LocalizationText> _DownloadLocalizedText;
  eng::Ref<LocalizationText> _PlayLocalizedText;
  std::string mapKey;  // empty while the slot shows no map
  eng::Ref<CommunityMapsManager> manager;
  float _Timer = 0;     // caption refresh timer, unscaled seconds
  int _thumbVersion = 0;  // moves on whenever the shown map or the slot's visibility changes
  std::vector<std::shared_ptr<eng::Texture>> _thumbTrash;  // downloaded textures owned by the slot
  std::shared_ptr<eng::Sprite> _runtimeSprite;  // the downloaded picture shown
  std::shared_ptr<eng::Texture> _runtimeTex;
  int _RatingCount = 0;
  int _RatingSum = 0;
  std::string _CreatedAtText;

  // Shows the map; `managerRef` is the browser it belongs to.
  void SetData(const MapSummary& map, CommunityMapsManager* managerRef);
  // Shows no map and hides the slot.
  void Clear();
  // Play when a local save has the shown name, else Download.
  void UpdateDownloadButtonText();
  // Opens the details panel for this slot.
  void SelectButton();
  // The action button: opens the local save of the shown name, else downloads the map.
  void OnDownloadClicked();
  // Opens the local save of that name in its scene, handing over its side, owner and camera. Nothing
  // happens for a save the index does not hold or whose scene is not a sandbox map scene.
  void LoadPress(const std::string& pLevelName);
  // Drops whatever thumbnail is on its way.
  void InvalidateThumb();

  // Rating stars, for the slot and the details panel: the fill is the average out of five (0 without
  // ratings, and never outside 0..1, whatever the server sends), the tint white from an average of 4 up,
  // below it from red towards white.
  static float StarFill(int ratingCount, int ratingSum);
  static eng::Color StarTint(int ratingCount, int ratingSum);
  // The average as a real division; 0 without ratings.
  static double AverageRating(int ratingCount, int ratingSum);

  // The thumbnail routine, while one runs.
  eng::RoutineId thumbnailLoop() const { return loop_; }
  // Unscaled time before which no new thumbnail request goes out (0: none pending).
  float nextThumbnailTry() const { return retryAt_; }

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onFrame() override;
  void onDestroy() override;

  static void describe(eng::Binder<CommunityLevelButton>& b);

 private:
  eng::Routine ThumbnailLoop();
  void startLoop();
  // Lets go of the downloaded texture and picture, taking them off every widget that shows them.
  void releaseThumbnail();
  void showDefaultThumbnail();
  void restartRetries();
  void setStars(int ratingCount, int ratingSum);

  eng::RoutineId loop_;
  float retryWait_ = kFirstRetryWait;  // the wait after the next failure
  float retryAt_ = 0;
};

}  // namespace game
