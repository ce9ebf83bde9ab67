#include "terrain/roads/road_placing_object.hpp"

#include "engine/content/binder.hpp"

namespace game {

void RoadPlacingObject::describe(eng::Binder<RoadPlacingObject>& b) { b.base<eng::Component>(); }

}  // namespace game
