/*
 * Holds the points of a polyline and works out its width, colour and bounds for whoever draws it.
 * Index access is checked on both sides, so a bad index changes nothing.
 */
#include "engine/render/line_renderer.hpp"

#include <algorithm>

#include "engine/content/binder.hpp"

namespace eng {

// A negative count is taken as 0, so -3 empties the line.
void LineRenderer::setPositionCount(int count) { positions_.resize(static_cast<std::size_t>(std::max(0, count))); }

void LineRenderer::setPosition(int index, const Vec3& p) {
  if (index >= 0 && index < positionCount()) positions_[index] = p;
}

Vec3 LineRenderer::position(int index) const {
  return index >= 0 && index < positionCount() ? positions_[index] : Vec3(0, 0, 0);
}

float LineRenderer::widthAt(float t) const { return math::lerp(startWidth, endWidth, t); }
Color LineRenderer::colorAt(float t) const { return math::lerp(startColor, endColor, t); }

Bounds LineRenderer::worldBounds() const {
  if (positions_.empty()) return Drawable::worldBounds();
  // Starts the box at the first point, since a box begun at the origin would take in the origin
  // too.
  Bounds b(useWorldSpace ? positions_[0] : transform().transformPoint(positions_[0]), Vec3(0, 0, 0));
  for (const Vec3& p : positions_) b.encapsulate(useWorldSpace ? p : transform().transformPoint(p));
  // The ribbon reaches past its points, so the wider end sets the margin: widths 0.1 and 0.4
  // expand by 0.4.
  b.expand(std::max(startWidth, endWidth));
  return b;
}

void LineRenderer::describe(Binder<LineRenderer>& b) {
  b.base<Drawable>()
      .field("useWorldSpace", &LineRenderer::useWorldSpace)
      .field("loop", &LineRenderer::loop)
      .field("startWidth", &LineRenderer::startWidth)
      .field("endWidth", &LineRenderer::endWidth)
      .field("startColor", &LineRenderer::startColor)
      .field("endColor", &LineRenderer::endColor)
      .field("capVertices", &LineRenderer::capVertices)
      .field("positions", &LineRenderer::positions_);
}

}  // namespace eng
