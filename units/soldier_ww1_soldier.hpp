#pragma once
// SoldierWW1_Soldier: an infantry unit. Every command an infantry unit gets passes through SetCommand. Until
// the infantry work fills the class in, SetCommand only keeps the commands it was given, in order, so the
// callers can be checked, and the AI steps do nothing.
#include <vector>

#include "units/soldier_ww1_ai.hpp"

namespace game {

class SoldierWW1_Soldier : public SoldierWW1_AI {
 public:
  void TakeDamage(int, GlobalEnums::TypeOfDamage) override {}
  void FindNearestEnemy() override {}
  // Until the infantry work comes, a death is immediate: the unit is no longer alive and keeps the kind.
  void Die(GlobalEnums::TypeOfDamage typeOfDamage) override {
    _IsAlive = false;
    deathDamage_ = typeOfDamage;
  }
  void SetStartCommand() override {}
  void UpdateBehavior() override {}
  void UpdateShooting() override {}
  void Shoot() override {}
  bool _GasMaskEquipped = false;
  bool _IsDeadFromBeginning = false;  // a dead unit placed as it is, without its dying steps
  eng::Ref<eng::Object> _Head;  // call-outs are played here

  virtual void SetCommand(GlobalEnums::Command command);
  // The infantry's own preparation when a sandbox battle starts; for now only counted.
  void SandboxBattleStartedUnitSetup() { ++sandboxSetups_; }
  int sandboxSetups() const { return sandboxSetups_; }
  GlobalEnums::TypeOfDamage deathDamage() const { return deathDamage_; }
  // Until the gas work comes, putting the mask on only marks it worn.
  void EquipGasMask() { _GasMaskEquipped = true; }

  // Every command SetCommand was given so far, in order.
  const std::vector<GlobalEnums::Command>& receivedCommands() const { return receivedCommands_; }

  static void describe(eng::Binder<SoldierWW1_Soldier>& b);

 private:
  int sandboxSetups_ = 0;
  GlobalEnums::TypeOfDamage deathDamage_{};
  std::vector<GlobalEnums::Command> receivedCommands_;
};

}  // namespace game
