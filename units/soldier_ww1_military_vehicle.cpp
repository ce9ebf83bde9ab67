#include "units/soldier_ww1_military_vehicle.hpp"

#include "engine/content/binder.hpp"

namespace game {

void SoldierWW1_MilitaryVehicle::describe(eng::Binder<SoldierWW1_MilitaryVehicle>& b) { b.base<SoldierWW1_AI>(); }

}  // namespace game
