#pragma once
// Point queries on a single triangle, shared by the colliders that answer nearest-point questions from their
// own triangles (meshes, terrain).
#include "engine/math/math.hpp"

namespace eng {

// The point of triangle (a, b, c) nearest to p; either winding, degenerate triangles included.
Vec3 closestOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c);

}  // namespace eng
