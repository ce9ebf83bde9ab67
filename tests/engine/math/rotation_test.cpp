/*
 * Fixes the conventions of the rotation functions: component order, the sense of each axis, the
 * order of euler angles in degrees, and read-back within [0, 360). Most round trips go from angles
 * to a quaternion, back to angles and to a quaternion again. They are judged by gap(), the angle
 * between two rotations, because different triples can describe the same rotation. Degenerate
 * input, such as zero vectors and opposite directions, has a defined result too.
 */
#include "tests/engine/math/support.hpp"

namespace eng::math {
namespace {

using testing_support::expectNear;
using testing_support::gap;

TEST(Rotation, QuaternionsComeInFileOrder) {
  const Quat q = quatXYZW(0.1f, 0.2f, 0.3f, 0.9f);
  EXPECT_EQ(q.x, 0.1f);
  EXPECT_EQ(q.y, 0.2f);
  EXPECT_EQ(q.z, 0.3f);
  EXPECT_EQ(q.w, 0.9f);
  // glm leaves default-constructed values uninitialised unless configured otherwise, so the
  // identity and zero defaults are worth holding on to.
  const Quat id;
  EXPECT_EQ(id.w, 1.0f);
  EXPECT_EQ(Vec3().x, 0.0f);
}

TEST(Rotation, AxisSenses) {
  expectNear(rotate(euler(0, 90, 0), kForward), kRight, 1e-6f);   // yaw right
  expectNear(rotate(euler(90, 0, 0), kForward), -kUp, 1e-6f);     // nose down
  expectNear(rotate(euler(0, 0, 90), kRight), kUp, 1e-6f);        // roll
  // The axis has length 2: angleAxis must not need a unit axis.
  expectNear(rotate(angleAxis(90, {0, 2, 0}), kForward), kRight, 1e-6f);
  expectNear(rotate(angleAxis(-90, kRight), kForward), kUp, 1e-6f);
}

TEST(Rotation, EulerOrderIsZThenXThenY) {
  const Quat q = euler(30, 40, 50);
  // A quaternion product applies its rightmost factor first, so this turns about z, then x, then
  // y.
  const Quat byHand = angleAxis(40, kUp) * angleAxis(30, kRight) * angleAxis(50, kForward);
  EXPECT_LT(gap(q, byHand), 1e-3f);
  // With x and y swapped the result is over a degree away, which shows that these angles can tell
  // the orders apart.
  EXPECT_GT(gap(q, angleAxis(30, kRight) * angleAxis(40, kUp) * angleAxis(50, kForward)), 1.0f);
}

struct EulerCase {
  Vec3 in;
  Vec3 reads;  // expected read-back
};

TEST(Rotation, EulerRoundTripsIntoZeroTo360) {
  // Whole turns drop out: 725 reads 5 and -400 reads 320. With x at 90, the triple (90, 30, 45)
  // reads y = 30 - 45 = -15, that is 345, and z = 0.
  const EulerCase cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{10, 20, 30}, {10, 20, 30}},
      {{-10, -20, -30}, {350, 340, 330}},
      {{370, 400, 725}, {10, 40, 5}},
      {{-370, -400, -725}, {350, 320, 355}},
      {{0, 360, 0}, {0, 0, 0}},
      {{120, 0, 0}, {60, 180, 180}},  // past vertical reads as the mirrored triple
      {{89, 10, 20}, {89, 10, 20}},
      {{90, 30, 0}, {90, 30, 0}},
      {{-90, 30, 0}, {270, 30, 0}},
      {{90, 30, 45}, {90, 345, 0}},   // gimbal lock: z folds into y (y - z looking down)
      {{-90, 30, 45}, {270, 75, 0}},  // and y + z looking up
      {{450, 0, 10}, {90, 350, 0}},
      {{-450, -20, 0}, {270, 340, 0}},
  };
  for (const EulerCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "euler(" << c.in.x << ", " << c.in.y << ", " << c.in.z << ")");
    const Quat q = euler(c.in);
    const Vec3 e = eulerAngles(q);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.0f);
      EXPECT_LT(e[i], 360.0f);
    }
    // This proves the rotation is the same; the loop below also demands the one expected triple
    // among those that describe it.
    EXPECT_LT(gap(euler(e), q), 0.01f);
    for (int i = 0; i < 3; ++i) {
      float d = std::fabs(e[i] - c.reads[i]);
      d = std::fmin(d, 360.0f - d);  // 359.9999 and 0 are both fine
      EXPECT_LT(d, 0.01f) << "axis " << i << " read " << e[i];
    }
  }
}

TEST(Rotation, EulerRoundTripsOverAGrid) {
  // 22.5 is exact in binary, so the loop hits -90 and 90 exactly and covers gimbal lock as well.
  for (float x = -180; x <= 180; x += 22.5f)
    for (float y = -360; y <= 360; y += 45)
      for (float z = -180; z <= 180; z += 30) {
        const Quat q = euler(x, y, z);
        const Vec3 e = eulerAngles(q);
        ASSERT_LT(gap(euler(e), q), 0.01f) << x << " " << y << " " << z;
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(e[i] >= 0 && e[i] < 360) << e[i];
      }
}

TEST(Rotation, EulerRoundTripsNextToGimbalLock) {
  // Just short of vertical the read-back may already fold z into y; the rotation must still match closely.
  for (float x : {89.9f, 89.97f, 89.99f, 89.999f, -89.99f, 90.01f, 269.99f})
    for (float y = -180; y <= 180; y += 15)
      for (float z = -180; z <= 180; z += 20) {
        const Quat q = euler(x, y, z);
        const Vec3 e = eulerAngles(q);
        // Looser than the grid's 0.01: folding z into y is exact only at vertical, so a pitch just
        // off it may cost a few hundredths of a degree.
        ASSERT_LT(gap(euler(e), q), 0.05f) << x << " " << y << " " << z;
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(e[i] >= 0 && e[i] < 360) << e[i];
      }
}

TEST(Rotation, EulerReadBackNormalisesItsInput) {
  // Scaling a quaternion by 3 leaves its rotation unchanged, so the angles must come back as they
  // went in.
  const Vec3 e = eulerAngles(euler(10, 20, 30) * 3.0f);
  expectNear(e, {10, 20, 30}, 1e-3f);
  expectNear(eulerAngles(Quat(0, 0, 0, 0)), {0, 0, 0}, 0);
}

TEST(Rotation, LookRotation) {
  const Quat alongX = lookRotation(kRight);
  EXPECT_NEAR(eulerAngles(alongX).y, 90.0f, 1e-3f);
  expectNear(rotate(alongX, kForward), kRight, 1e-6f);
  expectNear(rotate(alongX, kUp), kUp, 1e-6f);

  const Vec3 dir = glm::normalize(Vec3(-3, 2, -1));
  const Quat q = lookRotation(dir * 7.0f, kUp);
  expectNear(rotate(q, kForward), dir, 1e-5f);
  EXPECT_NEAR(glm::dot(rotate(q, kRight), kUp), 0.0f, 1e-5f);  // no roll
  // A level right axis would also fit an upside-down pose; this rules that out.
  EXPECT_GT(rotate(q, kUp).y, 0.0f);

  // Pitch read-back stays in [0, 360): looking slightly up reads about 350.
  EXPECT_NEAR(eulerAngles(lookRotation({0, std::tan(10 * kDeg2Rad), 1})).x, 350.0f, 1e-3f);

  const Quat id = lookRotation(Vec3(0, 0, 0));
  EXPECT_EQ(id.w, 1.0f);
  // Forward along up still looks along it.
  expectNear(rotate(lookRotation(kUp, kUp), kForward), kUp, 1e-6f);
  // Forward parallel to up leaves the roll undetermined, so just the forward axis is checked.
  expectNear(rotate(lookRotation(-kUp), kForward), -kUp, 1e-6f);
}

TEST(Rotation, FromTo) {
  // Opposite directions have a zero cross product and no unique turning axis, so the pairs are
  // judged by where the vector lands. The last pair differs in length alone.
  const Vec3 pairs[][2] = {
      {kForward, kRight}, {{1, 2, 3}, {-3, 0.5f, 2}}, {kUp, -kUp}, {kForward, -kForward}, {kRight, kRight * 4.0f}};
  for (const auto& p : pairs) {
    const Quat q = fromToRotation(p[0], p[1]);
    expectNear(rotate(q, glm::normalize(p[0])), glm::normalize(p[1]), 1e-5f);
  }
  EXPECT_EQ(fromToRotation(Vec3(), kUp).w, 1.0f);
}

}  // namespace
}  // namespace eng::math
