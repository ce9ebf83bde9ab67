#pragma once
// SelectedCommunityMapMenu: the details panel of one map of the browser's list. Each time it becomes
// active it fills itself from the slot it was opened for: the slot's picture, name, author and downloads,
// the upload time, the rating count and the average with its stars. From it the player goes on to rate the
// map, or learns that they rated it before.
#include <string>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiImage;
class UiText;
}  // namespace eng

namespace game {

class CommunityLevelButton;
class LocalizationText;

class SelectedCommunityMapMenu : public eng::Component {
 public:
  eng::Ref<CommunityLevelButton> _OpenedCommunityLevelButton;  // the slot shown
  eng::Ref<eng::UiText> _MapNameText;
  eng::Ref<eng::UiText> _AuthorNameText;
  eng::Ref<eng::UiText> _DownloadsCountText;
  eng::Ref<eng::UiText> _CreatedDatetimeText;
  eng::Ref<eng::UiText> _RatingCountText;
  eng::Ref<eng::UiText> _AverageRatingText;
  eng::Ref<eng::UiImage> _ThumbnailImage;
  eng::Ref<eng::UiImage> _StarsImage;
  eng::Ref<LocalizationText> _UploadedLocalizationText;
  eng::Ref<LocalizationText> _NoRatingsLocalizationText;
  eng::Ref<LocalizationText> _TotalRatingsLocalizationText;
  eng::Ref<eng::Object> _RateMapPopup;  // the star picker
  eng::Ref<eng::Object> _YouHaveAlreadyRatedPopup;

  // Closes the panel and opens the star picker, or the already-rated popup for a map rated before.
  void LetsGoRatePress();
  // Fills the panel from the slot (also on every enable).
  void Refresh();

  // The average rating with one decimal, halves away from zero ("2.3" for 9 stars over 4 ratings).
  static std::string AverageText(int ratingCount, int ratingSum);

  void onEnable() override { Refresh(); }

  static void describe(eng::Binder<SelectedCommunityMapMenu>& b);
};

}  // namespace game
