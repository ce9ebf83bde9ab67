#pragma once
// UiRect: the rectangle of a widget, laid out inside its parent's rectangle.
//
// Anchors (0..1 of the parent's width and height) fix two points of the parent; with both anchors equal
// the rectangle keeps its own size, with them apart it stretches. The anchored position moves the pivot
// away from the anchors' reference point, the size delta is what the rectangle adds to the span of its
// anchors (its size, for equal anchors). The object's local x and y scale shrink or grow the rectangle and
// everything under it about the pivot (rotation is not used by widgets).
//
// Units: a screen-overlay canvas spans the screen in canvas units (pixels divided by the canvas's scale);
// every rectangle under it is in those units, with y up. screenRect() gives pixels from the bottom-left.
//
// Whenever a rectangle's width or height changes (its own values, its parent's, the screen's), the
// components of its object with UiRectChangedHandler hear it once.
#include "engine/render/view_math.hpp"
#include "engine/runtime/object.hpp"

namespace eng {

template <class T>
class Binder;
class UiCanvas;

// Where a rectangle sits: its own rectangle (relative to its pivot) and the map from its units to pixels.
struct UiLayout {
  Rect local;
  Vec2 scale{1, 1};
  Vec2 offset{0, 0};

  Vec2 toScreen(Vec2 p) const { return p * scale + offset; }
  Vec2 toLocal(Vec2 screen) const;
  Rect screenRect() const;
};

class UiRect : public Component {
 public:
  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 anchoredPosition() const { return anchoredPosition_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  void setAnchorMin(Vec2 v);
  void setAnchorMax(Vec2 v);
  void setAnchors(Vec2 min, Vec2 max);
  void setPivot(Vec2 v);
  void setAnchoredPosition(Vec2 v);
  void setSizeDelta(Vec2 v);
  // Makes the width (axis 0) or height (axis 1) `size` whatever the anchors.
  void setSize(int axis, float size);
  void setWidth(float w) { setSize(0, w); }
  // Sets anchors, position and size delta together (one size check for the lot).
  void place(Vec2 anchorMin, Vec2 anchorMax, Vec2 anchoredPosition, Vec2 sizeDelta);
  void setHeight(float h) { setSize(1, h); }

  // Own rectangle in its own units, relative to the pivot (x, y is its lower-left corner).
  Rect rect() const { return layout().local; }
  float width() const { return rect().width; }
  float height() const { return rect().height; }
  // Pixels from the bottom-left of the screen (for rectangles under a screen-overlay canvas).
  Rect screenRect() const { return layout().screenRect(); }
  UiLayout layout() const;
  // The layout given the parent rectangle's (null: this one is the top of its tree: a screen-overlay
  // canvas covers the screen, any other top rectangle is its own size about its pivot).
  UiLayout layoutUnder(const UiLayout* parent) const;

  UiRect* parentRect() const;
  // The nearest canvas on this object or its parents, and the top-most one. A tree of rectangles ends
  // where an object's parent has no UiRect.
  UiCanvas* canvas() const;
  UiCanvas* rootCanvas() const;

  void onCreate() override;
  // Compares the size with the last one seen and tells the handlers when it differs.
  void refreshSize();
  // The same for this rectangle (laid out as `own`) and every rectangle below it.
  void checkTree(const UiLayout& own);

  static void describe(Binder<UiRect>& b);

 private:
  // This rectangle and every one under it look at their sizes again.
  void changed();
  void checkSize(const Rect& local);

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 anchoredPosition_{0, 0};
  Vec2 sizeDelta_{100, 100};
  Vec2 lastSize_{0, 0};
  bool sizeKnown_ = false;
};

}  // namespace eng
