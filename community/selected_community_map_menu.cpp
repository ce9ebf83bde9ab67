/*
 * Copies one list slot into a details panel and leads from there to rating. Refresh, which also
 * runs on every enable, takes the texts already shown in the slot's own widgets and works out the
 * upload time and the rating from the slot's stored values. LetsGoRatePress looks the slot's map
 * key up in the saved list of rated maps to choose which popup follows. The slot has to be set
 * before the panel is enabled, or the panel keeps what it showed last.
 */
#include "community/selected_community_map_menu.hpp"

#include <algorithm>
#include <cstdlib>

#include "community/community_level_button.hpp"
#include "community/map_timestamp.hpp"
#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "frontend/localization_text.hpp"

namespace game {

namespace {

// An unset widget reads as an empty string, so copying from it blanks the target text.
std::string textOf(const eng::Ref<eng::UiText>& widget) {
  const eng::UiText* t = widget.get();
  return t ? t->text : std::string();
}

void setText(const eng::Ref<eng::UiText>& widget, std::string text) {
  if (eng::UiText* t = widget.get()) t->text = std::move(text);
}

std::string wordOf(const eng::Ref<LocalizationText>& word) {
  const LocalizationText* w = word.get();
  return w ? w->GetLocalizedWord() : std::string();
}

}  // namespace

std::string SelectedCommunityMapMenu::AverageText(int ratingCount, int ratingSum) {
  // Also keeps a zero count from reaching the division below.
  if (ratingCount < 1) return "0.0";
  // Tenths of sum / count rounded half away from zero, in integers, so that 0.35 is 0.4 as it reads.
  const long long num = 10LL * std::llabs(static_cast<long long>(ratingSum));
  const long long den = ratingCount;
  // Adding half the divisor before dividing rounds to the nearest tenth. For 9 stars over 4
  // ratings num is 90 and den 4: (180 + 4) / 8 = 23, printed as "2.3". The long long operands keep
  // the products from overflowing for any int input.
  const long long tenths = (2 * num + den) / (2 * den);
  // The sign is taken off before rounding and put back here, but only if something is left: a sum
  // of -1 over 100 ratings rounds to 0 tenths and prints "0.0", not "-0.0".
  const bool negative = ratingSum < 0 && tenths > 0;
  return (negative ? "-" : "") + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

void SelectedCommunityMapMenu::Refresh() {
  const CommunityLevelButton* slot = _OpenedCommunityLevelButton.get();
  if (!slot) return;
  if (eng::UiImage* picture = _ThumbnailImage.get())
    picture->sprite = slot->_runtimeSprite ? slot->_runtimeSprite : slot->defaultThumbnailSprite;
  setText(_MapNameText, textOf(slot->nameText));
  setText(_AuthorNameText, textOf(slot->authorText));
  setText(_DownloadsCountText, textOf(slot->downloadsText));

  eng::UiImage* stars = _StarsImage.get();
  if (stars) stars->setFillAmount(0);
  // A time that parses is shown day first and without seconds, after the localized word; a refused
  // one is shown raw and without the word.
  if (const auto time = parseMapTimestamp(slot->_CreatedAtText))
    setText(_CreatedDatetimeText, wordOf(_UploadedLocalizationText) + " " + formatMapTimestampShort(*time));
  else
    setText(_CreatedDatetimeText, slot->_CreatedAtText);

  const int count = slot->_RatingCount, sum = slot->_RatingSum;
  setText(_RatingCountText, std::to_string(count) + " " + wordOf(_TotalRatingsLocalizationText));
  // Counts below 1 get the localized words here, so AverageText's own "0.0" does not appear in
  // this panel.
  setText(_AverageRatingText, count < 1 ? wordOf(_NoRatingsLocalizationText) : AverageText(count, sum));
  if (stars) {
    stars->setFillAmount(CommunityLevelButton::StarFill(count, sum));
    stars->color = CommunityLevelButton::StarTint(count, sum);
  }
}

// The panel closes whether or not the chosen popup is set.
void SelectedCommunityMapMenu::LetsGoRatePress() {
  const CommunityLevelButton* slot = _OpenedCommunityLevelButton.get();
  const std::string key = slot ? slot->mapKey : std::string();
  const auto& rated = SavedValues::_RatedMapsKeys;
  // An empty key, from a missing slot or a slot without a map, never counts as rated, so it leads
  // to the star picker.
  const bool ratedBefore = !key.empty() && std::find(rated.begin(), rated.end(), key) != rated.end();
  object().setActive(false);
  if (eng::Object* popup = (ratedBefore ? _YouHaveAlreadyRatedPopup : _RateMapPopup).get()) popup->setActive(true);
}

void SelectedCommunityMapMenu::describe(eng::Binder<SelectedCommunityMapMenu>& b) {
  using S = SelectedCommunityMapMenu;
  b.base<eng::Component>()
      .field("_OpenedCommunityLevelButton", &S::_OpenedCommunityLevelButton)
      .field("_MapNameText", &S::_MapNameText)
      .field("_AuthorNameText", &S::_AuthorNameText)
      .field("_DownloadsCountText", &S::_DownloadsCountText)
      .field("_CreatedDatetimeText", &S::_CreatedDatetimeText)
      .field("_RatingCountText", &S::_RatingCountText)
      .field("_AverageRatingText", &S::_AverageRatingText)
      .field("_ThumbnailImage", &S::_ThumbnailImage)
      .field("_StarsImage", &S::_StarsImage)
      .field("_UploadedLocalizationText", &S::_UploadedLocalizationText)
      .field("_NoRatingsLocalizationText", &S::_NoRatingsLocalizationText)
      .field("_TotalRatingsLocalizationText", &S::_TotalRatingsLocalizationText)
      .field("_RateMapPopup", &S::_RateMapPopup)
      .field("_YouHaveAlreadyRatedPopup", &S::_YouHaveAlreadyRatedPopup)
      .method("LetsGoRatePress", &S::LetsGoRatePress)
      .method("Refresh", &S::Refresh);
}

}  // namespace game
