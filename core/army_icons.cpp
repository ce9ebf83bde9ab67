/*
 * Compares the icon's army number with the player's saved faction once, at start, and destroys the
 * icon's object on a match.
 */
#include "core/army_icons.hpp"

#include "core/game_controller.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {

void ArmyIcons::onStart() {
  const GameController* hub = GameController::_I.get();
  // With no game controller the scene counts as non-sandbox, so _Faction decides.
  const bool sandbox = hub && hub->_SandboxController;
  const int playersArmy = sandbox ? SavedValues::_FactionSandbox : SavedValues::_Faction;
  if (playersArmy == _NumberOfFaction) runtime().destroy(&object());
}

void ArmyIcons::describe(eng::Binder<ArmyIcons>& b) {
  b.base<eng::Component>().field("_NumberOfFaction", &ArmyIcons::_NumberOfFaction);
}

}  // namespace game
