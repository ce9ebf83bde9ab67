#include "terrain/roads/road_placing_object.hpp"

#include "engine/content/binder.hpp"
#include "terrain/roads/road_system.hpp"

namespace game {

namespace {

// The scene's road system, unless it is on its way out with the scene.
RoadSystem* liveRoads() {
  RoadSystem* roads = RoadSystem::_I.get();
  return roads && !roads->isDestroying() ? roads : nullptr;
}

}  // namespace

void RoadPlacingObject::onEnable() {
  RoadSystem* roads = liveRoads();
  if (!roads) return;
  roads->_RoadEdited = true;
  roads->UpdateRoadsMaterial(true);
}

void RoadPlacingObject::onFrame() {
  if (RoadSystem* roads = liveRoads()) roads->RebuildAllRoads(false);
}

// The frame's mesh builds put the normal materials back; the placing ones go on again after them.
void RoadPlacingObject::onLateStep() {
  if (RoadSystem* roads = liveRoads()) roads->UpdateRoadsMaterial(true);
}

void RoadPlacingObject::onDestroy() {
  if (RoadSystem* roads = liveRoads()) roads->RebuildAllRoads(false);
}

void RoadPlacingObject::describe(eng::Binder<RoadPlacingObject>& b) { b.base<eng::Component>(); }

}  // namespace game
