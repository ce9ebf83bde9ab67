#pragma once
// EnemyBattleComand: one step of the opposing side's timed command script. Steps form a singly linked chain
// of content records that a level's configuration starts; the opposing side's BattleCommands_Enemy walks it.
#include "core/enums/global_enums.hpp"
#include "engine/content/asset.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class EnemyBattleComand {
 public:
  GlobalEnums::BattleCommand _Command = GlobalEnums::BattleCommand::HoldPosition;
  int _FlagNumber = 0;
  // Seconds after the previous step (or after the script is set) until this step is carried out.
  float _TimeToExecutiveEnemyBattleComand = 0;
  eng::Asset<EnemyBattleComand> _NextEnemyBattleComand;  // none ends the script

  static void describe(eng::Binder<EnemyBattleComand>& b);
};

}  // namespace game
