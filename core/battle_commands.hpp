#pragma once
// BattleCommands: a side's order component. It turns a side-wide order into unit commands: tanks and field
// guns take the command straight into _ActualCommand, infantry through SetCommand, and the player's body and
// planes are left alone. Each side has one; BattleCommands_Ally adds the player's order buttons and
// BattleCommands_Enemy the level's timed script.
#include "core/enums/global_enums.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class FactionController;

class BattleCommands : public eng::Component {
 public:
  GlobalEnums::Command _ActualCommand = GlobalEnums::Command::HoldPosition;  // the side's current order
  eng::Ref<FactionController> _FactionController;                            // set when the component starts
  bool _IsShortCommandActive = false;  // for 1 s after a retreat order

  // A battle command as unit commands. The tank and flag orders leave the side's _ActualCommand as it is;
  // a value outside the known orders does nothing.
  void SetBattleCommands(GlobalEnums::BattleCommand pBattleComand, int pIndexOfFlag);
  // Every listed unit, in order: a tank or field gun takes pCommand into _ActualCommand, the player's body
  // and planes are skipped, infantry gets SetCommand (an Offense first drops a plane target).
  void SetCommandsAll(GlobalEnums::Command pCommand);
  // Every listed tank or field gun whose command differs takes pCommand.
  void TanksCommand(GlobalEnums::Command pCommand);
  // Every listed infantry unit gets SetCommand; machines and the player's body are skipped. The flag index
  // is not used.
  void SetFlagCommand(GlobalEnums::Command pCommand, int pIndexOfFlag);

  // --- Virtual operations, in slot order ---------------------------------------------------------------
  virtual void SetCommandOffensive();
  // The opposing side goes into the fight (InFight), or on the offensive.
  virtual void ReactionToOffensive();
  virtual void ReactionToDefensive();

  // SetCommandOffensive, by name, pTime seconds from now.
  void SetCommandOffensiveAfterTime(float pTime);

  static void describe(eng::Binder<BattleCommands>& b);

 protected:
  // The side's own order becomes pCommand and every unit of its list takes it (as SetCommandsAll).
  static void takeOrder(FactionController* side, GlobalEnums::Command pCommand);
  static void commandUnits(FactionController* side, GlobalEnums::Command pCommand);
};

}  // namespace game
