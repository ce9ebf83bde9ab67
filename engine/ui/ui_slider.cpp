/*
 * Keeps a value within its range and mirrors it in the anchors of the fill and handle. A press or
 * drag becomes a fraction of the slider's length, then a value through setNormalizedValue() and
 * setValue(), which redraws before telling bindings and then listeners.
 */
#include "engine/ui/ui_slider.hpp"

#include <algorithm>

#include "engine/content/binder.hpp"
#include "engine/ui/ui_group.hpp"
#include "engine/ui/ui_rect.hpp"

namespace eng {

// Accepts bounds in either order. Rounding follows the clamp and takes halves to the even number:
// 2.5 becomes 2, 3.5 becomes 4.
float UiSlider::clampValue(float v) const {
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = math::clamp(v, lo, hi);
  if (wholeNumbers) v = math::roundHalfEvenF(v);
  return v;
}

void UiSlider::setValueWithoutNotify(float v) {
  value_ = clampValue(v);
  updateVisuals();
}

void UiSlider::setValue(float v) {
  const float next = clampValue(v);
  // Compared after clamping and rounding, so a drag within one whole step stays silent.
  if (next == value_) return;
  value_ = next;
  updateVisuals();
  // A binding may destroy this slider; the check keeps the listeners from being read afterwards.
  Ref<UiSlider> self = this;
  onValueChanged.invoke(value_, *this);
  if (!self) return;
  const auto listeners = listeners_;
  for (const auto& l : listeners)
    if (l) l(value_);
}

float UiSlider::normalizedValue() const {
  // Equal bounds would divide by zero.
  return minValue == maxValue ? 0.0f : math::inverseLerp(minValue, maxValue, value_);
}

void UiSlider::setNormalizedValue(float t) { setValue(math::lerpUnclamped(minValue, maxValue, math::clamp01(t))); }

bool UiSlider::isInteractable() const { return interactable && UiGroup::interactableAt(object()); }

void UiSlider::fromPointer(Vec2 screen) {
  const UiRect* r = getComponent<UiRect>();
  if (!r || !isInteractable()) return;
  const UiLayout l = r->layout();
  const Vec2 p = l.toLocal(screen);
  const bool horizontal = direction == UiSliderDirection::LeftToRight || direction == UiSliderDirection::RightToLeft;
  const float size = horizontal ? l.local.width : l.local.height;
  if (size <= 0) return;
  // Subtracting the rectangle's edge makes the pivot irrelevant: 50 right of a central pivot in a
  // width of 200 is (50 + 100) / 200 = 0.75, or 0.25 from right to left.
  float t = horizontal ? (p.x - l.local.x) / size : (p.y - l.local.y) / size;
  if (direction == UiSliderDirection::RightToLeft || direction == UiSliderDirection::TopToBottom) t = 1 - t;
  setNormalizedValue(t);
}

void UiSlider::onPointerDown(const PointerEvent& e) { fromPointer(e.position); }
void UiSlider::onDrag(const PointerEvent& e) { fromPointer(e.position); }

void UiSlider::updateVisuals() {
  const float t = normalizedValue();
  const int axis = direction == UiSliderDirection::LeftToRight || direction == UiSliderDirection::RightToLeft ? 0 : 1;
  const bool reverse = direction == UiSliderDirection::RightToLeft || direction == UiSliderDirection::TopToBottom;
  if (UiRect* f = fillRect.get()) {
    Vec2 lo{0, 0}, hi{1, 1};
    // One anchor moves and the other stays on the start edge: at 0.3 a reversed fill spans 0.7 to
    // 1.
    if (reverse)
      lo[axis] = 1 - t;
    else
      hi[axis] = t;
    f->setAnchors(lo, hi);
  }
  if (UiRect* h = handleRect.get()) {
    Vec2 lo{0, 0}, hi{1, 1};
    // Equal anchors give the handle no span on this axis, so it keeps its own size there.
    lo[axis] = hi[axis] = reverse ? 1 - t : t;
    h->setAnchors(lo, hi);
  }
}

// "value" is stored unclamped, since the bounds may not be applied yet; onCreate clamps it.
void UiSlider::describe(Binder<UiSlider>& b) {
  b.base<Component>()
      .field("minValue", &UiSlider::minValue)
      .field("maxValue", &UiSlider::maxValue)
      .field("wholeNumbers", &UiSlider::wholeNumbers)
      .field("interactable", &UiSlider::interactable)
      .field("direction", &UiSlider::direction)
      .field("fillRect", &UiSlider::fillRect)
      .field("handleRect", &UiSlider::handleRect)
      .property<float>("value", [](const UiSlider& s) { return s.value_; }, [](UiSlider& s, float v) { s.value_ = v; })
      .field("onValueChanged", &UiSlider::onValueChanged);
}

}  // namespace eng
