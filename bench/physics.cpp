// Physics on a battle's worth of bodies.
//  SoldierFrame: 200 soldiers, each a character controller with 15 kinematic trigger bones (hit zones that
//      overlap each other and the controller: about 11,000 live trigger pairs), plus 200 rays of up to 100 m
//      and one physics step a frame; /moving:1 walks every soldier each frame, /moving:0 leaves them standing.
//  RubbleStep: one physics step of 500 loose boxes settling on the ground.
//  ControllerMoves: 200 controllers walking into walls and up steps, one move each.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/physics/character_controller.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/runtime/runtime.hpp"

namespace {

constexpr float kStep = 0.02f;

eng::BoxCollider* box(eng::Runtime& rt, const eng::Vec3& at, const eng::Vec3& size) {
  eng::Object* o = rt.createObject("Box");
  o->transform().setPosition(at);
  auto* b = o->addComponent<eng::BoxCollider>();
  b->setSize(size);
  return b;
}

struct Army {
  eng::Runtime rt;
  eng::PhysicsWorld& world = eng::PhysicsWorld::of(rt);
  std::vector<eng::Object*> soldiers;
  Army() {
    box(rt, {0, -0.5f, 0}, {500, 1, 500});
    for (int s = 0; s < 200; ++s) {
      eng::Object* o = rt.createObject("Soldier");
      o->transform().setPosition({float(s % 20) * 3, 1.08f, float(s / 20) * 3});
      o->addComponent<eng::CharacterController>();
      for (int b = 0; b < 15; ++b) {
        eng::Object* bone = rt.createObject("Bone", o);
        bone->transform().setLocalPosition({0.1f * float(b % 3) - 0.1f, -0.9f + float(b) * 0.13f, 0});
        bone->addComponent<eng::RigidBody>()->setKinematic(true);
        auto* c = bone->addComponent<eng::CapsuleCollider>();
        c->setRadius(0.12f);
        c->setHeight(0.4f);
        c->setTrigger(true);
      }
      soldiers.push_back(o);
    }
    rt.step(kStep);
  }
};

void BM_SoldierFrame(benchmark::State& state) {
  Army army;
  const bool moving = state.range(0) != 0;
  float dir = 1;
  int frame = 0;
  for (auto _ : state) {
    if (moving) {
      if (++frame % 100 == 0) dir = -dir;
      for (eng::Object* o : army.soldiers) o->transform().translate({0.02f * dir, 0, 0}, eng::Space::World);
    }
    for (int r = 0; r < 200; ++r)
      benchmark::DoNotOptimize(army.world.raycast({float(r % 20) * 3, 1.5f, -5}, {0, 0, 1}, 100));
    army.rt.step(kStep);
  }
  state.counters["pairs"] = static_cast<double>(army.world.triggerPairCount());
}
BENCHMARK(BM_SoldierFrame)->ArgName("moving")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RubbleStep(benchmark::State& state) {
  eng::Runtime rt;
  eng::PhysicsWorld& world = eng::PhysicsWorld::of(rt);
  box(rt, {0, -0.5f, 0}, {200, 1, 200});
  for (int i = 0; i < 500; ++i) {
    eng::BoxCollider* b = box(rt, {float(i % 25) * 1.5f, 0.6f + float(i / 250) * 1.2f, float((i / 25) % 10) * 1.5f},
                              {1, 1, 1});
    b->object().addComponent<eng::RigidBody>()->setMass(10);
  }
  rt.step(kStep);
  for (auto _ : state) rt.step(kStep);
  state.counters["bodies"] = static_cast<double>(world.bodyCount());
}
BENCHMARK(BM_RubbleStep)->Unit(benchmark::kMillisecond);

void BM_ControllerMoves(benchmark::State& state) {
  eng::Runtime rt;
  eng::PhysicsWorld::of(rt);
  box(rt, {0, -0.5f, 0}, {500, 1, 500});
  std::vector<eng::CharacterController*> walkers;
  for (int i = 0; i < 200; ++i) {
    const float x = float(i % 20) * 4, z = float(i / 20) * 4;
    box(rt, {x + 1.5f, 1, z}, {0.5f, 2, 3});      // a wall ahead
    box(rt, {x + 0.5f, 0.1f, z + 1}, {1, 0.2f, 1});  // a kerb on the way
    eng::Object* o = rt.createObject("Walker");
    o->transform().setPosition({x, 1.1f, z});
    walkers.push_back(o->addComponent<eng::CharacterController>());
  }
  rt.step(kStep);
  for (auto _ : state)
    for (eng::CharacterController* c : walkers) c->move({0.05f, -0.1f, 0.05f});
}
BENCHMARK(BM_ControllerMoves)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
