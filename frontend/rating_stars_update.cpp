/*
 * Lights the first n stars of a row and switches the others off.
 */
#include "frontend/rating_stars_update.hpp"

#include "engine/content/binder.hpp"

namespace game {

void RatingStarsUpdate::UpdateStars(int n) {
  // The index is cast to int so that a negative n lights nothing; an n above the list's size
  // lights every star.
  for (size_t i = 0; i < _Stars.size(); ++i)
    if (eng::Object* star = _Stars[i].get()) star->setActive(static_cast<int>(i) < n);
}

void RatingStarsUpdate::describe(eng::Binder<RatingStarsUpdate>& b) {
  b.base<eng::Component>()
      .field("_Stars", &RatingStarsUpdate::_Stars)
      .method<int>("UpdateStars", &RatingStarsUpdate::UpdateStars);
}

}  // namespace game
