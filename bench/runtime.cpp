// One frame of a busy scene: 20,000 working components, 2,000 scheduled calls firing and 1,000 routines
// resuming every frame, plus idle components that override nothing. Goal: under 1 ms a frame.
#include <benchmark/benchmark.h>

#include "engine/runtime/runtime.hpp"

namespace {

struct Worker : eng::Component {
  float value = 0;
  void onFrame() override { value += eng::Time::deltaTime() * 0.5f; }
};

struct Idle : eng::Component {};

struct Ticker : eng::Component {
  int ticks = 0;
  void tick() { ++ticks; }
  eng::Routine loop() {
    for (;;) {
      co_await eng::waitFrame();
      ++ticks;
    }
  }
};

void BM_RuntimeFrame(benchmark::State& state) {
  eng::Runtime rt;
  for (int i = 0; i < 20000; ++i) {
    eng::Object* o = rt.createObject("w");
    o->addComponent<Worker>();
    o->addComponent<Idle>();
  }
  for (int i = 0; i < 2000; ++i) {
    auto* t = rt.createObject("t")->addComponent<Ticker>();
    t->scheduleRepeating("tick", &Ticker::tick, 0.0f, 1.0f / 60.0f);
    if (i < 1000) t->startRoutine(t->loop());
  }
  rt.step(1.0f / 60.0f);  // starts everything
  for (auto _ : state) rt.step(1.0f / 60.0f);
}
BENCHMARK(BM_RuntimeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
