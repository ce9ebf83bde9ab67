#pragma once
// Shared fixture: a runtime with a physics world, stepped one physics step (0.02 s) per frame, and
// components that record what reaches them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/runtime/runtime.hpp"

namespace eng::test {

inline constexpr float kStep = 0.02f;

using Log = std::vector<std::string>;

// Writes "<own object> enter|exit <other object>", "<own> contact <other>", "<own> start|disable".
struct Listener : Component, PhysicsListener {
  Log* log = nullptr;
  std::vector<Contact> contacts;
  void note(const std::string& s) {
    if (log) log->push_back(object().name() + " " + s);
  }
  void onStart() override { note("start"); }
  void onDisable() override { note("disable"); }
  void onTriggerEnter(Collider& other) override { note("enter " + other.object().name()); }
  void onTriggerExit(Collider& other) override { note("exit " + other.object().name()); }
  void onContact(Contact& c) override {
    contacts.push_back(c);
    note("contact " + (c.collider ? c.collider->object().name() : std::string("?")));
  }
};

// Runs a function in its frame step.
struct FrameHook : Component {
  std::function<void()> fn;
  void onFrame() override {
    if (fn) fn();
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  Log log;  // outlives the runtime, whose end still calls onDisable
  Runtime rt;
  PhysicsWorld& world = PhysicsWorld::of(rt);

  Object* make(const std::string& name, const Vec3& position, Object* parent = nullptr) {
    Object* o = rt.createObject(name, parent);
    o->transform().setPosition(position);
    return o;
  }
  BoxCollider* box(const std::string& name, const Vec3& position, const Vec3& size = Vec3(1), bool trigger = false) {
    auto* c = make(name, position)->addComponent<BoxCollider>();
    c->setSize(size);
    c->setTrigger(trigger);
    return c;
  }
  SphereCollider* sphere(const std::string& name, const Vec3& position, float radius, bool trigger = false) {
    auto* c = make(name, position)->addComponent<SphereCollider>();
    c->setRadius(radius);
    c->setTrigger(trigger);
    return c;
  }
  RigidBody* kinematic(Object& o) {
    auto* rb = o.addComponent<RigidBody>();
    rb->setKinematic(true);
    return rb;
  }
  Listener* listen(Object& o) {
    auto* l = o.addComponent<Listener>();
    l->log = &log;
    return l;
  }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) rt.step(kStep);
  }
};

}  // namespace eng::test
