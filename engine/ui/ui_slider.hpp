#pragma once
// UiSlider: a value in [minValue, maxValue] set by pressing and dragging along its rectangle (no drag
// threshold) or from code. Each change of the value runs onValueChanged: entries without "arg" get the
// new value as a (float) argument. An optional fill rectangle and handle follow the value.
#include <functional>
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"
#include "engine/ui/ui_bindings.hpp"
#include "engine/ui/ui_handlers.hpp"

namespace eng {

template <class T>
class Binder;
class UiRect;

enum class UiSliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class UiSlider : public Component, public UiPointerDownHandler, public UiDragHandler {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  bool interactable = true;
  UiSliderDirection direction = UiSliderDirection::LeftToRight;
  Ref<UiRect> fillRect;    // anchored from the start edge to the value
  Ref<UiRect> handleRect;  // anchored at the value
  FloatBindingList onValueChanged;

  float value() const { return value_; }
  // Clamped to the range (and rounded half to even with wholeNumbers); a change runs the bindings and listeners.
  void setValue(float v);
  void setValueWithoutNotify(float v);
  float normalizedValue() const;
  void setNormalizedValue(float t);
  void addValueListener(std::function<void(float)> listener) { listeners_.push_back(std::move(listener)); }
  bool isInteractable() const;

  void onPointerDown(const PointerEvent& e) override;
  void onDrag(const PointerEvent& e) override;
  bool dragUsesThreshold() const override { return false; }
  void onCreate() override { setValueWithoutNotify(value_); }

  static void describe(Binder<UiSlider>& b);

 private:
  float clampValue(float v) const;
  void fromPointer(Vec2 screen);
  void updateVisuals();

  float value_ = 0;
  std::vector<std::function<void(float)>> listeners_;
};

}  // namespace eng
