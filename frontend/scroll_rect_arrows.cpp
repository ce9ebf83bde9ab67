/*
 * Turns a list's vertical scroll position into the visibility of two arrows, each of which may be
 * left unset.
 */
#include "frontend/scroll_rect_arrows.hpp"

#include "engine/ui/ui_scroll_view.hpp"

namespace game {

void ScrollRectArrows::UpdateArrows() {
  const eng::UiScrollView* list = _UnitsScrollRect.get();
  if (!list) return;
  const float v = list->verticalNormalizedPosition();
  // Halfway, at 0.5, both arrows show; at 0.995 only the down arrow does, so the list need not
  // rest exactly on its end.
  if (eng::Object* up = _UpArrow.get()) up->setActive(v < 0.99f);
  if (eng::Object* down = _DownArrow.get()) down->setActive(v > 0.01f);
}

void ScrollRectArrows::describe(eng::Binder<ScrollRectArrows>& b) {
  b.base<eng::Component>()
      .field("_UpArrow", &ScrollRectArrows::_UpArrow)
      .field("_DownArrow", &ScrollRectArrows::_DownArrow)
      .field("_UnitsScrollRect", &ScrollRectArrows::_UnitsScrollRect)
      .method("UpdateArrows", &ScrollRectArrows::UpdateArrows);
}

}  // namespace game
