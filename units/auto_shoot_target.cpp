/*
 * Binds the reference from the aim-assist collider to its unit, after the component base.
 */
#include "units/auto_shoot_target.hpp"

#include "engine/content/binder.hpp"
#include "units/soldier_ww1.hpp"

namespace game {

void AutoShootTarget::describe(eng::Binder<AutoShootTarget>& b) {
  b.base<eng::Component>().field("_Soldier", &AutoShootTarget::_Soldier);
}

}  // namespace game
