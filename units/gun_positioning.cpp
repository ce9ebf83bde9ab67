/*
 * Binds the two pose flags, which HandParenting writes together so that at most one is set.
 */
#include "units/gun_positioning.hpp"

#include "engine/content/binder.hpp"

namespace game {

void GunPositioning::describe(eng::Binder<GunPositioning>& b) {
  b.base<eng::Component>()
      .field("_DownPosition", &GunPositioning::_DownPosition)
      .field("_MidllePosition", &GunPositioning::_MidllePosition);
}

}  // namespace game
