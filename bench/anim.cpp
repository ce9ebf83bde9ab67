// One frame of 1,000 infantry animators: the soldier controller shape (idle, walk, shoot, reload, grenade,
// victory, prone; any-state transitions on the bools; exit-time returns; a rifle-pose behaviour on every
// state that checks its state every 0.2 s; reload and grenade events). Goal: under 1 ms a frame.
#include <benchmark/benchmark.h>

#include "engine/anim/animator.hpp"
#include "engine/anim/register.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/runtime.hpp"

namespace {

const char* kGraph = R"({
  "parameters": {"Speed": "float", "Walking": "bool", "Shooting": "bool", "Reload": "bool", "Victory": "bool",
                 "Granade": "bool", "LevelOfDanger": {"type": "int", "default": 1}},
  "layers": [{"name": "Base", "default": "Idle",
    "states": [
      {"name": "Idle", "length": 2.0, "loop": true, "behaviours": [{"type": "BenchWeaponState", "fields": {"speed": 0}}]},
      {"name": "Walk", "length": 0.9, "loop": true, "behaviours": [{"type": "BenchWeaponState", "fields": {"speed": 5.5}}]},
      {"name": "Prone", "length": 1.2, "loop": true, "behaviours": [{"type": "BenchWeaponState", "fields": {"speed": 1.5}}]},
      {"name": "Shoot", "length": 0.6, "loop": true, "events": [{"t": 0.1, "fn": "Shot"}],
       "behaviours": [{"type": "BenchWeaponState", "fields": {"speed": 0}}]},
      {"name": "Reload", "length": 2.2, "events": [{"t": 0.3, "fn": "RifleToLeftHand"}, {"t": 2.0, "fn": "FinishReloading"}],
       "behaviours": [{"type": "BenchWeaponState", "fields": {"speed": 0}}]},
      {"name": "Grenade", "length": 1.6, "events": [{"t": 0.5, "fn": "ActiveGrenadeInHand"}, {"t": 1.1, "fn": "ThrowGrenade"}],
       "behaviours": [{"type": "BenchWeaponState", "fields": {"speed": 0}}]},
      {"name": "Victory", "length": 1.5, "loop": true}],
    "transitions": [
      {"from": "*", "to": "Victory", "if": [["Victory", "==", true]], "duration": 0.2},
      {"from": "*", "to": "Reload", "if": [["Reload", "==", true]], "duration": 0.1},
      {"from": "*", "to": "Grenade", "if": [["Granade", "==", true]], "duration": 0.1},
      {"from": "*", "to": "Shoot", "if": [["Shooting", "==", true]], "duration": 0.1},
      {"from": "Idle", "to": "Prone", "if": [["LevelOfDanger", "==", 4]], "duration": 0.2},
      {"from": "Idle", "to": "Walk", "if": [["Walking", "==", true], ["Speed", ">", 0.1]], "duration": 0.15},
      {"from": "Walk", "to": "Idle", "if": [["Walking", "==", false]], "duration": 0.15},
      {"from": "Prone", "to": "Idle", "if": [["LevelOfDanger", "<", 4]], "duration": 0.2},
      {"from": "Shoot", "to": "Idle", "if": [["Shooting", "==", false]], "duration": 0.1},
      {"from": "Reload", "to": "Idle", "exitTime": 1.0, "duration": 0.1},
      {"from": "Grenade", "to": "Idle", "exitTime": 0.95, "duration": 0.1}]}]})";

// Like the rifle-pose behaviour: a speed on entry, re-checked every 0.2 s while settled in its state.
struct BenchWeaponState : eng::StateBehaviour {
  float speed = 0;
  float timer = 0;
  float applied = 0;
  void onStateEnter(eng::Animator&, const eng::AnimStateInfo&, int) override { applied = speed; }
  void onStateUpdate(eng::Animator& a, const eng::AnimStateInfo& s, int layer) override {
    timer += 1.0f / 60.0f;
    if (timer < 0.2f) return;
    timer = 0;
    if (!a.isInTransition(layer) && a.currentState(layer).isFullPath(s.fullPath())) applied = speed;
  }
  static void describe(eng::Binder<BenchWeaponState>& b) {
    b.base<eng::StateBehaviour>().field("speed", &BenchWeaponState::speed);
  }
};

struct BenchSoldier : eng::Component {
  eng::Animator* animator = nullptr;
  int shots = 0;
  void Shot() { ++shots; }
  void RifleToLeftHand() {}
  void ActiveGrenadeInHand() {}
  void ThrowGrenade() { animator->setBool("Granade", false); }
  void FinishReloading() { animator->setBool("Reload", false); }
  static void describe(eng::Binder<BenchSoldier>& b) {
    b.base<eng::Component>()
        .method("Shot", &BenchSoldier::Shot)
        .method("RifleToLeftHand", &BenchSoldier::RifleToLeftHand)
        .method("ActiveGrenadeInHand", &BenchSoldier::ActiveGrenadeInHand)
        .method("ThrowGrenade", &BenchSoldier::ThrowGrenade)
        .method("FinishReloading", &BenchSoldier::FinishReloading);
  }
};

struct Army {
  eng::Runtime runtime;
  std::shared_ptr<const eng::AnimGraph> graph;
  std::vector<eng::Animator*> animators;

  explicit Army(int count) {
    eng::registerAnimationTypes();
    eng::registerType<BenchWeaponState>("BenchWeaponState");
    eng::registerType<BenchSoldier>("BenchSoldier");
    eng::Diagnostics diag(true);
    graph = std::make_shared<const eng::AnimGraph>(*eng::AnimGraph::parseText(kGraph, diag, "bench.anim.json"));
    for (int i = 0; i < count; ++i) {
      eng::Object* o = runtime.createObject("Soldier");
      auto* a = o->addComponent<eng::Animator>();
      auto* s = o->addComponent<BenchSoldier>();
      s->animator = a;
      a->setController(graph);
      a->setEnabled(false);  // stepped by hand, as the level-of-detail pass does
      // A battle's mix: walking, shooting, reloading, prone, idle.
      switch (i % 5) {
        case 0: a->setBool("Walking", true), a->setFloat("Speed", 5.5f); break;
        case 1: a->setBool("Shooting", true); break;
        case 2: a->setBool("Reload", true); break;
        case 3: a->setInt("LevelOfDanger", 4); break;
        default: break;
      }
      a->update(0.37f * static_cast<float>(i % 7));  // spread the clocks
      animators.push_back(a);
    }
  }
};

void BM_AnimatorsOneFrame(benchmark::State& state) {
  Army army(1000);
  int frame = 0;
  for (auto _ : state) {
    // Keep the mix going: every 3 s some soldiers reload again.
    if (++frame % 180 == 0)
      for (std::size_t i = 2; i < army.animators.size(); i += 5) army.animators[i]->setBool("Reload", true);
    for (eng::Animator* a : army.animators) a->update(1.0f / 60.0f);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_AnimatorsOneFrame)->Unit(benchmark::kMicrosecond);

// The same 1,000, enabled, through a whole runtime frame (the animator phase and its neighbours).
void BM_AnimatorPhaseOneFrame(benchmark::State& state) {
  Army army(1000);
  for (eng::Animator* a : army.animators) a->setEnabled(true);
  for (auto _ : state) army.runtime.step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_AnimatorPhaseOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
