/*
 * Passes one visibility setting to all road points found in the scene and logs each request.
 * Showing, hiding and the start of the component all go through SetWaypointsVisibility, so the log
 * holds them in call order.
 */
#include "terrain/roads/road_waypoint_visibility_manager.hpp"

#include "engine/content/binder.hpp"
#include "engine/runtime/runtime.hpp"
#include "terrain/roads/road_waypoint.hpp"

namespace game {

void RoadWaypointVisibilityManager::SetWaypointsVisibility(bool visible) {
  visibilityRequests_.push_back(visible);
  // Points under inactive holders (undone or picked-up items) get the same look when they come back.
  for (RoadWaypoint* point : eng::findObjectsOfType<RoadWaypoint>(true)) point->ActivateVisual(visible);
}

void RoadWaypointVisibilityManager::HideRoadWaypoints() {
  // Counted here and not in SetWaypointsVisibility, so the hiding done by onStart enters the
  // request log but not this count.
  ++hideRequests_;
  SetWaypointsVisibility(false);
}

void RoadWaypointVisibilityManager::onCreate() { _I = this; }

void RoadWaypointVisibilityManager::onStart() { SetWaypointsVisibility(false); }

void RoadWaypointVisibilityManager::describe(eng::Binder<RoadWaypointVisibilityManager>& b) {
  b.base<eng::Component>()
      .method("SetWaypointsVisibility", &RoadWaypointVisibilityManager::SetWaypointsVisibility)
      .method("ShowRoadWaypoints", &RoadWaypointVisibilityManager::ShowRoadWaypoints)
      .method("HideRoadWaypoints", &RoadWaypointVisibilityManager::HideRoadWaypoints);
}

}  // namespace game
