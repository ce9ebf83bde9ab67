/*
 * Plays a chain of timed orders for one side of the battle. SetEnemyBattleCommand copies a record
 * into the fields and clears the timer; onFrame counts up to the delay, gives the order and loads
 * the record that follows, so the chain moves on by itself once a first record is set.
 */
#include "core/battle_commands_enemy.hpp"

#include "core/enemy_battle_comand.hpp"
#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/time.hpp"

namespace game {

namespace {
constexpr float kNoScript = -1.0f;
}

void BattleCommands_Enemy::onStart() {
  if (GameController* hub = GameController::_I.get()) _FactionController = hub->_Enemy;
}

void BattleCommands_Enemy::SetEnemyBattleCommand(const EnemyBattleComand* pEnemyBattleComand) {
  if (!pEnemyBattleComand) return;
  _EnemyComand = pEnemyBattleComand->_Command;
  _FlagNumber = pEnemyBattleComand->_FlagNumber;
  _TimeToEnemyAttack = pEnemyBattleComand->_TimeToExecutiveEnemyBattleComand;
  // Restarting at 0 drops the overshoot: with a delay of 1.0 and frames of 0.3, the step runs at
  // 1.2 and the next delay counts from there.
  _Timer = 0;
  _EnemyAttack = false;
  _NextEnemyBattleCommand = pEnemyBattleComand->_NextEnemyBattleComand;
}

void BattleCommands_Enemy::onFrame() {
  const GameController* hub = GameController::_I.get();
  const ModeManager* modes = hub ? hub->ModeManager() : nullptr;
  if (modes && modes->_GameMode == GlobalEnums::GameMode::Building) return;
  // The exact float comparison works because the field's default and kNoScript are both the
  // literal -1. A different negative delay would run its step on the next counted frame.
  if (_TimeToEnemyAttack == kNoScript || _EnemyAttack) return;

  _Timer += eng::Time::deltaTime();
  if (_Timer < _TimeToEnemyAttack) return;
  _EnemyAttack = true;
  if (_EnemyComand == GlobalEnums::BattleCommand::Offense)
    SetCommandOffensive();
  else
    SetBattleCommands(_EnemyComand, _FlagNumber);
  // The next step starts counting from this frame; without one the script is over (_EnemyAttack stays set).
  if (const EnemyBattleComand* next = _NextEnemyBattleCommand.get()) SetEnemyBattleCommand(next);
}

void BattleCommands_Enemy::describe(eng::Binder<BattleCommands_Enemy>& b) {
  using B = BattleCommands_Enemy;
  b.base<BattleCommands>()
      .field("_TimeToEnemyAttack", &B::_TimeToEnemyAttack)
      .field("_Timer", &B::_Timer)
      .field("_EnemyAttack", &B::_EnemyAttack)
      .field("_EnemyComand", &B::_EnemyComand)
      .field("_NextEnemyBattleCommand", &B::_NextEnemyBattleCommand)
      .field("_FlagNumber", &B::_FlagNumber);
}

}  // namespace game
