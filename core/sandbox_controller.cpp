#include "core/sandbox_controller.hpp"

#include "engine/content/binder.hpp"

namespace game {

void SandboxController::describe(eng::Binder<SandboxController>& b) {
  b.base<eng::Component>()
      .field("_DeactivateIfWaterPlacedOnMap", &SandboxController::_DeactivateIfWaterPlacedOnMap)
      .field("_ActualEditMode", &SandboxController::_ActualEditMode)
      .field("_NameOfSave", &SandboxController::_NameOfSave)
      .field("_BattleStarted", &SandboxController::_BattleStarted)
      .field("_BriefingTextObject", &SandboxController::_BriefingTextObject)
      .field("_FreeiewUiToIgnore", &SandboxController::_FreeiewUiToIgnore);
}

}  // namespace game
