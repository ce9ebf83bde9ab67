/*
 * Binds the gunner's firing flag on top of what the soldier base already binds.
 */
#include "units/tank_turret_controller.hpp"

#include "engine/content/binder.hpp"

namespace game {

void TankTurretController::describe(eng::Binder<TankTurretController>& b) {
  b.base<SoldierWW1>().field("_IsShooting", &TankTurretController::_IsShooting);
}

}  // namespace game
