/*
 * Scrolls by changing the content's anchored position, while measuring content and viewport in
 * screen pixels so that their different parents and scales don't matter. Dragging places the
 * content from the positions saved at its start, then pulls it back within range through
 * normalized() and setNormalized(). Listeners hear the result once per drag event.
 */
#include "engine/ui/ui_scroll_view.hpp"

#include "engine/content/binder.hpp"
#include "engine/content/ref_codec.hpp"
#include "engine/ui/ui_rect.hpp"

namespace eng {

UiRect* UiScrollView::viewRect() const {
  if (UiRect* v = viewport.get()) return v;
  return getComponent<UiRect>();
}

// Fraction of the hidden length lying before the viewport's lower or left edge. Content 300 high
// with its bottom at -50, behind a viewport 100 high starting at 0, gives 50 / 200 = 0.25.
float UiScrollView::normalized(int axis) const {
  const UiRect* c = content.get();
  const UiRect* v = viewRect();
  if (!c || !v) return 0;
  const Rect cr = c->screenRect(), vr = v->screenRect();
  const float cMin = axis == 0 ? cr.x : cr.y, vMin = axis == 0 ? vr.x : vr.y;
  const float hidden = (axis == 0 ? cr.width - vr.width : cr.height - vr.height);
  if (hidden <= 0) return vMin > cMin ? 1.0f : 0.0f;
  return (vMin - cMin) / hidden;
}

void UiScrollView::setNormalized(int axis, float value, bool notify) {
  UiRect* c = content.get();
  const UiRect* v = viewRect();
  if (!c || !v) return;
  const UiLayout cl = c->layout();
  const Rect cr = cl.screenRect(), vr = v->screenRect();
  const float hidden = axis == 0 ? cr.width - vr.width : cr.height - vr.height;
  if (hidden <= 0) return;
  // Inverts normalized(): for 0.25 with 200 pixels hidden, the content's edge belongs 50 pixels
  // before the viewport's.
  const float want = (axis == 0 ? vr.x : vr.y) - math::clamp01(value) * hidden;
  const float pixels = want - (axis == 0 ? cr.x : cr.y);
  const float scale = axis == 0 ? cl.scale.x : cl.scale.y;
  const Vec3 ls = c->transform().localScale();
  // The layout's scale includes the content's own, but its anchored position is in the parent's
  // units, so its own scale is divided out.
  const float parentScale = scale / (axis == 0 ? ls.x : ls.y);
  if (parentScale == 0) return;
  Vec2 pos = c->anchoredPosition();
  pos[axis] += pixels / parentScale;
  c->setAnchoredPosition(pos);
  if (notify) moved();
}

float UiScrollView::verticalNormalizedPosition() const { return normalized(1); }
float UiScrollView::horizontalNormalizedPosition() const { return normalized(0); }
void UiScrollView::setVerticalNormalizedPosition(float v) { setNormalized(1, v, true); }
void UiScrollView::setHorizontalNormalizedPosition(float v) { setNormalized(0, v, true); }

void UiScrollView::moved() {
  // Iterates over a copy, so a listener may add another without invalidating the loop.
  const auto listeners = listeners_;
  for (const auto& l : listeners)
    if (l) l();
}

void UiScrollView::onBeginDrag(const PointerEvent& e) {
  UiRect* c = content.get();
  if (!c) return;
  dragging_ = true;
  dragStartPointer_ = e.position;
  dragStartContent_ = c->anchoredPosition();
}

void UiScrollView::onDrag(const PointerEvent& e) {
  UiRect* c = content.get();
  if (!dragging_ || !c) return;
  // Pixels to the units of the content's parent.
  Vec2 scale{1, 1};
  if (const UiRect* p = c->parentRect()) scale = p->layout().scale;
  Vec2 offset = e.position - dragStartPointer_;
  offset.x = scale.x != 0 ? offset.x / scale.x : 0;
  offset.y = scale.y != 0 ? offset.y / scale.y : 0;
  // Measured from the start of the drag rather than the last event, so movement cut off at an edge
  // doesn't build up as drift.
  Vec2 pos = dragStartContent_;
  if (horizontal) pos.x += offset.x;
  if (vertical) pos.y += offset.y;
  c->setAnchoredPosition(pos);
  // Keep the content over the viewport.
  for (int axis = 0; axis < 2; ++axis) {
    if (axis == 0 ? !horizontal : !vertical) continue;
    const float n = normalized(axis);
    // An out-of-range value is clamped inside. Notification is off because moved() follows once
    // for both axes.
    if (n < 0 || n > 1) setNormalized(axis, n, false);
  }
  moved();
}

void UiScrollView::onEndDrag(const PointerEvent&) { dragging_ = false; }

void UiScrollView::describe(Binder<UiScrollView>& b) {
  b.base<Component>()
      .field("content", &UiScrollView::content)
      .field("viewport", &UiScrollView::viewport)
      .field("horizontal", &UiScrollView::horizontal)
      .field("vertical", &UiScrollView::vertical);
}

}  // namespace eng
