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

namespace {

namespace GlobalEnums = game::GlobalEnums;

std::string contentFolder() {
  if (const char* dir = std::getenv("WW_CONTENT_DIR")) return dir;
  return WW_BENCH_CONTENT_DIR;  // the checkout's (a cached compile may name this file by a relative path)
}

// The unit types of a line: mostly riflemen, a machine-gunner in ten, a sniper in twenty-five, one officer.
int rankOf(int i) {
  if (i == 0) return static_cast<int>(GlobalEnums::Rank::Officer);
  if (i % 25 == 0) return static_cast<int>(GlobalEnums::Rank::Sniper);
  if (i % 10 == 0) return static_cast<int>(GlobalEnums::Rank::Machinegunner);
  return static_cast<int>(GlobalEnums::Rank::Infantryman);
}

// Ranks of 30 abreast, 2.5 m apart, growing back from the front line at z.
eng::Vec3 placeInLine(int i, float frontZ, float back) {
  const int perRow = 30;
  const float x = (static_cast<float>(i % perRow) - (perRow - 1) * 0.5f) * 2.5f;
  return {x, 0, frontZ + back * 2.5f * static_cast<float>(i / perRow)};
}

class InfantryBattle {
 public:
  InfantryBattle(int n, bool grid) {
    game::SpatialIndexSettings::enabled = grid;
    eng::log::setSink([](eng::LogLevel, std::string_view) {});
    game::SavedValues::restoreStartValues();
    eng::AppConfig cfg;
    cfg.contentRoot = contentFolder();
    cfg.playServices = true;
    cfg.seed = 600 + n;
    app_ = std::make_unique<eng::App>(cfg);
    eng::RenderSystem::of(app_->runtime()).setHeadlessViews(false);  // as the headless runner does
    if (!app_->start()) return;
    game::SavedValues::restoreStartValues();
    game::SavedValues::_LevelToLoad = "Sample_1";
    game::SavedValues::_IsTutorialEnded = 1;
    game::SavedValues::_SetArmy = app_->content()->record<game::Army>("records/armies/allied.rec.json");
    const eng::Asset<game::Army> enemyArmy = app_->content()->record<game::Army>("records/armies/german.rec.json");
    if (!app_->runtime().scenes().loadNow("Scene_SampleBattle")) return;
    app_->run(12);  // past the enemy line-up (0.04 s) and the level's budget (0.2 s)

    game::GameController* hub = game::GameController::_I.get();
    if (!hub || !hub->Ally() || !hub->Enemy() || !hub->ModeManager() || !hub->BuildEnemyFormation()) return;
    // The field is the generated battle's alone: the scene's own line and cover points go.
    for (const auto& unit : hub->Enemy()->_FactionSoldiersWW1)
      if (game::SoldierWW1* s = unit.get()) eng::destroy(&s->object());
    for (auto* list : {&hub->_CoverPositions, &hub->_CoverPositionsEnemy})
      for (const auto& cover : *list)
        if (game::CoverPosition* c = cover.get()) eng::destroy(&c->object());

    eng::Object* spot = eng::createObject("Spawn Spot");
    for (int i = 0; i < n; ++i) {
      if (const game::Ranks* rank = game::SavedValues::_SetArmy->rankAt(rankOf(i))) {
        spot->transform().setPosition(placeInLine(i, -20, -1));
        hub->ModeManager()->CreateSoldier(*rank, spot->transform(), nullptr, false);
      }
      if (const game::Ranks* rank = enemyArmy->rankAt(rankOf(i)))
        hub->BuildEnemyFormation()->createEnemySoldier(*rank, placeInLine(i, 70, 1),
                                                       eng::math::euler({0, 180, 0}),
                                                       GlobalEnums::Command::HoldPosition);
    }
    eng::destroy(spot);
    // Cover of both sides between the lines, one point for every two units, trench and battlefield.
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i < std::max(1, n / 2); ++i) {
        eng::Object* o = eng::createObject("Cover");
        const float z = side == 0 ? -5.0f - 3.0f * static_cast<float>(i / 40) : 55.0f + 3.0f * static_cast<float>(i / 40);
        o->transform().setPosition({(static_cast<float>(i % 40) - 19.5f) * 3.0f, 0, z});
        auto* cover = o->addComponent<game::CoverPosition>();
        cover->_Faction = side == 0 ? GlobalEnums::Faction::Ally : GlobalEnums::Faction::Enemy;
        cover->_Type = i % 3 == 0 ? GlobalEnums::TypeOfCoverPosition::Trench
                                  : GlobalEnums::TypeOfCoverPosition::Battlefield;
        cover->_CoverPose = static_cast<GlobalEnums::CoverPose>(1 + i % 3);
      }
    app_->run(2);  // the new units and covers start and register

    hub->ModeManager()->StartBattle();
    app_->run(1);
    if (auto* ally = dynamic_cast<game::BattleCommands_Ally*>(hub->Ally()->BattleCommands()))
      ally->SetCommandOffensive();
    if (game::BattleCommands* enemy = hub->Enemy()->BattleCommands()) {
      enemy->_ActualCommand = GlobalEnums::Command::Offense;
      enemy->SetCommandsAll(GlobalEnums::Command::Offense);
    }
    ready_ = true;
  }
  ~InfantryBattle() {
    game::SavedValues::_SetArmy = {};
    app_.reset();
    game::SavedValues::restoreStartValues();
    game::SpatialIndexSettings::enabled = true;
    game::spatial::clearGrids();
    eng::log::setSink(nullptr);
  }

  bool ready() const { return ready_; }
  void step() { app_->step(); }
  int alive() const {
    const game::GameController* hub = game::GameController::_I.get();
    if (!hub) return 0;
    int n = 0;
    for (const game::FactionController* side : {hub->Ally(), hub->Enemy()})
      if (side)
        for (const auto& unit : side->_FactionSoldiersWW1)
          if (const game::SoldierWW1* s = unit.get(); s && s->_IsAlive) ++n;
    return n;
  }

 private:
  std::unique_ptr<eng::App> app_;
  bool ready_ = false;
};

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
