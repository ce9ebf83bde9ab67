#include "terrain/roads/road_system.hpp"

#include "engine/content/binder.hpp"

namespace game {

void RoadSystem::describe(eng::Binder<RoadSystem>& b) { b.base<eng::Component>(); }

}  // namespace game
