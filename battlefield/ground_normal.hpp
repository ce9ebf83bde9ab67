#pragma once
// The ground under a field gun, from the four contacts of its ground points (wheels and trail). Shared by
// the AI gun's whole-gun turn and the player's gun, which lie on the ground by the same rule.
#include <array>
#include <cmath>
#include <optional>

#include "engine/math/math.hpp"

namespace game::ground_normal {

// Normal of the triangle (a, b, c), turned to face up; zero for a degenerate one (collinear or coincident
// points), so that such a triangle adds nothing to the sum.
inline eng::Vec3 upwardNormal(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& c) {
  eng::Vec3 n = eng::math::normalize(glm::cross(b - a, c - a));
  if (n.y < 0) n = -n;
  return n;
}

// The normalised sum of the four triangles' upward normals, or none when nothing is left of the sum (every
// contact on one spot or one line): the caller keeps its present tilt instead of turning toward nothing.
inline std::optional<eng::Vec3> of(const std::array<eng::Vec3, 4>& p) {
  const eng::Vec3 sum = upwardNormal(p[0], p[1], p[2]) + upwardNormal(p[1], p[2], p[3]) +
                        upwardNormal(p[2], p[3], p[0]) + upwardNormal(p[3], p[0], p[1]);
  const eng::Vec3 n = eng::math::normalize(sum);
  if (n.x == 0 && n.y == 0 && n.z == 0) return std::nullopt;
  return n;
}

// Distance of p from the plane through a, b and c; 0 when the three span no plane.
inline float distanceFromPlane(const eng::Vec3& p, const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& c) {
  const eng::Vec3 n = eng::math::normalize(glm::cross(b - a, c - a));
  if (n.x == 0 && n.y == 0 && n.z == 0) return 0;
  return std::abs(glm::dot(p - a, n));
}

}  // namespace game::ground_normal
