// Registers this folder's component and record types with the engine's type registry.
#include "battlefield/cover_position.hpp"
#include "engine/content/binder.hpp"

namespace game {
void registerBattlefieldTypes() {
  eng::registerType<CoverPosition>("CoverPosition");
}
}  // namespace game
