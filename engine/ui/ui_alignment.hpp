#pragma once
// Where content sits inside a box: text in its rectangle, children in a layout.
#include "engine/math/math.hpp"

namespace eng {

enum class UiAlignment {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

// 0, 0.5 or 1 across (x: left to right) and down (y: top to bottom).
inline Vec2 alignmentFactors(UiAlignment a) {
  const int i = static_cast<int>(a);
  return {float(i % 3) * 0.5f, float(i / 3) * 0.5f};
}

}  // namespace eng
