// Registers the infantry's fighting helper types with the engine's type registry.
#include "engine/content/binder.hpp"
#include "units/check_if_player_have_gas_mask.hpp"
#include "units/hand_parenting.hpp"
#include "units/set_weapon_state.hpp"
#include "units/yperit.hpp"

namespace game {

void registerInfantryCombatTypes() {
  eng::registerType<SetWeaponState>("SetWeaponState");
  eng::registerType<Yperit>("Yperit");
  eng::registerType<CheckIfPlayerHaveGasMask>("CheckIfPlayerHaveGasMask");
  eng::registerType<HandParenting>("HandParenting");
}

}  // namespace game
