#pragma once
// AutoHideIfOverflow: whenever its own rectangle's size changes, its object hides while it is wider than
// its parent and shows otherwise. Without a parent rectangle it does nothing.
#include "engine/content/binder.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"
#include "engine/ui/ui_handlers.hpp"

namespace eng {
class UiRect;
}

namespace game {

class AutoHideIfOverflow : public eng::Component, public eng::UiRectChangedHandler {
 public:
  eng::Ref<eng::UiRect> _RectTransform;  // its own
  eng::Ref<eng::UiRect> _ParentRect;     // its parent's, when it has one

  void onCreate() override;
  void onRectChanged(eng::UiRect& rect) override;

  static void describe(eng::Binder<AutoHideIfOverflow>& b);
};

}  // namespace game
