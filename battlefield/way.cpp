/*
 * Moves a path's current point along its list and passes the matching order to the units on it.
 * AdvanceToNextWaypoint picks the new index by the way's mode, then issue() sends the command
 * through the manager, which calls back into RefreshCommand; without a manager it goes there
 * directly. Progress is held in _CurrentWaypointIndex and, for PingPong, in _PingPongForward.
 */
#include "battlefield/way.hpp"

#include "battlefield/way_point.hpp"
#include "battlefield/way_points_manager.hpp"
#include "units/soldier_ww1.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace game {

using GlobalEnums::Command;

bool Way::hasEmptySlot() const {
  for (const auto& p : _WayPoints)
    if (!p) return true;
  return false;
}

WayPoint* Way::lastPoint() const { return _WayPoints.empty() ? nullptr : _WayPoints.back().get(); }

WayPoint* Way::GetCurrentWaypoint() const {
  if (_CurrentWaypointIndex < 0 || _CurrentWaypointIndex >= pointCount()) return nullptr;
  return _WayPoints[static_cast<size_t>(_CurrentWaypointIndex)].get();
}

WayPoint* Way::AdvanceToNextWaypoint() {
  const int n = pointCount();
  if (n == 0) return nullptr;
  switch (_WayMode) {
    case WayMode::OneWay:
      if (_CurrentWaypointIndex >= n) return GetCurrentWaypoint();  // finished: no command either
      // With three points the index runs 0, 1, 2, 3; the step to 3 sends HoldPosition and returns
      // null.
      ++_CurrentWaypointIndex;
      issue(_CurrentWaypointIndex < n ? Command::Offense : Command::HoldPosition);
      break;
    case WayMode::Loop:
      _CurrentWaypointIndex = _CurrentWaypointIndex + 1 >= n ? 0 : _CurrentWaypointIndex + 1;
      issue(Command::Offense);
      break;
    case WayMode::PingPong:
      if (n >= 2) {
        if (_PingPongForward) {
          // With three points the index goes 0, 1, 2, 1, 0, 1; the direction flips on reaching
          // either end.
          if (++_CurrentWaypointIndex >= n - 1) {
            _CurrentWaypointIndex = n - 1;
            _PingPongForward = false;
          }
        } else if (--_CurrentWaypointIndex <= 0) {
          _CurrentWaypointIndex = 0;
          _PingPongForward = true;
        }
      }
      issue(Command::Offense);
      break;
  }
  return GetCurrentWaypoint();
}

void Way::issue(Command command) {
  if (WayPointsManager* manager = WayPointsManager::_I.get())
    manager->UpdateWaySoldiers(*this, command);
  else
    RefreshCommand(command);
}

void Way::RegisterSoldier(SoldierWW1* soldier) {
  if (!soldier) return;
  for (const auto& s : _WayRegisteredSoldiers)
    if (s.get() == soldier) return;
  _WayRegisteredSoldiers.emplace_back(soldier);
  // lock() gives null unless a shared_ptr owns this way, so create ways with make_shared.
  soldier->SetMyWay(weak_from_this().lock());
}

void Way::RefreshCommand(Command pCommand) {
  // A command may lead a unit to leave the list; walk a copy.
  const auto soldiers = _WayRegisteredSoldiers;
  for (const auto& s : soldiers) {
    if (!s) continue;
    if (auto* infantry = s->getComponent<SoldierWW1_Soldier>()) infantry->SetCommand(pCommand);
  }
}

}  // namespace game
