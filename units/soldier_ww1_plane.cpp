#include "units/soldier_ww1_plane.hpp"

#include "engine/content/binder.hpp"

namespace game {

void SoldierWW1_Plane::onCreate() {
  _IsMilitaryEquipment = true;
  _IsPlane = true;
}

void SoldierWW1_Plane::describe(eng::Binder<SoldierWW1_Plane>& b) { b.base<SoldierWW1_MilitaryVehicle>(); }

}  // namespace game
