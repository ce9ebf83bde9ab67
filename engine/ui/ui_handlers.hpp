#pragma once
// What a component implements to hear the UI event system (UiEvents). A component derives from Component
// and from any of these interfaces; it hears events only while it is active and enabled.
//
// Press, release, click and drag events go to the nearest object, from the widget under the pointer up
// through its parents, that has a component with the matching interface, and there to every such
// component, in component order. Enter and exit go to every object of the chain under the pointer that
// has a handler: moving from a button's label to the button itself leaves the button entered.
#include "engine/math/math.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {

class Object;
class UiRect;

struct PointerEvent {
  int pointerId = -1;           // -1 the mouse, else the finger id of the touch
  Vec2 position{0, 0};          // pixels from the bottom-left of the screen
  Vec2 delta{0, 0};             // movement in this frame, pixels
  Vec2 pressPosition{0, 0};     // where the press began
  Ref<Object> hovered;          // the top-most widget under the pointer (may be empty)
  Ref<Object> pressed;          // the object that took the press (down or click handler)
  Ref<Object> dragged;          // the object that takes the drag
  bool dragging = false;
};

class UiPointerDownHandler {
 public:
  virtual ~UiPointerDownHandler() = default;
  virtual void onPointerDown(const PointerEvent& e) = 0;
};

// Sent to the object that took the press, wherever the pointer is then.
class UiPointerUpHandler {
 public:
  virtual ~UiPointerUpHandler() = default;
  virtual void onPointerUp(const PointerEvent& e) = 0;
};

// A press and release over the same object, with no drag in between.
class UiPointerClickHandler {
 public:
  virtual ~UiPointerClickHandler() = default;
  virtual void onPointerClick(const PointerEvent& e) = 0;
};

class UiPointerEnterHandler {
 public:
  virtual ~UiPointerEnterHandler() = default;
  virtual void onPointerEnter(const PointerEvent& e) = 0;
};

class UiPointerExitHandler {
 public:
  virtual ~UiPointerExitHandler() = default;
  virtual void onPointerExit(const PointerEvent& e) = 0;
};

// The object with this interface nearest the pressed widget takes the drag. A drag begins once the pointer
// is held at least the drag threshold away from where it was pressed (at once for a handler that says so);
// from then on the press no longer clicks.
class UiDragHandler {
 public:
  virtual ~UiDragHandler() = default;
  virtual void onDrag(const PointerEvent& e) = 0;  // each frame the held pointer moves
  // False: the drag begins with the press (a joystick's knob follows the finger at once).
  virtual bool dragUsesThreshold() const { return true; }
};

// Sent to the dragged object's components with these interfaces.
class UiBeginDragHandler {
 public:
  virtual ~UiBeginDragHandler() = default;
  virtual void onBeginDrag(const PointerEvent& e) = 0;
};

class UiEndDragHandler {
 public:
  virtual ~UiEndDragHandler() = default;
  virtual void onEndDrag(const PointerEvent& e) = 0;
};

// Focus for typing: one object at a time is selected (an input field after a click). A press on anything
// that is not selectable clears the selection.
class UiSelectHandler {
 public:
  virtual ~UiSelectHandler() = default;
  virtual void onSelect() {}
  virtual void onDeselect() {}
  virtual void onUpdateSelected() {}  // each frame while selected, after the pointers
};

// A rectangle's width or height changed (its own size, its parent's, the screen's).
class UiRectChangedHandler {
 public:
  virtual ~UiRectChangedHandler() = default;
  virtual void onRectChanged(UiRect& rect) = 0;
};

}  // namespace eng
