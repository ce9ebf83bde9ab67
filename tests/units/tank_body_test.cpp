// The tank body's helpers: the gyro against rolling, the keyboard-driven body and the hull number.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/input/input.hpp"
#include "tests/units/tank_fixture.hpp"
#include "units/tank_gyro.hpp"
#include "units/tank_physics_controller.hpp"
#include "units/tank_random_number.hpp"

namespace game {
namespace {

using namespace testing_tank;

// Floating boxes (no gravity, no drag) "With" and "Without" a gyro, and a keyboard tank "Keyboard", high
// above the ground; the scene has keyboard input.
class BodyWorld : public TankWorld {
 public:
  explicit BodyWorld(GlobalEnums::GameMode mode = GlobalEnums::GameMode::Strategy) : TankWorld(options(mode)) {
    auto& input = static_cast<eng::Input&>(runtime().addSystem(std::make_unique<eng::Input>(), eng::kInputOrder));
    input_ = &input.scripted();
  }
  eng::ScriptedInput& keys() { return *input_; }
  eng::RigidBody* body(const std::string& name) const { return component<eng::RigidBody>(name); }

 private:
  eng::ScriptedInput* input_ = nullptr;

  static TankOptions options(GlobalEnums::GameMode mode) {
    TankOptions o;
    o.mode = mode;
    o.extra = [](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      float x = -20;
      for (const char* name : {"With", "Without", "Keyboard"}) {
        eng::Object* box = batch.createObject(name);
        objects[name] = box;
        box->transform().setPosition({x, 30, 0});
        x += 20;
        box->addComponent<eng::BoxCollider>()->setSize({3, 1.5f, 6});
        auto* rb = box->addComponent<eng::RigidBody>();
        rb->setUseGravity(false);
        rb->setAngularDrag(0);
        rb->setMass(1000);
      }
      objects["With"]->addComponent<TankGyro>();
      objects["Keyboard"]->addComponent<TankPhysicsController>();
    };
    return o;
  }
};

TEST(TankGyro, ItsTorqueOpposesARollAndGrowsWithTheStepLength) {
  TankGyro gyro;
  const eng::Vec3 upright{0, 1, 0};
  const eng::Vec3 leaning = eng::math::euler(0, 0, 20) * upright;
  // Rolls away from upright: from standing, either way and about either axis, and a lean rolling further.
  const std::pair<eng::Vec3, eng::Vec3> rolls[] = {
      {upright, {0, 0, 1.5f}}, {upright, {0, 0, -0.8f}}, {upright, {2, 0, 0}}, {leaning, {0, 0, 1.5f}}};
  for (const auto& [up, spin] : rolls) {
    const eng::Vec3 t = gyro.correctiveTorque(up, spin, 0.02f);
    EXPECT_LT(glm::dot(t, spin), 0);
    const eng::Vec3 doubled = gyro.correctiveTorque(up, spin, 0.04f);
    EXPECT_NEAR(glm::length(doubled), 2 * glm::length(t), 1e-6f);
  }
  EXPECT_EQ(gyro.correctiveTorque(leaning, {0, 0, 0.009f}, 0.02f), eng::Vec3(0, 0, 0));  // hardly spinning

  for (auto mode : {GlobalEnums::GameMode::Strategy, GlobalEnums::GameMode::Building}) {
    SCOPED_TRACE(static_cast<int>(mode));
    BodyWorld w(mode);
    w.begin();
    for (const char* name : {"With", "Without"}) w.body(name)->setAngularVelocity({0, 0, 1.5f});
    w.stepSeconds(0.5f);
    const float with = w.body("With")->angularVelocity().z;
    const float without = w.body("Without")->angularVelocity().z;
    EXPECT_NEAR(without, 1.5f, 1e-4f);
    if (mode == GlobalEnums::GameMode::Building)
      EXPECT_EQ(with, without);
    else
      EXPECT_LT(with, without - 0.01f);
  }
}

TEST(TankPhysicsController, ItShapesItsBodyThenDrivesTurnsWithACapAndStopsSpinningWithTheAxes) {
  BodyWorld w;
  w.begin();
  eng::RigidBody* rb = w.body("Keyboard");
  EXPECT_EQ(rb->mass(), 100);
  EXPECT_EQ(rb->angularDrag(), 4);
  EXPECT_EQ(rb->maxAngularVelocity(), 15);
  EXPECT_EQ(rb->centerOfMass(), eng::Vec3(0, -0.8f, 0));
  EXPECT_TRUE(rb->interpolate());
  EXPECT_TRUE(rb->continuousCollision());

  // Forward: the push per step is moveForce x step length, held back by the friction, which also takes off
  // the sideways slide.
  rb->setVelocity({0.5f, 0, 0});
  w.keys().keyDown(eng::Key::W);
  w.stepSeconds(2);
  const eng::Vec3 v = rb->velocity();
  EXPECT_NEAR(v.z, 1500 * 0.02f / 100 / 10, 0.003f);
  EXPECT_NEAR(v.x, 0, 1e-3f);
  EXPECT_GT(w.object("Keyboard")->transform().position().z, 0.02f);
  w.keys().keyUp(eng::Key::W);

  // Turning right spins about world up, no faster than the cap.
  w.keys().keyDown(eng::Key::D);
  w.stepSeconds(1);
  EXPECT_GT(rb->angularVelocity().y, 0);
  EXPECT_NEAR(glm::length(rb->angularVelocity()), 15, 1e-3f);
  // Let go: once the axis has settled the spin stops dead.
  w.keys().keyUp(eng::Key::D);
  w.stepSeconds(1);
  EXPECT_EQ(rb->angularVelocity(), eng::Vec3(0, 0, 0));
}

TEST(TankRandomNumber, TheHullNumberStaysWithinItsBoundsReachingTheLowerNeverTheUpper) {
  TankOptions o;
  o.extra = [](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    eng::Object* hull = batch.createObject("Hull");
    objects["Hull"] = hull;
    auto* number = hull->addComponent<TankRandomNumber>();
    number->_TankNumberText = batch.createObject("Number", hull)->addComponent<eng::UiText>();
    auto* fixed = batch.createObject("Fixed")->addComponent<TankRandomNumber>();
    fixed->_GenerateNumberOnStart = false;
    objects["Fixed"] = &fixed->object();
  };
  TankWorld w(o);
  w.begin();
  TankRandomNumber* n = w.component<TankRandomNumber>("Hull");
  EXPECT_GE(n->_TankNumber, 100);
  EXPECT_LT(n->_TankNumber, 999);
  ASSERT_TRUE(n->_TankNumberText);
  EXPECT_EQ(n->_TankNumberText->text, std::to_string(n->_TankNumber));
  EXPECT_EQ(w.component<TankRandomNumber>("Fixed")->_TankNumber, 0);

  struct Case {
    int lo, hi, draws;
  };
  for (const Case& c : {Case{100, 999, 20000}, Case{5, 8, 300}}) {
    SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
    n->_MinumumNumber = c.lo;
    n->_MaximumNumber = c.hi;
    std::set<int> seen;
    for (int i = 0; i < c.draws; ++i) {
      n->onStart();
      seen.insert(n->_TankNumber);
    }
    EXPECT_EQ(*seen.begin(), c.lo);
    EXPECT_EQ(*seen.rbegin(), c.hi - 1);
  }
}

}  // namespace
}  // namespace game
