#pragma once
// Timed debug lines: authoring tools and diagnostics draw a segment that stays on screen for some game time.
// They are render records only (no object, no collider); the render view carries them and the window draws
// them as thin lines over every screen camera's picture (camera captures leave them out). Tests read them
// from the render system.
#include "engine/math/math.hpp"

namespace eng {

struct DebugLine {
  Vec3 from{0, 0, 0};
  Vec3 to{0, 0, 0};
  Color color{1, 1, 1, 1};
  double until = 0;  // game time after which the line goes (it is still drawn at that time)
};

// On the current runtime's render system; nothing without a runtime. A duration of 0 or less shows the line
// in the frame it was drawn in only.
void drawDebugLine(const Vec3& from, const Vec3& to, const Color& color, float duration);

}  // namespace eng
