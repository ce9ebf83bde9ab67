#include "core/sandbox_controller.hpp"

#include "engine/content/binder.hpp"

namespace game {

void SandboxController::describe(eng::Binder<SandboxController>& b) {
  b.base<eng::Component>().field("_DeactivateIfWaterPlacedOnMap", &SandboxController::_DeactivateIfWaterPlacedOnMap);
}

}  // namespace game
