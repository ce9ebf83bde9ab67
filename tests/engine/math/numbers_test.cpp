/*
 * Checks the scalar and vector helpers of eng::math against hand-worked results. Rounding goes row
 * by row through a table, the noise function is sampled over a wide area for range and smoothness,
 * and the vector helpers get ordinary and degenerate input. Comparisons are exact where one
 * precise value is required and take a tolerance where float arithmetic may differ in its last
 * bits.
 */
#include <cfenv>
#include <climits>
#include <cmath>

#include "tests/engine/math/support.hpp"

namespace eng::math {
namespace {

using testing_support::expectNear;

struct RoundCase {
  float v;
  int even, trunc;
};

TEST(Rounding, HalvesGoToEvenAndTruncationGoesTowardZero) {
  // The even column assumes this rounding mode, so a changed mode ends the test here instead of
  // failing row by row.
  ASSERT_EQ(std::fegetround(), FE_TONEAREST);
  // 2.4999998f and 2.5000002f are the floats next to 2.5 on either side, so they catch a half that
  // is detected too loosely.
  const RoundCase cases[] = {
      {0.5f, 0, 0},     {1.5f, 2, 1},     {2.5f, 2, 2},     {3.5f, 4, 3},    {12.5f, 12, 12},
      {-0.5f, 0, 0},    {-1.5f, -2, -1},  {-2.5f, -2, -2},  {-3.5f, -4, -3}, {-12.5f, -12, -12},
      {2.4999998f, 2, 2}, {2.5000002f, 3, 2}, {-2.6f, -3, -2}, {7.0f, 7, 7},  {0.0f, 0, 0},
      {8388609.0f, 8388609, 8388609},  // 2^23 + 1: already whole
  };
  for (const RoundCase& c : cases) {
    EXPECT_EQ(roundHalfEven(c.v), c.even) << c.v;
    EXPECT_EQ(roundHalfEvenF(c.v), static_cast<float>(c.even)) << c.v;
    EXPECT_EQ(truncTowardZero(c.v), c.trunc) << c.v;
  }
  EXPECT_EQ(floorToInt(-2.5f), -3);
  EXPECT_EQ(ceilToInt(-2.5f), -2);
  EXPECT_EQ(ceilToInt(2.1f), 3);
  // Out of range saturates rather than wrapping.
  EXPECT_EQ(roundHalfEven(1e10f), INT_MAX);
  EXPECT_EQ(truncTowardZero(-1e10f), INT_MIN);
  EXPECT_EQ(roundHalfEven(NAN), 0);
}

TEST(Perlin, StaysInZeroToOneAndVariesSmoothly) {
  float lo = 1;
  float hi = 0;
  for (float x = -300; x < 300; x += 1.37f)
    for (float y = -50; y < 50; y += 0.71f) {
      const float n = perlin(x, y);
      ASSERT_GE(n, 0.0f);
      ASSERT_LE(n, 1.0f);
      lo = std::fmin(lo, n);
      hi = std::fmax(hi, n);
      // A step of 0.001 may change the value by less than 0.01, which bounds the slope at about 10
      // per unit.
      ASSERT_LT(std::fabs(perlin(x + 1e-3f, y) - n), 0.01f);
    }
  EXPECT_LT(lo, 0.2f);  // uses its range, not a constant
  EXPECT_GT(hi, 0.8f);
  EXPECT_EQ(perlin(3.3f, 4.4f), perlin(3.3f, 4.4f));
  EXPECT_EQ(perlin(3, 4), 0.5f);  // lattice points are zero crossings
  // Floats near 1e9 are 64 apart, so no fraction is left here and just the range is checked.
  const float far = perlin(1e9f, -1e9f);
  EXPECT_TRUE(far >= 0 && far <= 1);
  EXPECT_EQ(perlin(NAN, 1), 0.5f);
}

TEST(Vectors, NormaliseProjectAndMove) {
  // The cutoff for a zero result lies between the lengths 9e-6 and 2e-5.
  EXPECT_TRUE(normalize(Vec3(9e-6f, 0, 0)) == Vec3());
  expectNear(normalize(Vec3(2e-5f, 0, 0)), kRight, 1e-6f);
  expectNear(normalize(Vec3(3, 0, 4)), {0.6f, 0, 0.8f}, 1e-6f);
  EXPECT_TRUE(normalize(Vec2(0, 1e-6f)) == Vec2());

  expectNear(projectOnPlane({1, 2, 3}, {0, 5, 0}), {1, 0, 3}, 1e-6f);
  // The normal is not unit length: dot 3 over squared length 2 removes 1.5 * (1, 1, 0).
  expectNear(projectOnPlane({1, 2, 3}, {1, 1, 0}), {-0.5f, 0.5f, 3}, 1e-6f);
  expectNear(projectOnPlane({1, 2, 3}, Vec3()), {1, 2, 3}, 0);
  expectNear(project({1, 2, 3}, {0, 5, 0}), {0, 2, 0}, 1e-6f);
  expectNear(reflect({1, -1, 0}, kUp), {1, 1, 0}, 1e-6f);
  expectNear(clampMagnitude({0, 0, 10}, 2), {0, 0, 2}, 1e-6f);

  expectNear(moveTowards(Vec3(), {3, 4, 0}, 1), {0.6f, 0.8f, 0}, 1e-6f);
  EXPECT_TRUE(moveTowards(Vec3(), Vec3(3, 4, 0), 5) == Vec3(3, 4, 0));
  EXPECT_EQ(moveTowards(1.0f, 3.0f, 0.5f), 1.5f);
  EXPECT_EQ(moveTowards(1.0f, -3.0f, 10.0f), -3.0f);
  EXPECT_NEAR(repeat(-1, 360), 359.0f, 1e-4f);
  EXPECT_EQ(repeat(720, 360), 0.0f);
  EXPECT_NEAR(pingPong(3.5f, 2), 0.5f, 1e-6f);
  EXPECT_TRUE(approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(approximately(1.0f, 1.001f));
}

}  // namespace
}  // namespace eng::math
