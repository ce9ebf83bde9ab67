#pragma once
#include <cmath>

#include <gtest/gtest.h>

#include "engine/math/math.hpp"

namespace eng::math::testing_support {

// Degrees between two rotations, computed independently of angle() and from the sine so small gaps stay
// visible in single precision.
inline float gap(const Quat& a, const Quat& b) {
  const Quat r = glm::conjugate(glm::normalize(a)) * glm::normalize(b);
  return 2.0f * std::atan2(glm::length(Vec3(r.x, r.y, r.z)), std::fabs(r.w)) * kRad2Deg;
}

inline void expectNear(const Vec3& got, const Vec3& want, float tol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

}  // namespace eng::math::testing_support
