// Registers this folder's component and record types with the engine's type registry.
#include "engine/content/binder.hpp"
#include "terrain/craters/cache.hpp"
#include "terrain/craters/dig_data.hpp"
#include "terrain/craters/dig_under.hpp"
#include "terrain/craters/explosion_on_terrain.hpp"
#include "terrain/ground_aligner.hpp"
#include "terrain/pro_editing_height_corrector.hpp"
#include "terrain/road_colliders/road_low_poly_collider.hpp"
#include "terrain/road_colliders/road_runtime_collider_builder.hpp"
#include "terrain/road_colliders/road_top_surface_collider.hpp"
#include "terrain/roads/road_placing_object.hpp"
#include "terrain/roads/road_system.hpp"
#include "terrain/roads/road_waypoint.hpp"
#include "terrain/roads/road_waypoint_visibility_manager.hpp"
#include "terrain/editing/terrain_editing_disabler.hpp"
#include "terrain/editing/terrain_editing_screen.hpp"
#include "terrain/editing/terrain_touch_gestures.hpp"
#include "terrain/global_settings.hpp"
#include "terrain/grass_generator.hpp"
#include "terrain/legit_terrain.hpp"
#include "terrain/terrain_grass_remover_runtime.hpp"
#include "terrain/terrain_optimizations.hpp"
#include "terrain/terrain_saving.hpp"
#include "terrain/procedural_terrain_runtime.hpp"
#include "terrain/terrain_setter.hpp"

namespace game {
// Ties each component type to the string that stands for it in the type registry. The string is
// written out by hand and not derived from the C++ type, so renaming a class leaves its registered
// name as it was until the literal is changed too. A new component type of this folder needs its
// header included above and a line here.
void registerTerrainTypes() {
  eng::registerType<RoadSystem>("RoadSystem");
  eng::registerType<RoadWaypointVisibilityManager>("RoadWaypointVisibilityManager");
  eng::registerType<LegitTerrain>("LegitTerrain");
  // The registered name drops the namespace: Vellacraft::TerrainSetter becomes plain
  // "TerrainSetter", as the Quarrow types below lose theirs. Two types that share a name in
  // different namespaces would therefore end up with the same string.
  eng::registerType<Vellacraft::TerrainSetter>("TerrainSetter");
  eng::registerType<Vellacraft::TerrainSaving>("TerrainSaving");
  eng::registerType<Vellacraft::GlobalSettings>("GlobalSettings");
  eng::registerType<GroundAligner>("GroundAligner");
  eng::registerType<RoadWaypoint>("RoadWaypoint");
  eng::registerType<RoadPlacingObject>("RoadPlacingObject");
  eng::registerType<Quarrow::DigData>("DigData");
  eng::registerType<Quarrow::Cache>("Cache");
  eng::registerType<Quarrow::ExplosionOnTerrain>("ExplosionOnTerrain");
  eng::registerType<Quarrow::DigUnder>("DigUnder");
  eng::registerType<ProEditingHeightCorrector>("ProEditingHeightCorrector");
  eng::registerType<TerrainEditingDisabler>("TerrainEditingDisabler");
  // This type has no header of its own name in the list above; its declaration arrives through one
  // of the other includes.
  eng::registerType<TerrainEditingTutorialDisplayer>("TerrainEditingTutorialDisplayer");
  eng::registerType<TerrainEditingScreen>("TerrainEditingScreen");
  eng::registerType<TerrainTouchGestures>("TerrainTouchGestures");
  eng::registerType<RoadLowPolyCollider>("RoadLowPolyCollider");
  eng::registerType<RoadRuntimeColliderBuilder>("RoadRuntimeColliderBuilder");
  eng::registerType<RoadTopSurfaceCollider>("RoadTopSurfaceCollider");
  eng::registerType<TerrainOptimizations>("TerrainOptimizations");
  eng::registerType<TerrainGrassRemoverRuntime>("TerrainGrassRemoverRuntime");
  eng::registerType<GrassGenerator>("GrassGenerator");
  eng::registerType<ProceduralTerrainRuntime>("ProceduralTerrainRuntime");
  // Tree is declared beside ProceduralTerrainRuntime and holds no data. It has its own entry
  // because it is a component in its own right, found by type on the trees.
  eng::registerType<Tree>("Tree");
}
}  // namespace game
