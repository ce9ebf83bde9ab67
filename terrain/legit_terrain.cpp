/*
 * Registers the marker component, which binds nothing beyond its base.
 */
#include "terrain/legit_terrain.hpp"

#include "engine/content/binder.hpp"

namespace game {

void LegitTerrain::describe(eng::Binder<LegitTerrain>& b) { b.base<eng::Component>(); }

}  // namespace game
