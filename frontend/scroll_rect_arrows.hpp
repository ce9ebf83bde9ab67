#pragma once
// ScrollRectArrows: the up and down hint arrows of a vertical list: up shows while the list is not at its
// top (vertical position below 0.99), down while it is not at its bottom (above 0.01).
#include "engine/content/binder.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
class UiScrollView;
}

namespace game {

class ScrollRectArrows : public eng::Component {
 public:
  eng::Ref<eng::Object> _UpArrow;
  eng::Ref<eng::Object> _DownArrow;
  eng::Ref<eng::UiScrollView> _UnitsScrollRect;

  void UpdateArrows();

  void onFrame() override { UpdateArrows(); }

  static void describe(eng::Binder<ScrollRectArrows>& b);
};

}  // namespace game
