#pragma once
// UiHorizontalLayout: places its active child rectangles in a row, left to right, inside its own rectangle
// less the padding, `spacing` apart, each keeping its size. The row and each child sit in the free space as
// childAlignment says (left, centre or right; top, middle or bottom). Children are pinned to the layout's
// top-left corner (their anchors become (0, 1)).
//
// The event system lays every active layout out once per frame (before picking and after the late step);
// rebuildNow() does it at once, for code that reads positions in the same frame.
#include "engine/runtime/object.hpp"
#include "engine/ui/ui_alignment.hpp"

namespace eng {

template <class T>
class Binder;

struct UiPadding {
  float left = 0, right = 0, top = 0, bottom = 0;
  static void describe(Binder<UiPadding>& b);
};

class UiHorizontalLayout : public Component {
 public:
  UiPadding padding;
  float spacing = 0;
  UiAlignment childAlignment = UiAlignment::UpperLeft;

  void rebuildNow();
  // Padding plus the children's widths and the spacings between them.
  float preferredWidth() const;

  static void describe(Binder<UiHorizontalLayout>& b);
};

}  // namespace eng
