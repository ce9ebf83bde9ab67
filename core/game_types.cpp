/*
 * Registers the classes of all eight game folders by calling each folder's own function.
 */
#include "core/game_types.hpp"

namespace game {

void registerGameTypes() {
  registerCoreTypes();
  registerUnitsTypes();
  registerBattlefieldTypes();
  registerControlTypes();
  registerSandboxTypes();
  registerTerrainTypes();
  registerFrontendTypes();
  registerCommunityTypes();
}

}  // namespace game
