/*
 * Binds the sandbox controller's public fields to text names, through which content can fill in
 * its settings and object references.
 */
#include "core/sandbox_controller.hpp"

#include "engine/content/binder.hpp"
#include "sandbox/sandbox_history.hpp"
#include "sandbox/sandbox_item.hpp"
#include "terrain/terrain_saving.hpp"

namespace game {

// The names repeat the member names exactly, odd spellings included, so a renamed member keeps its
// old text unless content changes too. saveRequests_ is not bound: SaveSandboxLevel fills it at
// run time.
void SandboxController::describe(eng::Binder<SandboxController>& b) {
  b.base<eng::Component>()
      .field("_DeactivateIfWaterPlacedOnMap", &SandboxController::_DeactivateIfWaterPlacedOnMap)
      .field("_ListOfSandboxItem", &SandboxController::_ListOfSandboxItem)
      .field("_SandboxHistory", &SandboxController::_SandboxHistory)
      .field("_MovingAnyObject", &SandboxController::_MovingAnyObject)
      .field("_ActualEditMode", &SandboxController::_ActualEditMode)
      .field("_NameOfSave", &SandboxController::_NameOfSave)
      .field("_BattleStarted", &SandboxController::_BattleStarted)
      .field("_BriefingTextObject", &SandboxController::_BriefingTextObject)
      .field("_FreeiewUiToIgnore", &SandboxController::_FreeiewUiToIgnore)
      .field("_TerrainSaving", &SandboxController::_TerrainSaving);
}

}  // namespace game
