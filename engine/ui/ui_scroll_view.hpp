#pragma once
// UiScrollView: a content rectangle dragged about behind a viewport (put a UiRectMask on the viewport so
// that hidden rows are not picked). Dragging moves the content with the pointer on the allowed axes and
// keeps it within the viewport's edges; the end of a drag is heard by every UiEndDragHandler on the scroll
// view's object (a banner carousel snapping into place).
//
// Normalised positions: vertical 1 shows the top of the content, 0 its bottom; horizontal 0 its left edge,
// 1 its right. Content no larger than the viewport reads 0, or 1 once its lower (left) edge lies beyond
// the viewport's.
#include <functional>
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"
#include "engine/ui/ui_handlers.hpp"

namespace eng {

template <class T>
class Binder;
class UiRect;

class UiScrollView : public Component, public UiBeginDragHandler, public UiDragHandler, public UiEndDragHandler {
 public:
  Ref<UiRect> content;
  Ref<UiRect> viewport;  // empty: the scroll view's own rectangle
  bool horizontal = true;
  bool vertical = true;

  float verticalNormalizedPosition() const;
  void setVerticalNormalizedPosition(float v);
  float horizontalNormalizedPosition() const;
  void setHorizontalNormalizedPosition(float v);
  bool isDragging() const { return dragging_; }
  // Called after every move of the content (a drag or a set position).
  void addScrollListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  UiRect* viewRect() const;

  void onBeginDrag(const PointerEvent& e) override;
  void onDrag(const PointerEvent& e) override;
  void onEndDrag(const PointerEvent& e) override;

  static void describe(Binder<UiScrollView>& b);

 private:
  float normalized(int axis) const;
  void setNormalized(int axis, float v, bool notify);
  void moved();

  bool dragging_ = false;
  Vec2 dragStartPointer_{0, 0};
  Vec2 dragStartContent_{0, 0};
  std::vector<std::function<void()>> listeners_;
};

}  // namespace eng
