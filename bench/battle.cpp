// One frame of an infantry battle of n against n on the sample battle's field: both lines bought and placed
// the way the game places them (the build phase's purchase for the player's side, the enemy line-up's for
// the other), cover points of both sides in proportion to n, the fight started and both sides ordered on
// the offensive. Each iteration is one 1/60 s frame after a second of warm-up, so the searches that every
// unit repeats every half second fall into the measured frames; "worst_ms" is the slowest frame measured.
// Every size measures the same stretch of its fight, the ten seconds after the warm-up (600 frames).
//
// Goal on one core: 2 x 250 at a mean under 4 ms a frame, 2 x 600 under 8 ms, and cost growing no faster
// than n log n across the sweep. BM_InfantryBattlePlain runs the same battles with the neighbour searches
// walking their lists, to show what the grid saves.
//
// The content folder is the checkout's own, or WW_CONTENT_DIR when set.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "core/army.hpp"
#include "core/battle_commands_ally.hpp"
#include "core/build_enemy_formation.hpp"
#include "core/faction_controller.hpp"
#include "core/game_controller.hpp"
#include "core/game_types.hpp"
#include "core/mode_manager.hpp"
#include "core/ranks.hpp"
#include "core/saved_values.hpp"
#include "battlefield/cover_position.hpp"
#include "engine/render/render_system.hpp"
#include "engine/app/app.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/base/huge_pages.hpp"
#include "engine/base/log.hpp"
#include "units/soldier_ww1.hpp"
#include "units/spatial_index.hpp"
#include "infantry_battle.hpp"

namespace {

using bench::InfantryBattle;

// The battle being measured; dropped before the program's statics go (see main).
std::unique_ptr<InfantryBattle> kept;
std::pair<int, bool> keptFor{-1, false};

void runBattle(benchmark::State& state, bool grid) {
  static const bool registered = [] {
    eng::registerEngineTypes();
    game::registerGameTypes();
    return true;
  }();
  (void)registered;
  const int n = static_cast<int>(state.range(0));
  if (!kept || keptFor != std::make_pair(n, grid)) {
    kept.reset();
    kept = std::make_unique<InfantryBattle>(n, grid);
    keptFor = {n, grid};
    if (kept->ready())
      for (int i = 0; i < 60; ++i) kept->step();  // warm-up: a second of the fight
  }
  InfantryBattle& battle = *kept;
  if (!battle.ready()) {
    state.SkipWithError("the sample battle scene could not be set up");
    return;
  }
  double worst = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    battle.step();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    worst = std::max(worst, ms);
  }
  state.counters["alive"] = battle.alive();
  state.counters["worst_ms"] = worst;
}

void BM_InfantryBattle(benchmark::State& state) { runBattle(state, true); }
void BM_InfantryBattlePlain(benchmark::State& state) { runBattle(state, false); }

}  // namespace

constexpr int kFrames = 600;
BENCHMARK(BM_InfantryBattle)->Arg(25)->Arg(50)->Arg(100)->Arg(250)->Arg(600)->Iterations(kFrames)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InfantryBattlePlain)->Arg(250)->Arg(600)->Iterations(kFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  eng::restartWithHugePages(argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  kept.reset();
  benchmark::Shutdown();
  return 0;
}
