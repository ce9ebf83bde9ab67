/*
 * Checks the blending, damping and curve functions by the properties callers rely on: clamped
 * factors, the short way round for rotations, no overshoot and exact values at curve keys. The
 * damping tests step a simulation at a fixed time step and feed each result and velocity into the
 * next call, since the velocity is the state carried between steps. Results that must be exact use
 * equality; the others get a tolerance.
 */
#include <cmath>

#include "tests/engine/math/support.hpp"

namespace eng::math {
namespace {

using testing_support::expectNear;
using testing_support::gap;

TEST(Interpolation, FactorsOutsideZeroToOneClamp) {
  // The values just outside the range catch a missing clamp that rounding might hide, and the huge
  // ones make any extrapolation obvious.
  const float ts[] = {-1e9f, -2, -0.001f, 1.001f, 3, 1e9f};
  const Quat qa = euler(0, 10, 0);
  const Quat qb = euler(0, 250, 0);
  const Color ca(0, 0.5f, 1, 1);
  const Color cb(1, 0.25f, 0, 0);
  for (float t : ts) {
    SCOPED_TRACE(t);
    const bool low = t < 0;
    EXPECT_EQ(lerp(2.0f, 6.0f, t), low ? 2.0f : 6.0f);
    EXPECT_TRUE(lerp(Vec3(1, 2, 3), Vec3(-4, 0.1f, 9), t) == (low ? Vec3(1, 2, 3) : Vec3(-4, 0.1f, 9)));
    EXPECT_TRUE(lerp(Vec2(1, 2), Vec2(-4, 0.1f), t) == (low ? Vec2(1, 2) : Vec2(-4, 0.1f)));
    EXPECT_TRUE(lerp(Vec4(1, 2, 3, 4), Vec4(0.3f), t) == (low ? Vec4(1, 2, 3, 4) : Vec4(0.3f)));
    EXPECT_EQ(lerp(ca, cb, t), low ? ca : cb);
    EXPECT_LT(gap(qlerp(qa, qb, t), low ? qa : qb), 1e-3f);
    EXPECT_LT(gap(slerp(qa, qb, t), low ? qa : qb), 1e-3f);
    expectNear(slerp(kForward, kRight * 2.0f, t), low ? kForward : kRight * 2.0f, 1e-5f);
    EXPECT_EQ(smoothstep(3, 5, t), low ? 3.0f : 5.0f);
    // The result is not wrapped: from 350 the short way to 20 is +30, so the end value is 380, not
    // 20.
    EXPECT_EQ(lerpAngle(350, 20, t), low ? 350.0f : 380.0f);
  }
  EXPECT_EQ(inverseLerp(2, 6, 0), 0.0f);
  EXPECT_EQ(inverseLerp(2, 6, 9), 1.0f);
  EXPECT_EQ(inverseLerp(2, 6, 3), 0.25f);
  // A reversed range works too: (3 - 6) / (2 - 6) = 0.75. A range of zero width gives 0 instead of
  // dividing by zero.
  EXPECT_EQ(inverseLerp(6, 2, 3), 0.75f);
  EXPECT_EQ(inverseLerp(4, 4, 4), 0.0f);
  EXPECT_EQ(lerpUnclamped(2, 6, 2), 10.0f);
}

TEST(Interpolation, RotationsTakeTheShortArc) {
  // 10 -> 250 about Y is 120 the short way (through 310), not 240 through 130.
  const Quat qa = euler(0, 10, 0);
  const Quat qb = euler(0, 250, 0);
  EXPECT_NEAR(eulerAngles(slerp(qa, qb, 0.5f)).y, 310.0f, 1e-2f);
  EXPECT_NEAR(eulerAngles(qlerp(qa, qb, 0.5f)).y, 310.0f, 1e-2f);
  EXPECT_NEAR(gap(qa, slerp(qa, qb, 0.25f)), 30.0f, 1e-2f);  // slerp is even in angle
  // Blending quaternions linearly shortens them, so a unit length here shows that qlerp normalises
  // its result.
  EXPECT_NEAR(glm::length(qlerp(qa, qb, 0.3f)), 1.0f, 1e-6f);
  // Nearly equal rotations make the sine that slerp classically divides by almost zero, so this
  // guards against NaN.
  const Quat near = euler(0, 10.0001f, 0);
  EXPECT_LT(gap(slerp(qa, near, 0.5f), qa), 1e-3f);
}

TEST(Interpolation, VectorSlerpBlendsDirectionAndLength) {
  const Vec3 mid = slerp(kForward * 2.0f, kRight * 4.0f, 0.5f);
  EXPECT_NEAR(magnitude(mid), 3.0f, 1e-5f);
  EXPECT_NEAR(angle(mid, kForward), 45.0f, 1e-3f);
  // Opposite vectors define no single arc, yet the midpoint must still be perpendicular to both.
  EXPECT_NEAR(angle(slerp(kForward, -kForward, 0.5f), kForward), 90.0f, 1e-3f);
  // A zero vector has no direction to turn from, so the result takes the target's direction at
  // half its length.
  expectNear(slerp(Vec3(), kRight * 2.0f, 0.5f), kRight, 1e-6f);
}

struct DampCase {
  float from, to, smoothTime, velocity, maxSpeed;
};

TEST(SmoothDamp, ReachesItsTargetWithoutOvershoot) {
  const DampCase cases[] = {
      {0, 10, 0.3f, 0, -1},   {10, 0, 0.3f, 0, -1},   {0, 10, 0.05f, 0, -1},  {0, 10, 2.0f, 0, -1},
      {0, 10, 0.3f, 500, -1},  // a launch toward the target would fly past it undamped
      {0, 10, 0.3f, -40, -1},  // starts moving away, turns back, still stops at the target
      {-5, 5, 0.5f, 0, 4},    {3, 3, 0.3f, 7, -1},  {3, 3, 0.3f, -7, -1},
  };
  const float dt = 0.02f;
  for (const DampCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " smooth " << c.smoothTime << " v "
                                    << c.velocity << " max " << c.maxSpeed);
    // Starting on the target with a speed may coast off it; only a start beside it has a side to keep.
    const float side = c.to > c.from ? 1.0f : (c.to < c.from ? -1.0f : 0.0f);
    float x = c.from;
    float v = c.velocity;
    // Twelve smoothing times plus 60 steps let the motion settle; 0.3 gives about 180 + 60. With a
    // speed cap the distance dominates: 10 units at 4 per second take 125 steps of 0.02, which the
    // extra 200 cover.
    const int steps = static_cast<int>(12 * c.smoothTime / dt) + (c.maxSpeed > 0 ? 200 : 0) + 60;
    for (int i = 0; i < steps; ++i) {
      const float prev = x;
      x = smoothDamp(x, c.to, v, c.smoothTime, dt, c.maxSpeed);
      // The product is negative while x is still on its starting side of the target and positive
      // once past it. With a side of 0 the check holds trivially.
      ASSERT_LE(side * (x - c.to), 0.0f) << "passed the target at step " << i;
      if (c.maxSpeed > 0) {
        // A cap of 4 allows 0.08 per step, and the factor leaves 5 percent for the way the cap
        // acts on the smoothing.
        ASSERT_LE(std::fabs(x - prev), c.maxSpeed * dt * 1.05f);
      }
    }
    EXPECT_NEAR(x, c.to, 1e-3f);
    EXPECT_NEAR(v, 0.0f, 1e-2f);
  }
  float v = 3;
  EXPECT_EQ(smoothDamp(1.0f, 5.0f, v, 0.3f, 0.0f), 1.0f);  // no time, no motion
  EXPECT_EQ(v, 3.0f);
}

TEST(SmoothDamp, AnglesGoTheShortWayAndVectorsStopAtTheTarget) {
  float a = 350;
  float va = 0;
  for (int i = 0; i < 200; ++i) {
    a = smoothDampAngle(a, 10, va, 0.2f, 0.02f);
    // The angle runs on past 360 without wrapping, ending near 370, which is why the final check
    // goes through deltaAngle.
    ASSERT_GE(a, 350.0f - 1e-3f);  // never turns the long way through 180
    ASSERT_LE(a, 370.0f);
  }
  EXPECT_NEAR(deltaAngle(a, 10), 0.0f, 1e-3f);

  const Vec3 target(4, -2, 7);
  Vec3 p(0, 0, 0);
  Vec3 vel(60, 0, 0);  // sideways kick
  for (int i = 0; i < 400; ++i) {
    const Vec3 next = smoothDamp(p, target, vel, 0.25f, 0.02f);
    // A positive dot product would mean that the step crossed the plane through the target at
    // right angles to the remaining way. The sideways kick makes the path curve, so a check per
    // axis would not do.
    ASSERT_LE(glm::dot(target - p, next - target), 1e-5f) << "stepped past the target at " << i;
    p = next;
  }
  expectNear(p, target, 1e-3f);
}

TEST(Curve, HoldsEndValuesAndPassesItsKeys) {
  const Curve ease = Curve::easeInOut(1, 10, 3, 20);
  const float outside[] = {-100, 0, 1, 3, 3.5f, 1e6f};
  // The end keys hold their values on both sides, and the keys' own times 1 and 3 must give 10 and
  // 20 exactly.
  for (float t : outside) EXPECT_EQ(ease.evaluate(t), t <= 1 ? 10.0f : 20.0f) << t;
  EXPECT_NEAR(ease.evaluate(2), 15.0f, 1e-5f);
  EXPECT_NEAR(ease.evaluate(1.01f), 10.0f, 0.01f);  // flat tangents: slow start
  EXPECT_LT(ease.evaluate(1.5f), 12.5f);

  const Curve line = Curve::linear(0, 0, 2, 8);
  for (float t = 0; t <= 2; t += 0.125f) EXPECT_NEAR(line.evaluate(t), 4 * t, 1e-5f);

  // Unsorted keys; a steep out-tangent bulges above the straight line between the keys.
  Curve c({{2, 5, 0, 0}, {0, 1, 0, 10}, {1, 3, 0, 0}});
  EXPECT_EQ(c.keys().front().time, 0.0f);
  EXPECT_EQ(c.evaluate(0), 1.0f);
  EXPECT_EQ(c.evaluate(1), 3.0f);
  EXPECT_EQ(c.evaluate(2), 5.0f);
  // The straight line would give 1 + 2 * 0.25 = 1.5 here, so a value above 2 shows the out-tangent
  // of 10 at work.
  EXPECT_GT(c.evaluate(0.25f), 2.0f);
  c.addKey({3, -1, 0, 0});
  EXPECT_EQ(c.evaluate(7), -1.0f);
  // The new key is -1 at time 3. With flat tangents on both sides, halfway from 5 to -1 is 2.
  EXPECT_NEAR(c.evaluate(2.5f), 2.0f, 1e-5f);

  // An infinite out-tangent turns the segment into a step: the value 1 holds until the next key
  // instead of blending towards 2.
  Curve stepped({{0, 1, 0, INFINITY}, {1, 2, 0, 0}});
  EXPECT_EQ(stepped.evaluate(0.9f), 1.0f);
  // A curve without keys evaluates to 0, and a single key gives its value at any time whatever its
  // tangents.
  EXPECT_EQ(Curve().evaluate(1), 0.0f);
  EXPECT_EQ(Curve({{4, 9, 1, 1}}).evaluate(-3), 9.0f);
}

}  // namespace
}  // namespace eng::math
