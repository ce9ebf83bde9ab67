#include "control/weapon_kick_back.hpp"

#include "engine/content/binder.hpp"

namespace game {

void WeaponKickBack::describe(eng::Binder<WeaponKickBack>& b) { b.base<eng::Component>(); }

}  // namespace game
