/*
 * Enabling the selector starts the countdown to its object's removal; until then each trigger
 * contact is traced to a soldier, checked for life and side, and handed to the way that the
 * waypoint's index names at that moment.
 */
#include "battlefield/waypoint_unit_selector.hpp"

#include "battlefield/way_point.hpp"
#include "battlefield/way_points_manager.hpp"
#include "engine/content/binder.hpp"
#include "engine/physics/collider.hpp"
#include "engine/runtime/runtime.hpp"
#include "units/soldier_ww1.hpp"

namespace game {

using GlobalEnums::Faction;

void WaypointUnitSelector::onEnable() { eng::destroy(&object(), kLifetime); }

void WaypointUnitSelector::onTriggerEnter(eng::Collider& other) {
  // Contacts reach disabled components too; only a selector that was switched on may register.
  if (!isActiveAndEnabled() || isDestroying()) return;
  const WayPoint* point = _MyWaypoint.get();
  WayPointsManager* manager = WayPointsManager::_I.get();
  // The collider may belong to a child of the soldier, so one soldier with several colliders can
  // reach RegisterSoldier more than once.
  SoldierWW1* s = other.getComponentInParent<SoldierWW1>();
  if (!point || !manager || !s || !s->_IsAlive) return;
  const bool mySide = (s->_Faction == Faction::Ally && point->_WayType == WayType::Ally) ||
                      (s->_Faction == Faction::Enemy && point->_WayType == WayType::Enemy);
  if (!mySide) return;
  // Looked up at contact time because ways get renumbered; without a way at the index the contact
  // is dropped.
  if (Way* way = manager->wayAt(point->_WayIndex)) way->RegisterSoldier(s);
}

void WaypointUnitSelector::describe(eng::Binder<WaypointUnitSelector>& b) {
  b.base<eng::Component>().field("_MyWaypoint", &WaypointUnitSelector::_MyWaypoint);
}

}  // namespace game
