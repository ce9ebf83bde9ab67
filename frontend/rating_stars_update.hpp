#pragma once
// RatingStarsUpdate: a row of star objects showing the first n. Every enable clears the row; the calls
// that fill it are bound in content.
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class RatingStarsUpdate : public eng::Component {
 public:
  std::vector<eng::Ref<eng::Object>> _Stars;

  // Entry i is shown exactly when i < n; empty entries are skipped.
  void UpdateStars(int n);

  void onEnable() override { UpdateStars(0); }

  static void describe(eng::Binder<RatingStarsUpdate>& b);
};

}  // namespace game
