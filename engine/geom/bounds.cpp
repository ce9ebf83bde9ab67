/*
 * Stores a box as centre and half-size and works out its corners whenever a query or a growth
 * needs them. Both encapsulate overloads compute the enlarged corners and hand them to setMinMax,
 * which rewrites both fields.
 */
#include "engine/geom/bounds.hpp"

#include <algorithm>

namespace eng {

// A negative size component gives the same box as its positive value.
Bounds::Bounds(const Vec3& center_, const Vec3& size) : center(center_), extents(glm::abs(size) * 0.5f) {}

Bounds Bounds::fromMinMax(const Vec3& min, const Vec3& max) {
  Bounds b;
  b.setMinMax(min, max);
  return b;
}

void Bounds::setMinMax(const Vec3& min, const Vec3& max) {
  // Sorts each axis separately, so swapped or mixed corners still give extents of zero or more.
  const Vec3 lo = glm::min(min, max);
  const Vec3 hi = glm::max(min, max);
  extents = (hi - lo) * 0.5f;
  center = lo + extents;
}

void Bounds::encapsulate(const Vec3& point) { setMinMax(glm::min(min(), point), glm::max(max(), point)); }

void Bounds::encapsulate(const Bounds& other) {
  setMinMax(glm::min(min(), other.min()), glm::max(max(), other.max()));
}

// A negative amount shrinks the box, but no further than flat: extent 1 with amount -3 gives 1 -
// 1.5, clamped to 0.
void Bounds::expand(float amount) { extents = glm::max(extents + Vec3(amount * 0.5f), Vec3(0.0f)); }

bool Bounds::contains(const Vec3& p) const {
  const Vec3 lo = min(), hi = max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::intersects(const Bounds& o) const {
  const Vec3 alo = min(), ahi = max(), blo = o.min(), bhi = o.max();
  return alo.x <= bhi.x && ahi.x >= blo.x && alo.y <= bhi.y && ahi.y >= blo.y && alo.z <= bhi.z &&
         ahi.z >= blo.z;
}

Vec3 Bounds::closestPoint(const Vec3& p) const { return glm::clamp(p, min(), max()); }

float Bounds::sqrDistance(const Vec3& p) const {
  const Vec3 d = p - closestPoint(p);
  return glm::dot(d, d);
}

}  // namespace eng
