#pragma once
// RatingActivator: the star display of a level button, one object per star count; at most one is shown.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class RatingActivator : public eng::Component {
 public:
  eng::Ref<eng::Object> _1star;
  eng::Ref<eng::Object> _2star;
  eng::Ref<eng::Object> _3star;

  // Shows the object of 1, 2 or 3 stars; any other count shows none.
  void SetRating(int stars);
  void DeactivateAllRatings();

  static void describe(eng::Binder<RatingActivator>& b);
};

}  // namespace game
