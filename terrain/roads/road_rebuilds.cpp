// When roads are rebuilt, the placing look, the start-up of the road system and the road colliders.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/instantiate.hpp"
#include "engine/geom/mesh.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh_holder.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain.hpp"
#include "terrain/roads/road_system.hpp"
#include "terrain/roads/road_waypoint.hpp"

namespace game {

namespace {

// Long enough to let the calls of one frame finish before the rebuild starts at the usual frame
// rates; the longer delay below serves the rebuild that also switches the colliders on.
constexpr float kOrderedRebuildDelay = 0.03f;
constexpr float kRebuildAfterSecondDelay = 1;
// The terrain is looked for twice: a scene whose terrain is set up late (an import, a clone) has it by then.
constexpr float kFirstTerrainLook = 0.4f;
constexpr float kSecondTerrainLook = 1;

}  // namespace

// ---- Rebuilds ----------------------------------------------------------------------------------------------

void RoadSystem::RebuildAllRoads(bool editTerrain) {
  // The hard pass works in a fixed order: waypoints, connection cache, terrain, then meshes. The
  // include flag is read once into a local so that the gather and the terrain pass agree on it,
  // and it is cleared at the end, so one request covers one hard pass.
  if (editTerrain) {
    const bool include = _IncludePlacingWaypointInNextHardRebuild;
    _RoadEdited = false;
    CacheRoadsFromScene(include);
    InvalidateRoadConnectionCache();
    RebuildTerrainFromBaseCache(include);
    for (const std::shared_ptr<Road>& road : RoadsSnapshot()) {
      if (!road) continue;
      BuildRoadMesh(road.get(), true);
      road->ClearDirty();
    }
    // A one-shot request left by OrderRoadsRebuildAfterSecond. It is served after the mesh loop
    // because BuildRoadMesh may have created some of the colliders just now, and
    // ActivatePathColliders switches existing ones without adding any.
    if (_ActivatePathColliders) {
      _ActivatePathColliders = false;
      ActivatePathColliders(true);
    }
    _IncludePlacingWaypointInNextHardRebuild = false;
    if (const eng::Object* sound = _RebuildSound.get())
      eng::instantiate(*sound, eng::Vec3(0, 0, 0), eng::math::quatXYZW(0, 0, 0, 1));
    return;
  }

  // The road follows the point under the pointer; a valid connection cache carries over between previews.
  CacheRoadsFromScene(true);
  if (!_SharedRoadConnectionCacheValid) InvalidateRoadConnectionCache();
  // Shortcut for the preview: with the option on, an edit begun and a valid active id, just that
  // road is re-meshed. If the gather found no road under the id, the pass ends here without
  // building anything.
  if (roadEndProfileConnectionPreviewRebuildOnlyActiveRoad && _RoadEdited && _ActualRoadId >= 1) {
    if (const std::shared_ptr<Road> road = GetRoad(_ActualRoadId)) {
      BuildRoadMesh(road.get(), false);
      road->ClearDirty();
    }
    return;
  }
  for (const std::shared_ptr<Road>& road : RoadsSnapshot()) {
    if (!road) continue;
    BuildRoadMesh(road.get(), false);
    road->ClearDirty();
  }
}

// The cast picks the overload without arguments; the bare name would be ambiguous.
void RoadSystem::OrderRoadsRebuild() {
  schedule("RebuildAllRoads", static_cast<void (RoadSystem::*)()>(&RoadSystem::RebuildAllRoads),
           kOrderedRebuildDelay);
}

void RoadSystem::OrderRoadsRebuildAfterSecond() {
  schedule("RebuildAllRoads", static_cast<void (RoadSystem::*)()>(&RoadSystem::RebuildAllRoads),
           kRebuildAfterSecondDelay);
  // The flag waits for the next hard pass, whichever call starts it. Soft passes leave it set.
  _ActivatePathColliders = true;
}

void RoadSystem::ReindexRoadAfterFrame(int roadId) { startRoutine(ReindexRoadAfterFrameRoutine(roadId)); }

// Waits one frame, then renumbers, then orders the rebuild, so the rebuild reads waypoints whose
// indices already run from 0 without gaps.
eng::Routine RoadSystem::ReindexRoadAfterFrameRoutine(int roadId) {
  co_await eng::waitFrame();
  ReindexRoadCheckpointTexts(roadId);
  OrderRoadsRebuild();
}

// The placing look goes off first because that clears _UseEditPreviewRoadProfile, which
// BuildRoadMesh reads; the other way round the hard pass would generate the narrow preview
// profile. Releases without an edit skip the terrain work.
void RoadSystem::MouseGlobalReleased() {
  UpdateRoadsMaterial(false);
  if (_RoadEdited) RebuildAllRoads(true);
}

// The first call that finds a terrain also performs the one-time set-up. Without a terrain it
// returns null and leaves _Inited false, so a later call tries again. The colliders come second
// because a soft rebuild gives them no mesh.
eng::Terrain* RoadSystem::GetTerrain() {
  eng::Terrain* t = GameTerrain();
  if (t && !_Inited) {
    // A loaded terrain already carries the stamps it was saved with: mesh only, and give the colliders copies.
    _Inited = true;
    RebuildAllRoads(false);
    RegenerateColliders();
  }
  return t;
}

// ---- The placing look --------------------------------------------------------------------------------------

void RoadSystem::UpdateRoadsMaterial(bool IsPlacing) {
  // The old mode is read before the flag is overwritten, since the end of the method compares the
  // two. The flag is set even without styles, and before the loop, because GetRoadStyleIdForBuild
  // depends on it.
  const bool wasPlacing = _UseEditPreviewRoadProfile;
  _UseEditPreviewRoadProfile = IsPlacing;
  if (roadStyles.empty()) return;
  const int last = static_cast<int>(roadStyles.size()) - 1;
  for (const std::shared_ptr<Road>& road : RoadsSnapshot()) {
    if (!road) continue;
    eng::MeshRenderer* renderer = road->_RoadObjectRenderer.get();
    if (!renderer) continue;
    // While placing, the active road can show the style being picked. Otherwise the road's own id
    // is clamped: with three styles a stored 7 gives 2.
    const int styleId = IsPlacing ? GetRoadStyleIdForBuild(road.get()) : std::clamp(road->_RoadStyleId, 0, last);
    const RoadStyle* style = roadStyles[static_cast<size_t>(styleId)].get();
    if (!style) continue;
    if (IsPlacing && style->PlacingMaterial)
      renderer->setSharedMaterial(style->PlacingMaterial);
    else if (style->material)
      renderer->setSharedMaterial(style->material);
  }
  if (!roadPreviewRebuildInactiveProfilesOnModeChange) return;
  if (IsPlacing) {
    // RoadPlacingObject repeats the placing call in every late step, so the meshes are rebuilt on
    // entering the mode and not on each repeat.
    if (!(wasPlacing && _PreviewProfileMeshesApplied)) {
      RebuildInactiveRoadMeshesForPreviewProfile();
      _PreviewProfileMeshesApplied = true;
    }
  } else if (_PreviewProfileMeshesApplied) {
    RebuildAllRoadMeshesForCurrentPreviewState(false);
    _PreviewProfileMeshesApplied = false;
  }
}

// The active road is skipped because the preview pass in RebuildAllRoads builds it. With no active
// road, that is an id of 0 or less, every gathered road is rebuilt.
void RoadSystem::RebuildInactiveRoadMeshesForPreviewProfile() {
  CacheRoadsFromScene(false);
  for (const std::shared_ptr<Road>& road : RoadsSnapshot()) {
    if (!road || (_ActualRoadId > 0 && road->_RoadId == _ActualRoadId)) continue;
    BuildRoadMesh(road.get(), false);
  }
}

void RoadSystem::RebuildAllRoadMeshesForCurrentPreviewState(bool hardRebuild) {
  CacheRoadsFromScene(false);
  InvalidateRoadConnectionCache();
  for (const std::shared_ptr<Road>& road : RoadsSnapshot())
    if (road) BuildRoadMesh(road.get(), hardRebuild);
}

// ---- Colliders ---------------------------------------------------------------------------------------------

void RoadSystem::RegenerateColliders() {
  ++colliderRegenerations_;
  CacheRoadsFromScene(false);
  for (const std::shared_ptr<Road>& road : RoadsSnapshot()) RegenerateCollider(road.get());
}

// Gives the collider its own copy of the current render mesh. A road without an object or without
// a mesh is left as it is, so the meshes have to be built first.
void RoadSystem::RegenerateCollider(Road* road) {
  if (!road) return;
  eng::Object* o = road->_RoadObject.get();
  if (!o) return;
  const eng::MeshHolder* holder = o->getComponent<eng::MeshHolder>();
  if (!holder || !holder->sharedMesh()) return;
  const std::shared_ptr<eng::Mesh>& renderMesh = holder->sharedMesh();
  auto* collider = o->getComponent<eng::MeshCollider>();
  if (!collider) collider = o->addComponent<eng::MeshCollider>();
  // The old copy goes with its last holder; a collider that shared the render mesh leaves it to the renderer.
  collider->setMesh(std::shared_ptr<const eng::Mesh>());
  auto copy = std::make_shared<eng::Mesh>(*renderMesh);
  copy->setName(renderMesh->name() + " Collider");
  collider->setMesh(std::shared_ptr<const eng::Mesh>(std::move(copy)));
  // Also undoes an earlier ActivatePathColliders(false) for this road.
  collider->setEnabled(true);
}

void RoadSystem::RegenerateCollider(int roadId) {
  CacheRoadsFromScene(false);
  InvalidateRoadConnectionCache();
  if (const std::shared_ptr<Road> road = GetRoad(roadId)) RegenerateCollider(road.get());
}

void RoadSystem::ActivatePathColliders(bool pActivate) {
  for (const std::shared_ptr<Road>& road : RoadsSnapshot()) {
    const eng::Object* o = road ? road->_RoadObject.get() : nullptr;
    if (!o) continue;
    if (auto* collider = o->getComponent<eng::MeshCollider>()) collider->setEnabled(pActivate);
  }
}

// In play the object goes through the deferred destroy, so it can still be met for the rest of the
// frame; callers drop their references themselves, as RemoveRoadObject does.
void RoadSystem::DestroyRuntimeObject(eng::Object* target) {
  if (!target) return;
  if (eng::isPlaying())
    eng::destroy(target);
  else
    eng::destroyNow(target);
}

// ---- Single roads ------------------------------------------------------------------------------------------

void RoadSystem::RebuildSpecificRoad(int roadId, bool editTerrain) {
  // Gathering first means the id is checked against the scene as it is now. An unknown id returns
  // before the terrain pass.
  CacheRoadsFromScene(false);
  InvalidateRoadConnectionCache();
  if (!GetRoad(roadId)) return;
  if (editTerrain) RebuildTerrainFromBaseCache();
  // The terrain pass gathers the roads again: the road is taken afresh, and only while it still exists.
  if (const std::shared_ptr<Road> road = GetRoad(roadId)) {
    BuildRoadMesh(road.get(), editTerrain);
    road->ClearDirty();
  }
}

void RoadSystem::BuildRoad(int roadId, const std::vector<RoadWaypoint*>& points, bool editTerrain) {
  const std::shared_ptr<Road> road = GetOrCreateRoad(roadId);
  // The given points replace the road's list without a look at the scene. Their order does not
  // matter, since they are sorted by Index, and the lowest one sets the style.
  road->_RoadWaypoints.assign(points.begin(), points.end());
  road->SortWaypoints();
  road->RefreshStyleFromWaypoints();
  InvalidateRoadConnectionCache();
  if (editTerrain) RebuildTerrainFromBaseCache();
  if (const std::shared_ptr<Road> built = GetRoad(roadId)) {
    BuildRoadMesh(built.get(), editTerrain);
    built->ClearDirty();
  }
}

// ---- Frame steps -------------------------------------------------------------------------------------------

void RoadSystem::onStart() {
  // Both looks run the same call. Once the first has found a terrain, _Inited keeps the second
  // from rebuilding again.
  const auto look = [this] { GetTerrain(); };
  scheduleCall("GetTerrain", look, kFirstTerrainLook);
  scheduleCall("GetTerrain", look, kSecondTerrainLook);
}

void RoadSystem::onFrame() {
  if (const eng::Input* input = eng::Input::current(); input && input->mouseButtonUp(0)) MouseGlobalReleased();
}

}  // namespace game
