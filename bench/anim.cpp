// One frame of 1,000 infantry animators: the soldier controller shape (idle, walk, shoot, reload, grenade,
// victory, prone; any-state transitions on the bools; exit-time returns; a rifle-pose behaviour on every
// state that checks its state every 0.2 s; reload and grenade events). Goal: under 1 ms a frame.
//
// The animation level of detail over 1,000 characters with the game's own infantry controller:
// BM_AnimatorLod/1000 in bands stepped every 1, 2 and 4 frames with a third of them out of view, and
// BM_AnimatorLodAll/1000 with every one in view in a single band stepped every frame. One frame an
// iteration, the job pool without workers. Goal: the first under 0.25 ms a frame and at most three quarters
// of the second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "core/game_types.hpp"
#include "engine/app/app.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/base/random.hpp"
#include "engine/io/files.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_holder.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_system.hpp"
#include "units/animator_lod.hpp"
#include "units/animator_lod_manager.hpp"
#include "units/animator_lod_settings.hpp"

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

// The checkout's content folder, or the one the environment's WW_CONTENT_DIR names.
std::string contentFolder() {
  if (const char* dir = std::getenv("WW_CONTENT_DIR")) return dir;
  return WW_BENCH_CONTENT_DIR;
}

// Characters with the infantry controller and a box to be seen by, in front of a camera at the origin
// that looks along +z.
struct LodField {
  eng::App app;
  game::AnimatorLODSettings settings;
  std::shared_ptr<const eng::AnimGraph> graph;
  std::vector<eng::Animator*> reloaders;
  bool ok = false;

  LodField(int count, bool banded) {
    eng::registerEngineTypes();
    game::registerGameTypes();
    eng::RenderSystem::of(app.runtime()).setHeadlessViews(false);  // as the headless runner does
    app.start();
    const auto text = eng::io::readText(contentFolder() + "/animators/infantry.anim.json");
    if (!text) return;
    eng::Diagnostics diag(true);
    auto parsed = eng::AnimGraph::parseText(*text, diag, "infantry.anim.json");
    if (!parsed || diag.count() > 0) return;
    graph = std::make_shared<const eng::AnimGraph>(std::move(*parsed));
    using eng::SkinQuality;
    if (banded)
      settings.lodSettings = {{40, 1, SkinQuality::Bone4}, {80, 2, SkinQuality::Bone2}, {400, 4, SkinQuality::Bone1}};
    else
      settings.lodSettings = {{400, 1, SkinQuality::Bone4}};
    settings.RebuildCache(false);
    eng::Runtime& rt = app.runtime();
    eng::Camera* camera = rt.createObject("Camera")->addComponent<eng::Camera>();
    auto* manager = rt.createObject("LOD")->addComponent<game::AnimatorLODManager>();
    manager->settings = eng::Asset<game::AnimatorLODSettings>(&settings);
    manager->targetCamera = camera;
    eng::Random place(11);
    const std::shared_ptr<eng::Mesh> box = eng::MeshHolder::builtIn("box");
    const float bandReach[3][2] = {{10, 35}, {45, 75}, {90, 150}};
    for (int i = 0; i < count; ++i) {
      eng::Object* o = rt.createObject("Soldier");
      // In a cone of 20 degrees about +z. Banded: in equal shares over the three bands, and in each band
      // every third character behind the camera.
      const int band = i % 3;
      const float reach =
          banded ? place.rangeClosed(bandReach[band][0], bandReach[band][1]) : place.rangeClosed(5, 150);
      const float side = place.rangeClosed(-0.35f, 0.35f) * reach;
      const bool behind = banded && (i / 3) % 3 == 1;
      o->transform().setPosition(eng::Vec3(side, 0, behind ? -reach : reach));
      auto* a = o->addComponent<eng::Animator>();
      a->setController(graph);
      switch (i % 5) {
        case 0: a->setBool("Walking", true), a->setFloat("Speed", 5.5f); break;
        case 1: a->setBool("Shooting", true); break;
        case 2: a->setBool("Reload", true), reloaders.push_back(a); break;
        case 3: a->setInt("LevelOfDanger", 4); break;
        default: break;
      }
      eng::Object* visual = rt.createObject("Visual", o);
      visual->transform().setLocalPosition(eng::Vec3(0, 0.9f, 0));
      visual->transform().setLocalScale(eng::Vec3(0.6f, 1.8f, 0.6f));
      visual->addComponent<eng::MeshHolder>()->setSharedMesh(box);
      visual->addComponent<eng::MeshRenderer>();
      o->addComponent<game::AnimatorLOD>();
    }
    app.run(30);  // registered, buffers grown, clocks spread
    ok = manager->_components.size() == static_cast<std::size_t>(count);
  }
};

void runLod(benchmark::State& state, bool banded) {
  const int count = static_cast<int>(state.range(0));
  LodField field(count, banded);
  if (!field.ok) {
    state.SkipWithError("the level-of-detail field could not be set up");
    return;
  }
  int frame = 0;
  for (auto _ : state) {
    // Keep the mix going: every 3 s some soldiers reload again.
    if (++frame % 180 == 0)
      for (eng::Animator* a : field.reloaders) a->setBool("Reload", true);
    field.app.step();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_AnimatorLod(benchmark::State& state) { runLod(state, true); }
void BM_AnimatorLodAll(benchmark::State& state) { runLod(state, false); }
BENCHMARK(BM_AnimatorLod)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnimatorLodAll)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
