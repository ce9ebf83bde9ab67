#pragma once
// UIOverflowObserver: every frame after all updates, its target is shown exactly while it is no wider than
// the observer's own rectangle (the active state is written only when it changes).
#include "engine/content/binder.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
class UiRect;
}

namespace game {

class UIOverflowObserver : public eng::Component {
 public:
  eng::Ref<eng::UiRect> _target;      // the rectangle shown or hidden
  eng::Ref<eng::UiRect> _parentRect;  // the observer's own, taken at creation

  void onCreate() override;
  void onLateStep() override;

  static void describe(eng::Binder<UIOverflowObserver>& b);
};

}  // namespace game
