#include "units/soldier_ww1_tank.hpp"

#include "engine/content/binder.hpp"

namespace game {

void SoldierWW1_Tank::onCreate() {
  _IsMilitaryEquipment = true;
  _IsTank = true;
}

void SoldierWW1_Tank::describe(eng::Binder<SoldierWW1_Tank>& b) {
  b.base<SoldierWW1_MilitaryVehicle>().field("_TankTurret", &SoldierWW1_Tank::_TankTurret);
}

}  // namespace game
