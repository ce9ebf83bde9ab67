#include "units/soldier_ww1_soldier.hpp"

#include "engine/content/binder.hpp"

namespace game {

void SoldierWW1_Soldier::SetCommand(GlobalEnums::Command command) { receivedCommands_.push_back(command); }

void SoldierWW1_Soldier::describe(eng::Binder<SoldierWW1_Soldier>& b) {
  b.base<SoldierWW1_AI>().field("_GasMaskEquipped", &SoldierWW1_Soldier::_GasMaskEquipped)
      .field("_Head", &SoldierWW1_Soldier::_Head);
}

}  // namespace game
