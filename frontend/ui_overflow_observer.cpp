/*
 * Compares two widths in the late step and switches the target's object on or off by the result.
 */
#include "frontend/ui_overflow_observer.hpp"

#include "engine/ui/ui_rect.hpp"

namespace game {

void UIOverflowObserver::onCreate() { _parentRect = getComponent<eng::UiRect>(); }

void UIOverflowObserver::onLateStep() {
  eng::UiRect* target = _target.get();
  const eng::UiRect* own = _parentRect.get();
  if (!target || !own) return;
  // Equal widths count as fitting. The width is read while the target is hidden too, which is how
  // it comes back.
  const bool fits = target->width() <= own->width();
  if (target->object().activeSelf() != fits) target->object().setActive(fits);
}

void UIOverflowObserver::describe(eng::Binder<UIOverflowObserver>& b) {
  b.base<eng::Component>()
      .field("_target", &UIOverflowObserver::_target)
      .field("_parentRect", &UIOverflowObserver::_parentRect);
}

}  // namespace game
