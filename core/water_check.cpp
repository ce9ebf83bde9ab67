/*
 * Switches off the object the sandbox controller names as the map's water, once at start and once
 * after a short delay. Both passes run the same code, and a second pass changes nothing if the
 * first succeeded.
 */
#include "core/water_check.hpp"

#include "core/game_controller.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "engine/content/binder.hpp"

namespace game {

void WaterCheck::onStart() {
  hideMapWater();
  schedule("LateStart", &WaterCheck::LateStart, kLateStartDelay);
}

void WaterCheck::LateStart() { hideMapWater(); }

void WaterCheck::hideMapWater() {
  const GameController* hub = GameController::_I.get();
  const game::SandboxController* sandbox = hub ? hub->SandboxController() : nullptr;
  // Outside a sandbox scene there is nothing to hide.
  if (!sandbox) return;
  if (eng::Object* water = sandbox->_DeactivateIfWaterPlacedOnMap.get()) water->setActive(false);
}

void WaterCheck::describe(eng::Binder<WaterCheck>& b) {
  b.base<eng::Component>().method("LateStart", &WaterCheck::LateStart);
}

}  // namespace game
