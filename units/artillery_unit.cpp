/*
 * Marks the gun as both military equipment and a tank at creation, and binds its placeholder
 * figures after the base vehicle's fields.
 */
#include "units/artillery_unit.hpp"

#include "engine/content/binder.hpp"

namespace game {

void ArtilleryUnit::onCreate() {
  _IsMilitaryEquipment = true;
  _IsTank = true;
}

void ArtilleryUnit::describe(eng::Binder<ArtilleryUnit>& b) {
  b.base<SoldierWW1_MilitaryVehicle>().field("_PlaceholderSoldiers", &ArtilleryUnit::_PlaceholderSoldiers);
}

}  // namespace game
