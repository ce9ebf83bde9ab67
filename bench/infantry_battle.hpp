#pragma once
// The infantry battle of n against n on the sample battle's field that bench_battle steps and bench_render
// draws: both lines bought and placed the way the game places them (the build phase's purchase for the
// player's side, the enemy line-up's for the other), cover points of both sides in proportion to n, the
// fight started and both sides ordered on the offensive.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "battlefield/cover_position.hpp"
#include "core/army.hpp"
#include "core/battle_commands_ally.hpp"
#include "core/build_enemy_formation.hpp"
#include "core/faction_controller.hpp"
#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "core/ranks.hpp"
#include "core/saved_values.hpp"
#include "engine/app/app.hpp"
#include "engine/base/log.hpp"
#include "engine/render/render_system.hpp"
#include "units/soldier_ww1.hpp"
#include "units/spatial_index.hpp"

namespace bench {

namespace GlobalEnums = game::GlobalEnums;

inline std::string contentFolder() {
  if (const char* dir = std::getenv("WW_CONTENT_DIR")) return dir;
  return WW_BENCH_CONTENT_DIR;  // the checkout's (a cached compile may name this file by a relative path)
}

// The unit types of a line: mostly riflemen, a machine-gunner in ten, a sniper in twenty-five, one officer.
inline int rankOf(int i) {
  if (i == 0) return static_cast<int>(GlobalEnums::Rank::Officer);
  if (i % 25 == 0) return static_cast<int>(GlobalEnums::Rank::Sniper);
  if (i % 10 == 0) return static_cast<int>(GlobalEnums::Rank::Machinegunner);
  return static_cast<int>(GlobalEnums::Rank::Infantryman);
}

// Ranks of 30 abreast, 2.5 m apart, growing back from the front line at z.
inline eng::Vec3 placeInLine(int i, float frontZ, float back) {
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
  eng::App& app() { return *app_; }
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

}  // namespace bench
