/*
 * Enters each avoidance volume in the hub's list at its start and turns contacts between volumes
 * into steering flags on the owning plane. Entering picks a side and locks it, leaving releases
 * the lock. A volume writes to its own plane alone, so two planes that meet each choose their side
 * separately.
 */
#include "units/plane_path_trigger.hpp"

#include <algorithm>

#include "core/game_controller.hpp"
#include "engine/content/binder.hpp"
#include "engine/physics/collider.hpp"
#include "engine/runtime/runtime.hpp"
#include "units/soldier_ww1_plane.hpp"

namespace game {

namespace {
constexpr const char* kTag = "PlanePathTrigger";
}  // namespace

void PlanePathTrigger::onStart() {
  GameController* hub = GameController::_I.get();
  if (!hub) {
    object().setActive(false);
    return;
  }
  // The list may already hold this volume, and the search keeps it from being entered twice.
  const eng::Ref<PlanePathTrigger> self(this);
  if (std::find(hub->_PlanePathTriggers.begin(), hub->_PlanePathTriggers.end(), self) == hub->_PlanePathTriggers.end())
    hub->RegisterPlanePathTrigger(this);
  // The battle start shows the volumes it finds; one that starts later (a plane made during the fight)
  // would never be shown again.
  if (!hub->_BattleStarted) object().setActive(false);
}

void PlanePathTrigger::onTriggerEnter(eng::Collider& other) {
  if (!other.object().compareTag(kTag)) return;
  SoldierWW1_Plane* plane = _MyPlane.get();
  // While the lock is held, a further volume coming in does not change the side already chosen.
  if (!plane || plane->_AvoidingLock) return;
  const eng::Vec3 toward = other.transform().position() - transform().position();
  // The height difference is dropped so that only the bearing counts. An angle of 30 degrees, the
  // other being on the right, sends the plane left; -30 or exactly 0 sends it right.
  const float side =
      eng::math::signedAngle(transform().forward(), eng::Vec3{toward.x, 0, toward.z}, eng::math::kUp);
  plane->_AvoidingToRight = !(side > 0);
  plane->_AvoidingLock = true;
  plane->_AvoidingLockTimer = 0;
}

void PlanePathTrigger::onTriggerExit(eng::Collider& other) {
  if (!other.object().compareTag(kTag)) return;
  SoldierWW1_Plane* plane = _MyPlane.get();
  if (!plane) return;
  plane->_AvoidingLock = false;
  plane->_AvoidingLockTimer = 0;
}

void PlanePathTrigger::onDestroy() {
  // When the whole scene is going the list is left alone; a volume removed from a loaded scene has
  // to be taken out of it.
  if (!runtime().scenes().isLoaded()) return;
  if (GameController* hub = GameController::_I.get()) hub->UnregisterPlanePathTrigger(this);
}

void PlanePathTrigger::describe(eng::Binder<PlanePathTrigger>& b) {
  b.base<eng::Component>().field("_MyPlane", &PlanePathTrigger::_MyPlane);
}

}  // namespace game
