#include "terrain/roads/road_waypoint_visibility_manager.hpp"

#include "engine/content/binder.hpp"

namespace game {

void RoadWaypointVisibilityManager::describe(eng::Binder<RoadWaypointVisibilityManager>& b) {
  b.base<eng::Component>();
}

}  // namespace game
