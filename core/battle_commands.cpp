/*
 * Translates a side-wide order into commands on the units in that side's list. Full orders are
 * recorded in _ActualCommand and then sent to every kind of unit that accepts them, while tank and
 * flag orders reach only their own group. The reactions use the same path on the opposing side,
 * recording the order in that side's own component.
 */
#include "core/battle_commands.hpp"

#include <vector>

#include "core/faction_controller.hpp"
#include "engine/content/binder.hpp"
#include "units/soldier_ww1.hpp"
#include "units/soldier_ww1_ai.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace game {

using GlobalEnums::BattleCommand;
using GlobalEnums::Command;

void BattleCommands::SetBattleCommands(BattleCommand pBattleComand, int pIndexOfFlag) {
  // Records the side's order before the units receive it, so code run by SetCommand already finds
  // the new value.
  auto order = [this](Command command) {
    _ActualCommand = command;
    SetCommandsAll(command);
  };
  switch (pBattleComand) {
    case BattleCommand::Defense: order(Command::Defense); break;
    case BattleCommand::Offense: order(Command::Offense); break;
    case BattleCommand::InFight: order(Command::InFight); break;
    // Tank and flag orders bypass the order helper, which is why the side can stay on Defense
    // while its tanks go on Offense.
    case BattleCommand::TankOffence: TanksCommand(Command::Offense); break;
    case BattleCommand::FlagOffense: SetFlagCommand(Command::Offense, pIndexOfFlag); break;
    case BattleCommand::TankDefence: TanksCommand(Command::Defense); break;
    case BattleCommand::FlagDefence: SetFlagCommand(Command::Defense, pIndexOfFlag); break;
    case BattleCommand::HoldPosition: order(Command::HoldPosition); break;
    case BattleCommand::Victory: order(Command::Victory); break;
    case BattleCommand::TakeCover: order(Command::TakeCover); break;
    case BattleCommand::FindCoverTowardsEnemy: order(Command::FindCoverTowardsEnemy); break;
  }
}

// Takes the side as an argument so that one routine serves both the own side and, through
// takeOrder, the enemy. A null side is ignored.
void BattleCommands::commandUnits(FactionController* side, Command pCommand) {
  if (!side) return;
  // A command may make units leave or join the list; the side's units as they were are commanded.
  const std::vector<eng::Ref<SoldierWW1>> units = side->_FactionSoldiersWW1;
  for (const eng::Ref<SoldierWW1>& ref : units) {
    SoldierWW1* unit = ref.get();
    // An entry of the copied list may have become null, also through a command given earlier in
    // this loop.
    if (!unit) continue;
    if (unit->countsAsTank()) {
      if (auto* machine = dynamic_cast<SoldierWW1_AI*>(unit)) machine->_ActualCommand = pCommand;
      // Tanks stop here even when the cast fails, so they never reach the infantry path.
      continue;
    }
    if (unit->isFirstPersonBody() || unit->isPlaneKind()) continue;
    auto* infantry = dynamic_cast<SoldierWW1_Soldier*>(unit);
    if (!infantry) continue;
    if (pCommand == Command::Offense) {
      const SoldierWW1* target = infantry->_TargetEnemy.get();
      // The plane target is dropped before SetCommand, so the unit does not start its attack still
      // holding it. Other targets are kept, and so is a plane under any other command.
      if (target && target->isPlaneKind()) infantry->_TargetEnemy = nullptr;
    }
    infantry->SetCommand(pCommand);
  }
}

void BattleCommands::takeOrder(FactionController* side, Command pCommand) {
  if (!side) return;
  // A side without an order component still has its units commanded.
  if (BattleCommands* commands = side->BattleCommands()) commands->_ActualCommand = pCommand;
  commandUnits(side, pCommand);
}

void BattleCommands::SetCommandsAll(Command pCommand) { commandUnits(_FactionController.get(), pCommand); }

void BattleCommands::TanksCommand(Command pCommand) {
  FactionController* side = _FactionController.get();
  if (!side) return;
  // Walks the live list without a copy, because assigning a field cannot make units join or leave
  // it.
  for (const eng::Ref<SoldierWW1>& ref : side->_FactionSoldiersWW1) {
    SoldierWW1* unit = ref.get();
    if (!unit || !unit->countsAsTank()) continue;
    if (auto* machine = dynamic_cast<SoldierWW1_AI*>(unit); machine && machine->_ActualCommand != pCommand)
      machine->_ActualCommand = pCommand;
  }
}

void BattleCommands::SetFlagCommand(Command pCommand, int /*pIndexOfFlag*/) {
  FactionController* side = _FactionController.get();
  if (!side) return;
  // Copied for the same reason as in commandUnits: SetCommand may change the list.
  const std::vector<eng::Ref<SoldierWW1>> units = side->_FactionSoldiersWW1;
  for (const eng::Ref<SoldierWW1>& ref : units) {
    SoldierWW1* unit = ref.get();
    if (!unit || unit->isMachine()) continue;
    // Only the opposing side's script gives flag orders, and that side holds no player's body; the player's
    // side can, so the body is skipped here as in SetCommandsAll.
    if (auto* infantry = dynamic_cast<SoldierWW1_Soldier*>(unit)) infantry->SetCommand(pCommand);
  }
}

void BattleCommands::SetCommandOffensive() {
  _ActualCommand = Command::Offense;
  SetCommandsAll(Command::Offense);
}

void BattleCommands::ReactionToOffensive() {
  // The side needs a known enemy; otherwise takeOrder receives null and nothing happens.
  if (FactionController* side = _FactionController.get()) takeOrder(side->_Enemy.get(), Command::InFight);
}

void BattleCommands::ReactionToDefensive() {
  if (FactionController* side = _FactionController.get()) takeOrder(side->_Enemy.get(), Command::Offense);
}

void BattleCommands::SetCommandOffensiveAfterTime(float pTime) {
  // The pointer names a virtual method, so calling through it runs the override of a derived
  // class, such as the ally's version with its tutorial step and voice line.
  schedule("SetCommandOffensive", &BattleCommands::SetCommandOffensive, pTime);
}

void BattleCommands::describe(eng::Binder<BattleCommands>& b) {
  using B = BattleCommands;
  b.base<eng::Component>()
      .field("_ActualCommand", &B::_ActualCommand)
      .field("_FactionController", &B::_FactionController)
      .field("_IsShortCommandActive", &B::_IsShortCommandActive)
      .method("SetCommandOffensive", &B::SetCommandOffensive)
      .method("ReactionToOffensive", &B::ReactionToOffensive)
      .method("ReactionToDefensive", &B::ReactionToDefensive)
      .method("SetCommandOffensiveAfterTime", &B::SetCommandOffensiveAfterTime);
}

}  // namespace game
