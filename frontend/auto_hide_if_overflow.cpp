/*
 * Looks up its own and its parent's rectangle once at creation, then compares their widths on each
 * size-change callback.
 */
#include "frontend/auto_hide_if_overflow.hpp"

#include "engine/ui/ui_rect.hpp"

namespace game {

void AutoHideIfOverflow::onCreate() {
  _RectTransform = getComponent<eng::UiRect>();
  if (eng::UiRect* own = _RectTransform.get()) _ParentRect = own->parentRect();
}

void AutoHideIfOverflow::onRectChanged(eng::UiRect&) {
  const eng::UiRect* own = _RectTransform.get();
  const eng::UiRect* parent = _ParentRect.get();
  if (!own || !parent) return;
  // Equal widths count as fitting: 200 in a parent of 200 stays shown, 201 hides.
  object().setActive(!(own->width() > parent->width()));
}

void AutoHideIfOverflow::describe(eng::Binder<AutoHideIfOverflow>& b) {
  b.base<eng::Component>()
      .field("_RectTransform", &AutoHideIfOverflow::_RectTransform)
      .field("_ParentRect", &AutoHideIfOverflow::_ParentRect);
}

}  // namespace game
