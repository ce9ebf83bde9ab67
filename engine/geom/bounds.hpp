#pragma once
// Axis-aligned box given by its centre and half-size. Faces count as inside for contains and intersects, so
// boxes that only touch intersect and a point on a face is contained.
#include "engine/math/math.hpp"

namespace eng {

struct Bounds {
  Vec3 center{0, 0, 0};
  Vec3 extents{0, 0, 0};  // half the size, never negative

  constexpr Bounds() = default;
  // Centre and full size.
  Bounds(const Vec3& center_, const Vec3& size);
  static Bounds fromMinMax(const Vec3& min, const Vec3& max);

  Vec3 size() const { return extents * 2.0f; }
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  void setMinMax(const Vec3& min, const Vec3& max);

  // Grows the box just enough to hold the point or the other box.
  void encapsulate(const Vec3& point);
  void encapsulate(const Bounds& other);
  // Grows the size by amount on every axis (half of it on each side).
  void expand(float amount);

  bool contains(const Vec3& point) const;
  bool intersects(const Bounds& other) const;
  // The point of the box nearest to p (p itself when inside).
  Vec3 closestPoint(const Vec3& p) const;
  float sqrDistance(const Vec3& p) const;

  bool operator==(const Bounds&) const = default;
};

}  // namespace eng
