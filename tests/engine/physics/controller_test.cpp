// Character controllers: sliding, ground, slopes, steps and triggers.
#include <cmath>

#include "tests/engine/physics/support.hpp"

namespace eng::test {
namespace {

class Controller : public PhysicsTest {
 protected:
  CharacterController* cc = nullptr;
  void SetUp() override {
    box("floor", {0, -0.5f, 0}, {40, 1, 40});
    Object* o = make("walker", {0, 1.2f, 0});
    cc = o->addComponent<CharacterController>();  // radius 0.5, height 2, step 0.3, slope 45, skin 0.08
  }
  Vec3 pos() const { return cc->transform().position(); }
  // A walk: `frames` moves of `dx` sideways each, with a little gravity.
  CollisionFlags walk(const Vec3& dx, int frames) {
    CollisionFlags f = 0;
    for (int i = 0; i < frames; ++i) f = cc->move(dx + Vec3(0, -0.1f, 0));
    return f;
  }
  // A ramp rising along +X from x = foot, `degrees` steep.
  void ramp(float foot, float degrees) {
    const float a = degrees * math::kDeg2Rad;
    const Vec3 n(-std::sin(a), std::cos(a), 0);
    const Vec3 top = Vec3(foot, 0, 0) + Vec3(std::cos(a), std::sin(a), 0) * 6.0f;
    BoxCollider* r = box("ramp", top - n * 0.5f, {12, 1, 10});
    r->transform().setRotation(math::angleAxis(degrees, {0, 0, 1}));
  }
};

TEST_F(Controller, StandsOnTheFloorAndIsGrounded) {
  EXPECT_FALSE(cc->isGrounded());
  walk(Vec3(0), 5);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_EQ(cc->collisionFlags(), kCollidedBelow);
  // Bottom of the capsule plus skin width on the floor.
  EXPECT_NEAR(pos().y, 1.0f + cc->skinWidth(), 0.01f);
  // Flying up leaves the ground.
  cc->move({0, 0.5f, 0});
  EXPECT_FALSE(cc->isGrounded());
}

TEST_F(Controller, SlidesAlongAWall) {
  box("wall", {2, 1, 0}, {1, 4, 40});  // face at x = 1.5
  walk(Vec3(0), 3);
  const CollisionFlags f = walk({0.1f, 0, 0.1f}, 40);
  EXPECT_TRUE(f & kCollidedSides);
  EXPECT_TRUE(f & kCollidedBelow);
  EXPECT_NEAR(pos().x, 1.5f - 0.5f - cc->skinWidth(), 0.01f);
  EXPECT_NEAR(pos().z, 4.0f, 0.05f);  // kept moving along it
}

TEST_F(Controller, WalksUpASlopeUnderItsLimit) {
  ramp(2, 30);
  walk(Vec3(0), 3);
  walk({0.1f, 0, 0}, 50);  // 5 m, 3 of them on the ramp
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_GT(pos().x, 4.8f);
  // On a 30 degree slope the capsule's centre sits radius / cos above the surface line, skin included.
  const float surface = (pos().x - 2) * std::tan(30 * math::kDeg2Rad);
  EXPECT_NEAR(pos().y, surface + (0.5f + cc->skinWidth()) / std::cos(30 * math::kDeg2Rad) + 0.5f, 0.05f);
}

TEST_F(Controller, StopsAtASlopeSteeperThanItsLimit) {
  ramp(2, 60);
  walk(Vec3(0), 3);
  walk({0.1f, 0, 0}, 50);
  EXPECT_LT(pos().x, 2.2f);
  EXPECT_LT(pos().y, 1.3f);
}

TEST_F(Controller, ClimbsAStepUnderItsOffsetButNotAHigherOne) {
  box("low", {3, 0.1f, 0}, {2, 0.2f, 10});    // 0.2 high
  box("high", {3, 0.25f, 6}, {2, 0.5f, 10});  // 0.5 high, on the other lane
  walk(Vec3(0), 3);
  walk({0.1f, 0, 0}, 30);
  EXPECT_GT(pos().x, 2.9f);
  EXPECT_NEAR(pos().y, 1.2f + cc->skinWidth(), 0.02f);
  EXPECT_TRUE(cc->isGrounded());

  cc->transform().setPosition({0, 1.2f, 6});
  walk(Vec3(0), 3);
  walk({0.1f, 0, 0}, 30);
  EXPECT_NEAR(pos().x, 2 - 0.5f - cc->skinWidth(), 0.02f);
  EXPECT_NEAR(pos().y, 1.0f + cc->skinWidth(), 0.02f);
}

TEST_F(Controller, IgnoresItsOwnPartsAndTriggersButIsSeenByThem) {
  Object* part = make("part", {0.8f, 1.2f, 0}, &cc->object());
  part->addComponent<BoxCollider>();
  Object* zone = make("zone", {3, 1, 0});
  zone->addComponent<BoxCollider>()->setSize({1, 2, 1});
  zone->getComponent<BoxCollider>()->setTrigger(true);
  listen(*zone);
  listen(cc->object());
  step();
  log.clear();
  walk(Vec3(0), 3);
  walk({0.1f, 0, 0}, 25);
  EXPECT_NEAR(pos().x, 2.5f, 1e-3f);
  EXPECT_TRUE(log.empty());
  step();
  EXPECT_EQ(log, (Log{"walker enter zone", "zone enter walker"}));
  // Queries hit it; it is not part of any body.
  auto hit = world.raycast({-5, 1.2f, 0}, {1, 0, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, cc);
  EXPECT_NEAR(hit->distance, 7.0f, 1e-3f);
  EXPECT_EQ(cc->attachedBody(), nullptr);
}

TEST_F(Controller, BodiesBumpIntoIt) {
  walk(Vec3(0), 3);
  Object* ball = make("ball", {3, 1.2f, 0});
  auto* rb = ball->addComponent<RigidBody>();
  rb->setUseGravity(false);
  ball->addComponent<SphereCollider>()->setRadius(0.3f);
  rb->setVelocity({-5, 0, 0});
  step(40);
  EXPECT_GT(ball->transform().position().x, 0.7f);
  EXPECT_GT(rb->velocity().x, -5.0f);
}

TEST_F(Controller, ReportsWhatItRunsIntoOnlyWhenAsked) {
  box("wall", {2, 1, 0}, {1, 4, 40});  // face at x = 1.5
  Log log;
  auto* l = cc->object().addComponent<Listener>();
  l->log = &log;
  walk(Vec3(0), 3);
  walk({0.1f, 0, 0}, 20);
  EXPECT_TRUE(l->contacts.empty());  // static things never touch a kinematic capsule by themselves

  cc->setReportContacts(true);
  walk({0.1f, 0, 0}, 5);  // pressed against the wall, standing on the floor
  walk({-0.1f, 0.05f, 0}, 3);  // away from both
  cc->move({0.6f, 0, 0});      // back into the wall alone
  EXPECT_EQ(log, (Log{"walker contact wall", "walker contact floor", "walker contact wall"}));
  ASSERT_EQ(l->contacts.size(), 3u);
  const Contact& c = l->contacts.front();
  EXPECT_EQ(c.node, &c.collider->object());  // no body
  ASSERT_EQ(c.points.size(), 1u);
  EXPECT_EQ(c.points[0].thisCollider, cc);
  EXPECT_NEAR(c.points[0].normal.x, -1.0f, 1e-3f);  // pushes the capsule away from the wall
  l->log = nullptr;  // the log goes before the scene
}

}  // namespace
}  // namespace eng::test
