#include <cmath>

#include "tests/engine/math/support.hpp"

namespace eng::math {
namespace {

using testing_support::expectNear;
using testing_support::gap;

TEST(QuatAngle, EqualAboveTheDotThresholdElseTwiceTheHalfAngle) {
  EXPECT_EQ(angle(Quat(), Quat()), 0.0f);
  EXPECT_EQ(angle(euler(10, 20, 30), -euler(10, 20, 30)), 0.0f);  // same rotation, other sign
  EXPECT_EQ(angle(Quat(), euler(0, 0.1f, 0)), 0.0f);              // |dot| > 0.999999 counts as equal
  EXPECT_NEAR(angle(Quat(), euler(0, 1, 0)), 1.0f, 0.01f);
  EXPECT_NEAR(angle(Quat(), euler(0, 90, 0)), 90.0f, 1e-3f);
  EXPECT_NEAR(angle(euler(0, -100, 0), euler(0, 100, 0)), 160.0f, 1e-3f);  // the short way round
}

struct TowardsCase {
  Quat from, to;
  float cap;
};

TEST(QuatRotateTowards, NeverPassesItsCapAndLandsExactly) {
  const TowardsCase cases[] = {
      {Quat(), euler(0, 90, 0), 10},
      {Quat(), euler(0, 90, 0), 89.9f},
      {euler(0, -100, 0), euler(0, 100, 0), 30},  // target's quaternion has a negative dot with the start
      {euler(10, 20, 30), euler(-40, 200, 75), 5},
      {euler(10, 20, 30), -euler(-40, 200, 75), 45},
      {euler(0, 0, 0), euler(0, 180, 0), 179},
  };
  for (const TowardsCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "cap " << c.cap);
    const float full = gap(c.from, c.to);
    ASSERT_GT(full, c.cap);
    const Quat step = rotateTowards(c.from, c.to, c.cap);
    EXPECT_NEAR(gap(c.from, step), c.cap, 0.01f);
    EXPECT_NEAR(gap(step, c.to), full - c.cap, 0.01f);  // on the arc, not beside it

    // Stepping repeatedly arrives in ceil(full / cap) steps, bit for bit on the target.
    Quat q = c.from;
    int steps = 0;
    while (!(q == c.to) && steps < 1000) {
      const Quat next = rotateTowards(q, c.to, c.cap);
      EXPECT_LE(gap(q, next), c.cap + 0.01f);
      q = next;
      ++steps;
    }
    EXPECT_TRUE(q == c.to);
    EXPECT_LE(steps, static_cast<int>(std::ceil(full / c.cap)) + 1);
  }
  // A cap at or above the angle, or equal rotations, give the target itself.
  const Quat to = euler(3, 4, 5);
  EXPECT_TRUE(rotateTowards(Quat(), to, 360) == to);
  EXPECT_TRUE(rotateTowards(to * 1.0f, to, 0) == to);
  EXPECT_TRUE(rotateTowards(Quat(), to, 0) == Quat());
}

TEST(VectorRotateTowards, CapsTurnAndLength) {
  const Vec3 v = rotateTowards(kForward, kRight * 3.0f, 30 * kDeg2Rad, 0.5f);
  EXPECT_NEAR(angle(kForward, v), 30.0f, 1e-3f);
  EXPECT_NEAR(magnitude(v), 1.5f, 1e-5f);
  EXPECT_GT(v.x, 0);
  const Vec3 landed = rotateTowards(kForward, kRight * 3.0f, 2, 10);
  expectNear(landed, kRight * 3.0f, 1e-6f);
  // Opposite vectors still turn, by the cap.
  EXPECT_NEAR(angle(kForward, rotateTowards(kForward, -kForward, 0.5f, 0)), 0.5f * kRad2Deg, 1e-3f);
}

struct SignedCase {
  Vec3 from, to, axis;
  float deg;
};

TEST(SignedAngle, SignFollowsTheTurnAboutTheAxis) {
  const SignedCase cases[] = {
      {kForward, kRight, kUp, 90},        // clockwise seen from above is positive
      {kForward, -kRight, kUp, -90},
      {kForward, -kUp, kRight, 90},       // nose down is positive about +X
      {kForward, kUp, kRight, -90},
      {{1, 0, 1}, {1, 0, -1}, kUp, 90},
      {{0, 1, 1}, {1, 1, 0}, kUp, 60},    // out of the plane: the unsigned 3-D angle, signed by the axis
      {kForward, kForward * 3.0f, kUp, 0},
      {kForward, -kForward, kUp, 180},
      {Vec3(), kRight, kUp, 0},
  };
  for (const SignedCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << "," << c.from.z << " -> " << c.to.x << ","
                                    << c.to.y << "," << c.to.z);
    const float a = signedAngle(c.from, c.to, c.axis);
    EXPECT_NEAR(a, c.deg, 1e-3f);
    if (std::fabs(c.deg) > 0 && std::fabs(c.deg) < 180) {
      EXPECT_NEAR(signedAngle(c.to, c.from, c.axis), -c.deg, 1e-3f);
      EXPECT_NEAR(signedAngle(c.from, c.to, -c.axis), -c.deg, 1e-3f);
    }
  }
  EXPECT_EQ(angle(Vec3(1e-20f, 0, 0), kUp), 0.0f);  // too short to have a direction
}

struct DeltaCase {
  float current, target, want;
};

TEST(DeltaAngle, ShortestDifferenceInHalfOpenRange) {
  const DeltaCase cases[] = {
      {0, 90, 90},    {90, 0, -90},     {10, 350, -20},   {350, 10, 20},  {0, 180, 180},
      {180, 0, 180},  {0, -180, 180},   {0, 540, 180},    {0, 720, 0},    {-1000, 1000, -160},
      {720, -1, -1},  {45.5f, 45.5f, 0}, {0, -180.01f, 179.99f},
  };
  for (const DeltaCase& c : cases) {
    EXPECT_NEAR(deltaAngle(c.current, c.target), c.want, 1e-3f) << c.current << " -> " << c.target;
  }
  for (float a = -725; a <= 725; a += 13.7f)
    for (float b = -725; b <= 725; b += 17.3f) {
      const float d = deltaAngle(a, b);
      ASSERT_GT(d, -180.0f);
      ASSERT_LE(d, 180.0f);
      const float rest = std::fabs(std::remainder(a + d - b, 360.0f));
      ASSERT_LT(rest, 1e-3f) << a << " " << b;
    }
  EXPECT_NEAR(moveTowardsAngle(350, 10, 5), 355, 1e-4f);
  EXPECT_EQ(moveTowardsAngle(350, 10, 25), 10.0f);
  EXPECT_NEAR(lerpAngle(350, 10, 0.5f), 360, 1e-4f);
}

}  // namespace
}  // namespace eng::math
