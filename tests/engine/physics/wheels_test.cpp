// Suspension wheels on a chassis body: rest on the springs, drive, brake, grip and free spin.
#include <cmath>

#include "engine/physics/suspension_wheel.hpp"
#include "tests/engine/physics/support.hpp"

namespace eng::test {
namespace {

constexpr float kMass = 1000;
constexpr float kRadius = 0.35f;
constexpr float kTravel = 0.3f;
constexpr float kGravity = 9.81f;
// Mounts 0.2 below the chassis centre; at rest each wheel sits half-way down its travel, so the chassis
// centre rests at 0.2 + 0.15 + the radius above the ground.
constexpr float kRestHeight = 0.2f + 0.5f * kTravel + kRadius;

class Wheels : public PhysicsTest {
 protected:
  RigidBody* body = nullptr;
  SuspensionWheel* wheel[4] = {};  // front left, front right, rear left, rear right

  void build(float height = kRestHeight + 0.1f, bool ground = true) {
    if (ground) box("ground", {0, -0.5f, 0}, {400, 1, 400});
    Object* car = make("car", {0, height, 0});
    car->addComponent<BoxCollider>()->setSize({1.8f, 0.6f, 4});
    body = car->addComponent<RigidBody>();
    body->setMass(kMass);
    const Vec3 at[4] = {{-0.8f, -0.2f, 1.3f}, {0.8f, -0.2f, 1.3f}, {-0.8f, -0.2f, -1.3f}, {0.8f, -0.2f, -1.3f}};
    for (int i = 0; i < 4; ++i) {
      Object* w = make("wheel" + std::to_string(i), Vec3(0), car);
      w->transform().setLocalPosition(at[i]);
      wheel[i] = w->addComponent<SuspensionWheel>();
      wheel[i]->radius = kRadius;
      wheel[i]->suspensionDistance = kTravel;
      wheel[i]->dampingRate = 1.2f;
    }
  }
  float forwardSpeed() const { return glm::dot(body->velocity(), body->transform().forward()); }
  void seconds(float s) { step(int(std::lround(s / kStep))); }
};

TEST_F(Wheels, AChassisOnFourWheelsSettlesWithEveryWheelAtItsSpringsRest) {
  build();
  seconds(4);
  EXPECT_NEAR(body->transform().position().y, kRestHeight, 0.005f);
  EXPECT_LT(math::magnitude(body->velocity()), 0.01f);
  for (SuspensionWheel* w : wheel) {
    ASSERT_TRUE(w->isGrounded());
    WheelHit hit;
    ASSERT_TRUE(w->getGroundHit(hit));
    EXPECT_NEAR(hit.force, kMass * kGravity / 4, 5);
    EXPECT_NEAR(hit.point.y, 0, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-5f);
    EXPECT_EQ(&hit.collider->object(), rt.findByName("ground"));
    Vec3 centre;
    Quat turn;
    w->getWorldPose(centre, turn);
    EXPECT_NEAR(centre.y, kRadius, 0.005f);
  }
}

TEST_F(Wheels, MotorTorqueDrivesARollingWheelAndBrakesStopIt) {
  build();
  seconds(2);
  wheel[2]->motorTorque = wheel[3]->motorTorque = 300;
  seconds(3);
  const float v = forwardSpeed();
  EXPECT_GT(v, 3);
  EXPECT_NEAR(body->transform().position().x, 0, 0.01f);  // straight on
  // A front wheel rolls freely: its rim turns with the ground.
  EXPECT_NEAR(wheel[0]->rpm(), v / kRadius * 60 / (2 * 3.14159265f), 0.02f * wheel[0]->rpm());
  WheelHit hit;
  ASSERT_TRUE(wheel[0]->getGroundHit(hit));
  EXPECT_NEAR(hit.forwardSlip, 0, 0.02f);
  EXPECT_NEAR(hit.forwardDir.z, 1, 1e-4f);

  for (SuspensionWheel* w : wheel) {
    w->motorTorque = 0;
    w->brakeTorque = 2000;
  }
  seconds(3);
  EXPECT_LT(math::magnitude(body->velocity()), 0.02f);
  for (SuspensionWheel* w : wheel) EXPECT_EQ(w->rpm(), 0);  // a brake stops the spin, never reverses it
}

TEST_F(Wheels, SteeredFrontWheelsTurnTheCarToTheRight) {
  build();
  seconds(2);
  wheel[2]->motorTorque = wheel[3]->motorTorque = 300;
  seconds(2);
  wheel[0]->steerAngle = wheel[1]->steerAngle = 20;
  seconds(1.5f);
  const float yaw = body->transform().eulerAngles().y;
  EXPECT_GT(yaw, 10);
  EXPECT_LT(yaw, 180);
  EXPECT_GT(body->transform().position().x, 0.5f);
  WheelHit hit;
  ASSERT_TRUE(wheel[0]->getGroundHit(hit));
  EXPECT_GT(glm::dot(hit.forwardDir, body->transform().right()), 0.2f);  // turned with its steer angle
}

TEST_F(Wheels, ForwardSlipStaysSmallWithinGripAndGrowsOnceTorqueExceedsIt) {
  // Grip of one wheel: its load (a quarter of the weight) times the extremum value 1, at the radius.
  const float gripTorque = kMass * kGravity / 4 * kRadius;
  struct Case {
    float torque;
    float minSlip, maxSlip;
  } cases[] = {{0.2f * gripTorque, 0.0f, 0.4f}, {4 * gripTorque, 1.0f, 1e9f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.torque);
    build();
    seconds(2);
    wheel[2]->motorTorque = wheel[3]->motorTorque = c.torque;
    seconds(0.2f);
    WheelHit hit;
    ASSERT_TRUE(wheel[2]->getGroundHit(hit));
    EXPECT_GT(hit.forwardSlip, c.minSlip);
    EXPECT_LT(hit.forwardSlip, c.maxSlip);
    rt.destroy(rt.findByName("car"));
    rt.destroy(rt.findByName("ground"));
    step();
  }
}

TEST_F(Wheels, ASidewaysSlideReadsAsSidewaysSlipAndIsGrippedToAHalt) {
  build();
  seconds(2);
  body->setVelocity({2, 0, 0});  // sliding to the right
  step();
  WheelHit hit;
  ASSERT_TRUE(wheel[0]->getGroundHit(hit));
  EXPECT_GT(hit.sidewaysSlip, 1);  // against the 1 m/s floor of the slip speed
  seconds(1);
  EXPECT_LT(std::fabs(body->velocity().x), 0.05f);
}

TEST_F(Wheels, AWheelOffTheGroundIsNotGroundedAndSpinsDownByItsDampingRate) {
  build(50, false);
  body->setUseGravity(false);
  SuspensionWheel& w = *wheel[0];
  w.motorTorque = 100;
  step(10);
  w.motorTorque = 0;
  EXPECT_FALSE(w.isGrounded());
  WheelHit hit;
  EXPECT_FALSE(w.getGroundHit(hit));
  const float before = w.angularVelocity();
  ASSERT_GT(before, 10);
  step();
  const float inertia = 0.5f * w.mass * kRadius * kRadius;
  EXPECT_NEAR(w.angularVelocity(), before / (1 + w.dampingRate * kStep / inertia), 1e-3f);
  Vec3 centre;
  Quat turn;
  w.getWorldPose(centre, turn);
  EXPECT_NEAR(centre.y, 50 - 0.2f - kTravel, 1e-3f);  // hanging fully extended
  w.brakeTorque = 1e5f;
  step();
  EXPECT_EQ(w.angularVelocity(), 0);
}

}  // namespace
}  // namespace eng::test
