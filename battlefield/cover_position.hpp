#pragma once
// CoverPosition: one cover point of a side. It keeps itself in the hub's cover list of its side from its
// first frame until it is destroyed: `_CoverPositionsEnemy` for the opposing side, `_CoverPositions` for
// the player's side and neutral points. The infantry cover search and the cover generator read those lists.
#include "core/enums/global_enums.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class CoverPosition : public eng::Component {
 public:
  int _Occupancy = 0;  // infantry units that chose this point; kept by the infantry
  int _Capacity = 0;   // stored with the point; no battle rule reads it
  GlobalEnums::Faction _Faction = GlobalEnums::Faction::Neutral;  // the side the point serves
  GlobalEnums::TypeOfCoverPosition _Type = GlobalEnums::TypeOfCoverPosition::None;
  GlobalEnums::CoverPose _CoverPose = GlobalEnums::CoverPose::Unchanged;  // the pose taken on arrival
  eng::Ref<eng::Object> _Visual;  // the editor marker
  eng::LayerMask _Terrain = 0;    // the ground layers the point snaps to
  bool _Occupied = false;         // claim flag of the random enemy-cover choice
  float _PlacingYOffset = 0;      // height above the ground after snapping

  // Snaps the point onto the ground below it, raised by _PlacingYOffset (0.2 m in the sandbox); with no
  // ground within reach it stays where it is.
  void RaycastHitOnGround();
  // Shows or hides the editor marker.
  void SwitchHideVisibilityVisually();

  void onStart() override;
  void onDestroy() override;

  static void describe(eng::Binder<CoverPosition>& b);
};

}  // namespace game
