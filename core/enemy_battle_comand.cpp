/*
 * Binds one script step for content. No base is named because the record derives from nothing,
 * unlike the components bound elsewhere.
 */
#include "core/enemy_battle_comand.hpp"

#include "engine/content/binder.hpp"

namespace game {

void EnemyBattleComand::describe(eng::Binder<EnemyBattleComand>& b) {
  using E = EnemyBattleComand;
  b.field("_Command", &E::_Command)
      .field("_FlagNumber", &E::_FlagNumber)
      .field("_TimeToExecutiveEnemyBattleComand", &E::_TimeToExecutiveEnemyBattleComand)
      .field("_NextEnemyBattleComand", &E::_NextEnemyBattleComand);
}

}  // namespace game
