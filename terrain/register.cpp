// Registers this folder's component and record types with the engine's type registry.
#include "engine/content/binder.hpp"
#include "terrain/ground_aligner.hpp"
#include "terrain/roads/road_system.hpp"
#include "terrain/roads/road_waypoint_visibility_manager.hpp"

namespace game {
void registerTerrainTypes() {
  eng::registerType<RoadSystem>("RoadSystem");
  eng::registerType<RoadWaypointVisibilityManager>("RoadWaypointVisibilityManager");
  eng::registerType<GroundAligner>("GroundAligner");
}
}  // namespace game
