// Registers the infantry's own helper types with the engine's type registry.
#include "engine/content/binder.hpp"
#include "units/pro_editing_height_corrector.hpp"

namespace game {

void registerInfantryMovementTypes() {
  eng::registerType<ProEditingHeightCorrector>("ProEditingHeightCorrector");
}

}  // namespace game
