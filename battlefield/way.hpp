#pragma once
// Way: a unit path, the ordered points its registered units walk, drive or fly to. A plain object owned by
// the path manager's list and shared with the units that follow it (their _MyWay), so a unit keeps a way
// the list has dropped. Points and units are weak: a destroyed one reads as an empty slot.
#include <memory>
#include <vector>

#include "core/enums/global_enums.hpp"
#include "engine/runtime/ref.hpp"

namespace game {

class SoldierWW1;
class WayPoint;

enum class WayType : int32_t { FPS = 0, Ally = 1, Enemy = 2 };
enum class WayMode : int32_t { OneWay = 0, Loop = 1, PingPong = 2 };

class Way : public std::enable_shared_from_this<Way> {
 public:
  int _WayIndex = 0;  // its position in the manager's list
  WayType _WayType = WayType::FPS;
  WayMode _WayMode = WayMode::OneWay;
  bool _PingPongForward = true;
  // Travel order. While a saved scene loads, slots of points not started yet are empty.
  std::vector<eng::Ref<WayPoint>> _WayPoints;
  std::vector<eng::Ref<SoldierWW1>> _WayRegisteredSoldiers;
  // May equal the point count: a finished one-way path.
  int _CurrentWaypointIndex = 0;

  Way() = default;
  Way(int index, WayType type) : _WayIndex(index), _WayType(type) {}

  int pointCount() const { return static_cast<int>(_WayPoints.size()); }
  bool hasEmptySlot() const;
  WayPoint* lastPoint() const;

  // Null for an empty way or an index outside the list.
  WayPoint* GetCurrentWaypoint() const;
  // Moves the current point on by the mode and gives the infantry Offense, or HoldPosition at the end of
  // a one-way path. Returns the new current point.
  WayPoint* AdvanceToNextWaypoint();
  // Once per unit; the unit takes this way as its path.
  void RegisterSoldier(SoldierWW1* soldier);
  // Infantry (crews included) get the command; vehicles read the current point themselves.
  void RefreshCommand(GlobalEnums::Command pCommand);

 private:
  void issue(GlobalEnums::Command command);
};

}  // namespace game
