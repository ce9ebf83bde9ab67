// Rigid bodies: contacts, drag, the force kinds, moves, compounds and bodies added at run time.
#include "tests/engine/physics/support.hpp"

namespace eng::test {
namespace {

using Bodies = PhysicsTest;

RigidBody* floating(Object& o, float mass = 2) {
  auto* rb = o.addComponent<RigidBody>();
  rb->setMass(mass);
  rb->setUseGravity(false);
  rb->setAngularDrag(0);
  return rb;
}

TEST_F(Bodies, ABoxDroppedOnAnotherReportsOneContactNamingBothColliders) {
  BoxCollider* ground = box("ground", {0, -0.5f, 0}, {10, 1, 10});
  Listener* groundEvents = listen(ground->object());
  Object* crate = make("crate", {0, 2, 0});
  auto* crateBox = crate->addComponent<BoxCollider>();
  crate->addComponent<RigidBody>();
  Listener* crateEvents = listen(*crate);
  step(150);  // falls, lands and comes to rest

  ASSERT_EQ(crateEvents->contacts.size(), 1u);
  const Contact& c = crateEvents->contacts[0];
  EXPECT_EQ(c.collider, ground);
  EXPECT_EQ(c.body, nullptr);
  EXPECT_EQ(c.node, &ground->object());
  EXPECT_LT(c.relativeVelocity.y, -1.0f);  // it was falling onto the ground
  ASSERT_FALSE(c.points.empty());
  for (const ContactPoint& p : c.points) {
    EXPECT_EQ(p.thisCollider, crateBox);
    EXPECT_EQ(p.otherCollider, ground);
    EXPECT_GT(p.normal.y, 0.99f);  // pushes the crate up
  }
  ASSERT_EQ(groundEvents->contacts.size(), 1u);
  EXPECT_EQ(groundEvents->contacts[0].collider, crateBox);
  EXPECT_EQ(groundEvents->contacts[0].points[0].thisCollider, ground);
  EXPECT_LT(groundEvents->contacts[0].points[0].normal.y, -0.99f);
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.02f);
}

TEST_F(Bodies, ForceKindsChangeVelocityAsDefinedOverOneStep) {
  struct Case {
    ForceMode mode;
    float dv;  // for a push of 10 on a mass of 2 over one 0.02 s step
  } cases[] = {{ForceMode::Force, 10.0f / 2 * kStep},
               {ForceMode::Acceleration, 10.0f * kStep},
               {ForceMode::Impulse, 10.0f / 2},
               {ForceMode::VelocityChange, 10.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    Object* o = make("o", Vec3(0));
    RigidBody* rb = floating(*o);
    o->addComponent<SphereCollider>();
    step();
    rb->addForce({10, 0, 0}, c.mode);
    rb->addTorque({0, 10, 0}, c.mode);
    step();
    EXPECT_NEAR(rb->velocity().x, c.dv, 1e-5f);
    EXPECT_GT(rb->angularVelocity().y, 0);
    step();  // continuous kinds last one step only
    EXPECT_NEAR(rb->velocity().x, c.dv, 1e-5f);
    rt.destroy(o);
    step();
  }
}

TEST_F(Bodies, DragDividesVelocityAfterForcesAndGravity) {
  Object* o = make("o", {0, 10, 0});
  auto* rb = o->addComponent<RigidBody>();
  o->addComponent<SphereCollider>();
  rb->setDrag(2);
  rb->setAngularDrag(1);
  step();
  rb->setVelocity({10, 0, 0});
  rb->setAngularVelocity({0, 4, 0});
  const float vy = rb->velocity().y;
  step();
  const float k = 1.0f / (1.0f + 2 * kStep);
  EXPECT_NEAR(rb->velocity().x, 10 * k, 1e-5f);
  EXPECT_NEAR(rb->velocity().y, (vy - 9.81f * kStep) * k, 1e-5f);
  EXPECT_NEAR(rb->angularVelocity().y, 4 / (1 + kStep), 1e-5f);
  EXPECT_NEAR(world.gravity().y, -9.81f, 1e-6f);
}

TEST_F(Bodies, KinematicBodiesFollowMovesOnTheStep) {
  Object* tank = make("tank", Vec3(0));
  RigidBody* rb = kinematic(*tank);
  tank->addComponent<BoxCollider>();
  step();
  rb->movePosition({1, 0, 0});
  rb->moveRotation(math::euler(0, 90, 0));
  EXPECT_EQ(tank->transform().position(), Vec3(0));  // not before the step
  step();
  EXPECT_NEAR(tank->transform().position().x, 1, 1e-5f);
  EXPECT_NEAR(math::angle(tank->transform().rotation(), math::euler(0, 90, 0)), 0, 0.01f);
  EXPECT_NEAR(rb->velocity().x, 1 / kStep, 1e-2f);
  // A kinematic body ignores forces and gravity.
  rb->addForce({0, 100, 0}, ForceMode::VelocityChange);
  step(5);
  EXPECT_NEAR(tank->transform().position().y, 0, 1e-6f);

  // So does one that holds triggers only (a living soldier's bone), and its triggers go with it.
  Object* bone = make("bone", {0, 5, 0});
  RigidBody* boneBody = kinematic(*bone);
  bone->addComponent<SphereCollider>()->setTrigger(true);
  step();
  boneBody->movePosition({2, 5, 0});
  step();
  EXPECT_EQ(bone->transform().position(), Vec3(2, 5, 0));
  EXPECT_NEAR(boneBody->velocity().x, 2 / kStep, 1e-3f);
  auto hit = world.raycast({2, 10, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, boneBody);
}

TEST_F(Bodies, KinematicBodyPushesADynamicOne) {
  Object* pusher = make("pusher", Vec3(0));
  RigidBody* rb = kinematic(*pusher);
  pusher->addComponent<BoxCollider>();
  Object* ball = make("ball", {1.2f, 0, 0});
  floating(*ball, 1);
  ball->addComponent<SphereCollider>();
  step();
  for (int i = 1; i <= 20; ++i) {
    rb->movePosition({0.05f * i, 0, 0});
    step();
  }
  EXPECT_GT(ball->transform().position().x, 1.6f);
}

TEST_F(Bodies, ChildCollidersFormOneCompoundWithItsCentreOfMass) {
  Object* car = make("car", {0, 3, 0});
  auto* rb = car->addComponent<RigidBody>();
  auto* hull = make("hull", {0, 3.5f, 0}, car)->addComponent<BoxCollider>();
  hull->setSize({2, 1, 4});
  make("wheel", {1, 3, 1.5f}, car)->addComponent<SphereCollider>()->setRadius(0.4f);
  EXPECT_EQ(hull->attachedBody(), rb);
  EXPECT_EQ(&hull->node(), car);
  const float boxVolume = 8, ballVolume = 4.0f / 3 * math::kPi * 0.4f * 0.4f * 0.4f;
  const Vec3 expected = (Vec3(0, 0.5f, 0) * boxVolume + Vec3(1, 0, 1.5f) * ballVolume) / (boxVolume + ballVolume);
  const Vec3 com = rb->centerOfMass();
  EXPECT_NEAR(com.x, expected.x, 1e-5f);
  EXPECT_NEAR(com.y, expected.y, 1e-5f);
  EXPECT_NEAR(com.z, expected.z, 1e-5f);
  rb->setCenterOfMass({0, -0.5f, 0});
  EXPECT_EQ(rb->centerOfMass(), Vec3(0, -0.5f, 0));

  box("ground", {0, -0.5f, 0}, {20, 1, 20});
  step(150);
  // The car came down as one piece: its parts kept their places on it, and none went through the ground.
  const Vec3 carPos = car->transform().position();
  EXPECT_LT(carPos.y, 2.0f);
  EXPECT_NEAR(glm::length(hull->transform().position() - carPos), 0.5f, 1e-4f);
  EXPECT_GT(car->transform().transformPoint({1, 0, 1.5f}).y, 0.35f);
  EXPECT_GT(hull->bounds().min().y, -0.05f);
}

TEST_F(Bodies, ABodyAddedAtRunTimeTakesOverItsColliders) {
  BoxCollider* prop = box("prop", {0, 5, 0});
  step();
  EXPECT_EQ(prop->attachedBody(), nullptr);
  auto* rb = prop->object().addComponent<RigidBody>();
  rb->setMass(10);
  rb->setDrag(0.4f);
  EXPECT_EQ(prop->attachedBody(), rb);
  step(10);
  EXPECT_LT(prop->transform().position().y, 5.0f);
  auto hit = world.raycast({0, 20, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, rb);
  // Without the body the collider is static again where it is.
  rt.destroy(rb);
  step();
  const float y = prop->transform().position().y;
  step(10);
  EXPECT_EQ(prop->transform().position().y, y);
  EXPECT_EQ(world.raycast({0, 20, 0}, {0, -1, 0})->body, nullptr);
}

TEST_F(Bodies, GravityCanBeSwitchedPerBodyAndChangedForTheWorld) {
  Object* o = make("o", Vec3(0));
  auto* rb = o->addComponent<RigidBody>();
  o->addComponent<SphereCollider>();
  rb->setAngularDrag(0);
  step();
  EXPECT_NEAR(rb->velocity().y, -9.81f * kStep, 1e-5f);
  rb->setUseGravity(false);
  rb->setVelocity(Vec3(0));
  step();
  EXPECT_EQ(rb->velocity(), Vec3(0));
  rb->setUseGravity(true);
  world.setGravity({0, -20, 0});
  step();
  EXPECT_NEAR(rb->velocity().y, -20 * kStep, 1e-5f);
}

// Attachments follow the hierarchy and the bodies that come and go: a collider put under a falling body
// falls with it, and one whose body is switched off or left behind stays where it is.
TEST_F(Bodies, CollidersJoinAndLeaveBodiesAsTheHierarchyAndBodiesChange) {
  Object* crate = make("crate", {0, 10, 0});
  auto* rb = crate->addComponent<RigidBody>();
  Object* part = make("part", {3, 10, 0});
  part->addComponent<SphereCollider>();
  step();
  EXPECT_NEAR(part->transform().position().y, 10.0f, 1e-6f);  // static on its own

  part->setParent(crate);
  step(10);
  EXPECT_LT(part->transform().position().y, 9.9f);  // carried by the falling crate
  EXPECT_NEAR(part->transform().position().x, 3.0f, 1e-4f);

  rb->setEnabled(false);
  step();
  const float heldAt = part->transform().position().y;
  step(10);
  EXPECT_EQ(part->transform().position().y, heldAt);  // no body any more

  rb->setEnabled(true);
  step(10);
  EXPECT_LT(part->transform().position().y, heldAt - 0.05f);  // carried again

  part->setParent(nullptr);
  step();
  const float leftAt = part->transform().position().y;
  step(10);
  EXPECT_EQ(part->transform().position().y, leftAt);
}

namespace eng::test {
namespace {

TEST_F(Bodies, SpinIsCappedOnlyWhenToldAndContentSetsTheCapInterpolationAndContinuousCollision) {
  for (bool capped : {false, true}) {
    SCOPED_TRACE(capped ? "capped" : "uncapped");
    Object* o = make(capped ? "capped" : "free", {capped ? 5.0f : -5.0f, 0, 0});
    RigidBody* rb = floating(*o);
    o->addComponent<BoxCollider>();
    if (capped) rb->setMaxAngularVelocity(3);
    step();
    rb->setAngularVelocity({0, 20, 0});
    step();
    EXPECT_NEAR(glm::length(rb->angularVelocity()), capped ? 3.0f : 20.0f, 1e-4f);
    rb->addTorque({0, 0, 50}, ForceMode::VelocityChange);  // a push past the cap in another direction
    step();
    if (capped) {
      EXPECT_NEAR(glm::length(rb->angularVelocity()), 3.0f, 1e-4f);
      EXPECT_GT(rb->angularVelocity().z, rb->angularVelocity().y);  // direction kept, length cut
    }
  }
  RigidBody defaults;
  EXPECT_EQ(defaults.maxAngularVelocity(), RigidBody::kUncappedSpin);
  EXPECT_FALSE(defaults.interpolate());
  EXPECT_FALSE(defaults.continuousCollision());
}

TEST_F(Bodies, AFastSmallBodyPassesAThinWallUnlessItsCollisionIsContinuous) {
  for (bool continuous : {false, true}) {
    SCOPED_TRACE(continuous ? "continuous" : "discrete");
    const float x = continuous ? 20.0f : -20.0f;
    box("wall", {x, 0, 5}, {4, 4, 0.1f});
    Object* bullet = make("bullet", {x, 0, 0});
    RigidBody* rb = floating(*bullet, 0.1f);
    bullet->addComponent<SphereCollider>()->setRadius(0.1f);
    rb->setContinuousCollision(continuous);
    step();
    rb->setVelocity({0, 0, 400});  // 8 m a step, from 5 m before the wall
    step(2);
    if (continuous)
      EXPECT_LT(bullet->transform().position().z, 5.0f);
    else
      EXPECT_GT(bullet->transform().position().z, 10.0f);
  }
}

}  // namespace
}  // namespace eng::test

TEST_F(Bodies, ASleepDelayShortensTheRestBeforeABodySleepsAndAHitWakesIt) {
  box("ground", {0, -0.5f, 0}, {20, 1, 10});
  auto dropAt = [&](float x) {
    Object* crate = make("crate", {x, 1.5f, 0});
    crate->addComponent<BoxCollider>();
    return crate->addComponent<RigidBody>();
  };
  RigidBody* plain = dropAt(-4);
  RigidBody* quick = dropAt(4);
  quick->setSleepDelay(0.4f);
  EXPECT_FLOAT_EQ(quick->sleepDelay(), 0.4f);
  auto stepsUntilAsleep = [&](RigidBody* body) {
    int steps = 0;
    while (!body->isSleeping() && steps < 400) {
      step();
      ++steps;
    }
    return steps;
  };
  const int quickSteps = stepsUntilAsleep(quick);
  EXPECT_FALSE(plain->isSleeping());
  const int plainSteps = quickSteps + stepsUntilAsleep(plain);
  ASSERT_LT(plainSteps, 400);
  // Both land after the same fall; the plain one then rests Bullet's 2 s, the quick one 0.4 s.
  EXPECT_NEAR(static_cast<float>(plainSteps - quickSteps) * kStep, 1.6f, 0.1f);
  EXPECT_NEAR(quick->object().transform().position().y, 0.5f, 0.02f);

  quick->addForce({0, 500, 0}, ForceMode::Impulse);  // knocked up again: awake until it rests once more
  step();
  EXPECT_FALSE(quick->isSleeping());
  EXPECT_GT(quick->object().transform().position().y, 0.6f);

  // Out of range delays are held to a physics step and to the default.
  quick->setSleepDelay(0);
  EXPECT_FLOAT_EQ(quick->sleepDelay(), 0.02f);
  quick->setSleepDelay(5);
  EXPECT_FLOAT_EQ(quick->sleepDelay(), RigidBody::kDefaultSleepDelay);
}

}  // namespace
}  // namespace eng::test
