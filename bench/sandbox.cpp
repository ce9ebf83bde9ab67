// The pole-and-cable network rebuild: every pole pair proposed, sorted, joined, and every cable destroyed
// and made again, then the frame's end that frees the old cables. It runs on every frame while a pole is
// turned or raised.
//
// Goal: one rebuild of 200 scattered poles under 5 ms on one core.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "engine/app/app.hpp"
#include "engine/runtime/runtime.hpp"
#include "sandbox/cable_rig.hpp"
#include "sandbox/pole_controller.hpp"

namespace game {
void registerGameTypes();
}

namespace {

constexpr int kMiddleBones = 6;

// Poles scattered over a square sized so that most have a neighbour within cable reach.
class PoleField {
 public:
  explicit PoleField(int poles) {
    game::registerGameTypes();
    eng::AppConfig cfg;
    cfg.frameDt = 0.02f;
    cfg.seed = 3;
    app_ = std::make_unique<eng::App>(cfg);
    app_->start();
    eng::Runtime& rt = app_->runtime();
    eng::Object* hubObject = rt.createObject("Hub");
    hubObject->addComponent<game::ModeManager>();
    hub_ = hubObject->addComponent<game::GameController>();
    eng::Object* holder = rt.createObject("Templates");
    holder->setActive(false);
    eng::Object* cable = rt.createObject("Cable", holder);
    auto* rig = cable->addComponent<game::CableRig>();
    rig->boneStart = rt.createObject("Start", cable);
    rig->boneEnd = rt.createObject("End", cable);
    for (int i = 0; i < kMiddleBones; ++i) rig->middleBones.emplace_back(rt.createObject("Middle", cable));

    std::mt19937 rng(17);
    std::uniform_real_distribution<float> spread(0, 40.0f * static_cast<float>(poles) / 10.0f);
    for (int i = 0; i < poles; ++i) {
      eng::Object* o = rt.createObject("Pole");
      o->transform().setPosition({spread(rng), 0, spread(rng)});
      eng::Object* anchor = rt.createObject("Anchor", o);
      anchor->transform().setLocalPosition({0, 5, 0});
      auto* pole = o->addComponent<game::PoleController>();
      pole->cableAnchor = anchor;
      pole->cablePrefab = rig;
    }
    app_->run(1);  // the poles start, register and build once each
  }

  void rebuild() {
    hub_->BuildCableNetwork();
    app_->run(1);
  }
  std::size_t cables() const { return hub_->_CableInstances.size(); }

 private:
  std::unique_ptr<eng::App> app_;
  game::GameController* hub_ = nullptr;
};

void BM_CableNetwork(benchmark::State& state) {
  PoleField field(static_cast<int>(state.range(0)));
  for (auto _ : state) field.rebuild();
  state.counters["cables"] = static_cast<double>(field.cables());
}
BENCHMARK(BM_CableNetwork)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
