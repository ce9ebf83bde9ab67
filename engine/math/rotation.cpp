// Rotations under the game's axis convention. The matrix maths is the ordinary one; only the reading of the
// axes is left-handed, so glm's angle-axis and quaternion products are used unchanged.
#include <cmath>

#include "engine/math/math.hpp"

namespace eng::math {

namespace {

// Past this |m12| the x angle is within a few hundredths of a degree of +-90 and the z angle can no longer be
// told apart from y; float quaternions put m12 within ~1e-7 of 1 there.
constexpr float kGimbalLock = 1.0f - 1e-6f;

float wrapDegrees(float radians) {
  float d = radians * kRad2Deg;
  if (d < 0) d += 360.0f;
  if (d >= 360.0f) d -= 360.0f;
  return d + 0.0f;  // folds -0 into +0
}

}  // namespace

Quat quatXYZW(float x, float y, float z, float w) { return Quat(w, x, y, z); }

Quat angleAxis(float degrees, const Vec3& axis) {
  const float len = glm::length(axis);
  if (!(len > 0)) return Quat();
  return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quat euler(float x, float y, float z) {
  return glm::angleAxis(y * kDeg2Rad, kUp) * glm::angleAxis(x * kDeg2Rad, kRight) *
         glm::angleAxis(z * kDeg2Rad, kForward);
}

Quat euler(const Vec3& degrees) { return euler(degrees.x, degrees.y, degrees.z); }

Vec3 eulerAngles(const Quat& q) {
  const float len = glm::length(q);
  if (!(len > 0)) return Vec3();
  const Mat3 m = glm::mat3_cast(q / len);
  // glm is column-major: m[col][row].
  const float m12 = m[2][1];
  if (std::fabs(m12) >= kGimbalLock) {
    const float x = m12 < 0 ? kPi * 0.5f : -kPi * 0.5f;
    const float y = std::atan2(-m[0][2], m[0][0]);
    return {wrapDegrees(x), wrapDegrees(y), 0.0f};
  }
  const float x = std::asin(-m12);
  const float y = std::atan2(m[2][0], m[2][2]);
  const float z = std::atan2(m[0][1], m[1][1]);
  return {wrapDegrees(x), wrapDegrees(y), wrapDegrees(z)};
}

Vec3 rotate(const Quat& q, const Vec3& v) { return q * v; }

Quat fromToRotation(const Vec3& from, const Vec3& to) {
  const float lf = glm::length(from);
  const float lt = glm::length(to);
  if (!(lf > kEpsilon) || !(lt > kEpsilon)) return Quat();
  const Vec3 f = from / lf;
  const Vec3 t = to / lt;
  const float d = glm::dot(f, t);
  if (d >= 1.0f - 1e-6f) return Quat();
  if (d <= -1.0f + 1e-6f) {
    // Opposite: any axis normal to `from` serves; prefer one in the horizontal plane.
    Vec3 axis = glm::cross(kUp, f);
    if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(kRight, f);
    return glm::angleAxis(kPi, glm::normalize(axis));
  }
  // Half-way quaternion: (1 + cos, sin * axis) normalised is the rotation by the angle between them.
  const Vec3 c = glm::cross(f, t);
  return glm::normalize(Quat(1.0f + d, c.x, c.y, c.z));
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
  const float lf = glm::length(forward);
  if (!(lf > kEpsilon)) return Quat();
  const Vec3 f = forward / lf;
  Vec3 r = glm::cross(up, f);
  const float lr = glm::length(r);
  if (!(lr > kEpsilon)) return fromToRotation(kForward, f);  // up along forward: no roll to honour
  r /= lr;
  const Vec3 u = glm::cross(f, r);
  Mat3 m;
  m[0] = r;
  m[1] = u;
  m[2] = f;
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace eng::math
