// Registers the infantry's own helper types with the engine's type registry.
#include "engine/content/binder.hpp"

namespace game {

void registerInfantryCombatTypes() {}

}  // namespace game
