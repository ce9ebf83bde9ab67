/*
 * Turns the stored loss count and its two limits into a star rating when the panel is enabled,
 * then shows the matching object and writes both numbers. All input comes from the static
 * SavedValues, which must be filled before the panel is enabled.
 */
#include "core/victory_rating_activator.hpp"

#include <string>

#include "core/saved_values.hpp"
#include "core/win_loss_checker.hpp"
#include "engine/content/binder.hpp"
#include "engine/ui/ui_graphic.hpp"

namespace game {

void VictoryRatingActivator::onEnable() {
  const int stars = WinLossChecker::StarsForLosses(SavedValues::_ActualLevelDeaths, SavedValues::_ActualLevel3StarMaxDeaths,
                                                   SavedValues::_ActualLevel2StarMaxDeaths);
  // Any result other than 3 or 2 falls through to the one-star object, so some rating is always
  // picked.
  const eng::Ref<eng::Object>& rating = stars == 3 ? _3StarRating : stars == 2 ? _2StarRating : _1StarRating;
  // Only switches an object on; the other two ratings stay as they were.
  if (eng::Object* o = rating.get()) o->setActive(true);
  if (eng::UiText* text = _YourLossesTextNumber.get()) text->text = std::to_string(SavedValues::_ActualLevelDeaths);
  if (eng::UiText* text = _MaximumLossesTextNumber.get())
    text->text = std::to_string(SavedValues::_ActualLevel3StarMaxDeaths);
}

void VictoryRatingActivator::describe(eng::Binder<VictoryRatingActivator>& b) {
  using V = VictoryRatingActivator;
  b.base<eng::Component>()
      .field("_1StarRating", &V::_1StarRating)
      .field("_2StarRating", &V::_2StarRating)
      .field("_3StarRating", &V::_3StarRating)
      .field("_YourLossesTextNumber", &V::_YourLossesTextNumber)
      .field("_MaximumLossesTextNumber", &V::_MaximumLossesTextNumber);
}

}  // namespace game
