/*
 * Shows a rating by switching whole objects: SetRating() hides all three and then turns on the one
 * that matches the count.
 */
#include "frontend/rating_activator.hpp"

#include "engine/content/binder.hpp"

namespace game {

namespace {
// An unset star object is skipped, so the other counts still work without it.
void show(const eng::Ref<eng::Object>& star, bool on) {
  if (eng::Object* o = star.get()) o->setActive(on);
}
}  // namespace

void RatingActivator::DeactivateAllRatings() {
  show(_1star, false);
  show(_2star, false);
  show(_3star, false);
}

void RatingActivator::SetRating(int stars) {
  // The tests below only turn objects on; without this, going from 3 stars to 1 would leave both
  // objects shown.
  DeactivateAllRatings();
  if (stars == 3) show(_3star, true);
  if (stars == 2) show(_2star, true);
  if (stars == 1) show(_1star, true);
}

void RatingActivator::describe(eng::Binder<RatingActivator>& b) {
  b.base<eng::Component>()
      .field("_1star", &RatingActivator::_1star)
      .field("_2star", &RatingActivator::_2star)
      .field("_3star", &RatingActivator::_3star)
      .method<int>("SetRating", &RatingActivator::SetRating)
      .method("DeactivateAllRatings", &RatingActivator::DeactivateAllRatings);
}

}  // namespace game
