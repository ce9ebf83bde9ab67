#pragma once
// BattleCommands_Enemy: the opposing side. Once per frame, on game time and outside the build phase, it
// walks the level's timed command script: each step is carried out its delay after the previous one (or
// after the script was set), and the script ends after its last step. _TimeToEnemyAttack -1 means no script.
#include "core/battle_commands.hpp"
#include "engine/content/asset.hpp"

namespace game {

class EnemyBattleComand;

class BattleCommands_Enemy : public BattleCommands {
 public:
  float _TimeToEnemyAttack = -1;  // seconds until the current step; -1: no script
  float _Timer = 0;
  bool _EnemyAttack = false;      // the current step was carried out
  GlobalEnums::BattleCommand _EnemyComand = GlobalEnums::BattleCommand::HoldPosition;
  eng::Asset<EnemyBattleComand> _NextEnemyBattleCommand;
  int _FlagNumber = -1;

  // Makes the step the current one, with its timer at 0. Null changes nothing.
  void SetEnemyBattleCommand(const EnemyBattleComand* pEnemyBattleComand);

  void onStart() override;
  void onFrame() override;

  static void describe(eng::Binder<BattleCommands_Enemy>& b);
};

}  // namespace game
