#pragma once
// PlayerCoverPointsManager: shows and hides the markers that only the editor needs (cover point visuals,
// text trigger and first-person start trigger markers, path points with their link lines), and the two
// take-cover buttons of a sandbox battle. The battle start and the end of a load hide the markers; the
// editor's view buttons show them again, all or one kind at a time.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class PlayerCoverPointsManager : public eng::Component {
 public:
  eng::Ref<eng::Object> _TakeCoverButtonFPS;
  eng::Ref<eng::Object> _TakeCoverButtonRTS;

  // Cover points, text triggers, start triggers and path points, in that order.
  void SetEntitiesState(bool isActive);
  void ShowSpecialEntities() { SetEntitiesState(true); }
  void HideSpecialEntities() { SetEntitiesState(false); }
  void SetTakeCoverButtonsActive(bool isActive);

  void SetCoverPointsState(bool isActive);
  void SetTextTriggersState(bool isActive);
  void SetFpsTriggersState(bool isActive);
  // A shown point redraws its link line; a hidden one switches its line off.
  void SetWaypointsState(bool isActive);

  void ShowOnlyCoverPoints();
  void ShowOnlyTextTriggers();
  void ShowOnlyFpsTriggers();
  void ShowOnlyWaypoints();

  void ShowCoverPoints() { SetCoverPointsState(true); }
  void HideCoverPoints() { SetCoverPointsState(false); }
  void ShowTextTriggers() { SetTextTriggersState(true); }
  void HideTextTriggers() { SetTextTriggersState(false); }
  void ShowFpsTriggers() { SetFpsTriggersState(true); }
  void HideFpsTriggers() { SetFpsTriggersState(false); }
  void ShowWaypoints() { SetWaypointsState(true); }
  void HideWaypoints() { SetWaypointsState(false); }

  static void describe(eng::Binder<PlayerCoverPointsManager>& b);
};

}  // namespace game
