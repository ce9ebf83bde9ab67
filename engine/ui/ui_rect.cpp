/*
 * Computes widget rectangles on demand from anchors, pivot, position and size delta, and reports
 * size changes. layout() climbs to the top of the tree and resolves each level on the way back
 * with layoutUnder(). Setters store a value and call changed(), which walks the subtree downwards
 * and compares each size with the last one recorded. Layouts themselves are not cached; lastSize_
 * serves just to detect changes.
 */
#include "engine/ui/ui_rect.hpp"

#include "engine/content/binder.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/ui/ui_handlers.hpp"
#include "engine/ui/ui_util.hpp"

namespace eng {

// Inverse of toScreen(). An axis scaled to zero has no inverse and gives 0 instead of dividing by
// zero.
Vec2 UiLayout::toLocal(Vec2 screen) const {
  return {scale.x != 0 ? (screen.x - offset.x) / scale.x : 0.0f, scale.y != 0 ? (screen.y - offset.y) / scale.y : 0.0f};
}

// A negative scale swaps the corners, so the minimum and the absolute difference keep width and
// height non-negative.
Rect UiLayout::screenRect() const {
  const Vec2 a = toScreen({local.x, local.y});
  const Vec2 b = toScreen({local.xMax(), local.yMax()});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

void UiRect::setAnchorMin(Vec2 v) {
  if (v == anchorMin_) return;
  anchorMin_ = v;
  changed();
}
void UiRect::setAnchorMax(Vec2 v) {
  if (v == anchorMax_) return;
  anchorMax_ = v;
  changed();
}
void UiRect::setAnchors(Vec2 min, Vec2 max) {
  if (min == anchorMin_ && max == anchorMax_) return;
  anchorMin_ = min;
  anchorMax_ = max;
  changed();
}
void UiRect::setPivot(Vec2 v) {
  if (v == pivot_) return;
  pivot_ = v;
  changed();
}
void UiRect::setAnchoredPosition(Vec2 v) {
  if (v == anchoredPosition_) return;
  anchoredPosition_ = v;
  changed();
}
void UiRect::setSizeDelta(Vec2 v) {
  if (v == sizeDelta_) return;
  sizeDelta_ = v;
  changed();
}

void UiRect::place(Vec2 anchorMin, Vec2 anchorMax, Vec2 anchoredPosition, Vec2 sizeDelta) {
  if (anchorMin == anchorMin_ && anchorMax == anchorMax_ && anchoredPosition == anchoredPosition_ &&
      sizeDelta == sizeDelta_)
    return;
  // All four values are stored before the check, so handlers don't see a half-placed rectangle.
  anchorMin_ = anchorMin;
  anchorMax_ = anchorMax;
  anchoredPosition_ = anchoredPosition;
  sizeDelta_ = sizeDelta;
  changed();
}

void UiRect::setSize(int axis, float size) {
  if (axis != 0 && axis != 1) return;
  float parentSize = 0;
  if (const UiRect* p = parentRect()) parentSize = axis == 0 ? p->width() : p->height();
  Vec2 d = sizeDelta_;
  // Inverts size = span + delta: with a parent 200 wide and anchors at 0.25 and 0.75, a width of
  // 150 needs a delta of 150 - 200 * 0.5 = 50.
  d[axis] = size - parentSize * (anchorMax_[axis] - anchorMin_[axis]);
  setSizeDelta(d);
}

UiRect* UiRect::parentRect() const {
  Object* p = object().parent();
  return p ? p->getComponent<UiRect>() : nullptr;
}

UiCanvas* UiRect::canvas() const { return object().getComponentInParent<UiCanvas>(true); }

UiCanvas* UiRect::rootCanvas() const {
  const UiRect* top = this;
  while (const UiRect* p = top->parentRect()) top = p;
  return top->getComponent<UiCanvas>();
}

// Resolves one level from the parent's layout. On one axis, with a parent from -100 to 100,
// anchors 0.25 and 0.75, pivot 0.5, position 10 and delta 20: the span is 100, the size 120, the
// pivot lands at -100 + 50 + 50 + 10 = 10, and the local rectangle starts at -60.
UiLayout UiRect::layoutUnder(const UiLayout* parent) const {
  UiLayout out;
  if (!parent) {
    const UiCanvas* c = object().getComponent<UiCanvas>();
    if (c && c->renderMode == UiRenderMode::ScreenOverlay) {
      const Vec2 screen = UiCanvas::screenSize();
      const float s = c->scale();
      out.local = {0, 0, screen.x / s, screen.y / s};
      out.scale = {s, s};
    } else {
      out.local = {-pivot_.x * sizeDelta_.x, -pivot_.y * sizeDelta_.y, sizeDelta_.x, sizeDelta_.y};
    }
    return out;
  }
  const Rect& p = parent->local;
  const Vec2 pMin{p.x, p.y}, pSize{p.width, p.height};
  const Vec2 span = pSize * (anchorMax_ - anchorMin_);
  const Vec2 size = span + sizeDelta_;
  const Vec2 pivotPos = pMin + pSize * anchorMin_ + span * pivot_ + anchoredPosition_;
  out.local = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
  const Vec3 ls = transform().localScale();
  out.scale = parent->scale * Vec2(ls.x, ls.y);
  // The local rectangle is relative to the pivot, so the pivot's pixel position is the whole
  // offset. It goes through the parent's map, which leaves this object's own scale out of its
  // position.
  out.offset = parent->toScreen(pivotPos);
  return out;
}

UiLayout UiRect::layout() const {
  const UiRect* p = parentRect();
  if (!p) return layoutUnder(nullptr);
  const UiLayout pl = p->layout();
  return layoutUnder(&pl);
}

// Records the starting size without telling handlers, so they hear later changes only.
void UiRect::onCreate() {
  const Rect r = rect();
  lastSize_ = {r.width, r.height};
  sizeKnown_ = true;
}

void UiRect::refreshSize() { checkSize(rect()); }

void UiRect::checkSize(const Rect& local) {
  if (!isCreated()) return;
  const Vec2 size{local.width, local.height};
  if (sizeKnown_ && size == lastSize_) return;
  const bool tell = sizeKnown_;
  // Stored before the handlers run, so one that resizes this rectangle again is compared with the
  // new size and an unchanged size ends the recursion.
  lastSize_ = size;
  sizeKnown_ = true;
  if (tell) ui::forEachHandler<UiRectChangedHandler>(object(), [this](UiRectChangedHandler& h) { h.onRectChanged(*this); });
}

void UiRect::changed() {
  if (!isCreated()) return;  // while content is applied: the sizes are first taken at creation
  const UiLayout l = layout();
  checkTree(l);
}

// Hands each child its parent's finished layout, which saves every descendant a climb to the top.
// A child object without a UiRect ends its branch, matching parentRect().
void UiRect::checkTree(const UiLayout& own) {
  checkSize(own.local);
  const Object& obj = object();
  for (size_t i = 0; i < obj.childCount(); ++i)
    if (Object* c = obj.child(i))
      if (UiRect* r = c->getComponent<UiRect>()) {
        const UiLayout l = r->layoutUnder(&own);
        r->checkTree(l);
      }
}

void UiRect::describe(Binder<UiRect>& b) {
  b.base<Component>()
      .property<Vec2>("anchorMin", [](const UiRect& r) { return r.anchorMin_; }, [](UiRect& r, Vec2 v) { r.setAnchorMin(v); })
      .property<Vec2>("anchorMax", [](const UiRect& r) { return r.anchorMax_; }, [](UiRect& r, Vec2 v) { r.setAnchorMax(v); })
      .property<Vec2>("pivot", [](const UiRect& r) { return r.pivot_; }, [](UiRect& r, Vec2 v) { r.setPivot(v); })
      .property<Vec2>("anchoredPosition", [](const UiRect& r) { return r.anchoredPosition_; },
                      [](UiRect& r, Vec2 v) { r.setAnchoredPosition(v); })
      .property<Vec2>("sizeDelta", [](const UiRect& r) { return r.sizeDelta_; }, [](UiRect& r, Vec2 v) { r.setSizeDelta(v); });
}

}  // namespace eng
