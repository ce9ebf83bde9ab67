/*
 * Switches the editor markers of cover points, text triggers, first-person triggers and path
 * points, and separately the two take-cover buttons. SetEntitiesState passes one state to all four
 * kinds of marker, and the ShowOnly methods hide everything through it before showing their own
 * kind again. The manager keeps no record of what is shown; the state lives in the switched
 * objects themselves. Each kind is looked up afresh per call, so markers added later keep their
 * own state until the next call.
 */
#include "sandbox/player_cover_points_manager.hpp"

#include <memory>
#include <vector>

#include "battlefield/cover_position.hpp"
#include "battlefield/way.hpp"
#include "battlefield/way_point.hpp"
#include "battlefield/way_points_manager.hpp"
#include "core/game_controller.hpp"
#include "engine/content/binder.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/runtime/runtime.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "control/sandbox_fps_unit_trigger.hpp"
#include "sandbox/sandbox_text_trigger.hpp"

namespace game {

namespace {

void setShown(const eng::Ref<eng::Object>& o, bool shown) {
  if (eng::Object* object = o.get()) object->setActive(shown);
}

// The trigger markers are touched just where the hub has a sandbox controller. Cover points need
// no more than the hub, and path points no more than their manager.
bool sandboxScene(const GameController* hub) { return hub && hub->_SandboxController; }

}  // namespace

void PlayerCoverPointsManager::SetEntitiesState(bool isActive) {
  SetCoverPointsState(isActive);
  SetTextTriggersState(isActive);
  SetFpsTriggersState(isActive);
  SetWaypointsState(isActive);
}

// Not part of SetEntitiesState, so showing or hiding markers leaves both buttons as they are.
void PlayerCoverPointsManager::SetTakeCoverButtonsActive(bool isActive) {
  setShown(_TakeCoverButtonFPS, isActive);
  setShown(_TakeCoverButtonRTS, isActive);
}

void PlayerCoverPointsManager::SetCoverPointsState(bool isActive) {
  const GameController* hub = GameController::_I.get();
  if (!hub) return;
  // A copy: switching a marker may start or end a point, which edits the hub's lists.
  std::vector<eng::Ref<CoverPosition>> points = hub->_CoverPositions;
  // Both sides' points go into one list, so a single loop gives them the same state.
  points.insert(points.end(), hub->_CoverPositionsEnemy.begin(), hub->_CoverPositionsEnemy.end());
  // Each reference is resolved when its turn comes, so a point that ended earlier in the loop is
  // skipped.
  for (const eng::Ref<CoverPosition>& point : points)
    if (const CoverPosition* p = point.get()) setShown(p->_Visual, isActive);
}

void PlayerCoverPointsManager::SetTextTriggersState(bool isActive) {
  if (!sandboxScene(GameController::_I.get())) return;
  for (const SandboxTextTrigger* trigger : eng::findObjectsOfType<SandboxTextTrigger>())
    setShown(trigger->_EditorVisual, isActive);
}

void PlayerCoverPointsManager::SetFpsTriggersState(bool isActive) {
  if (!sandboxScene(GameController::_I.get())) return;
  for (const SandboxFpsUnitTrigger* trigger : eng::findObjectsOfType<SandboxFpsUnitTrigger>())
    setShown(trigger->_EditorVisual, isActive);
}

void PlayerCoverPointsManager::SetWaypointsState(bool isActive) {
  const WayPointsManager* manager = WayPointsManager::_I.get();
  if (!manager) return;
  // Copies again, of the ways and below of each way's points, so that a list edited while points
  // are switched can't upset the loops. The shared pointers also keep each way alive until the
  // end.
  const std::vector<std::shared_ptr<Way>> ways = manager->_Ways;
  for (const std::shared_ptr<Way>& way : ways) {
    if (!way) continue;
    const std::vector<eng::Ref<WayPoint>> points = way->_WayPoints;
    for (const eng::Ref<WayPoint>& ref : points) {
      WayPoint* point = ref.get();
      if (!point) continue;
      setShown(point->_EditorVisual, isActive);
      // A disabled point also stops redrawing its line every late step.
      point->setEnabled(isActive);
      // A shown point is enabled first and then refreshes its link at once, without waiting for
      // its next late step. For a hidden point the line must be switched off here, because the
      // disabled point no longer updates it.
      if (isActive) {
        point->UpdateLinkVisual();
      } else if (eng::LineRenderer* line = point->getComponent<eng::LineRenderer>()) {
        line->setEnabled(false);
      }
    }
  }
}

// The order matters in all four ShowOnly methods: hiding last would also hide the kind just shown.
// The wanted markers are therefore switched off and on again within one call, even if they were
// already visible.
void PlayerCoverPointsManager::ShowOnlyCoverPoints() {
  SetEntitiesState(false);
  SetCoverPointsState(true);
}

void PlayerCoverPointsManager::ShowOnlyTextTriggers() {
  SetEntitiesState(false);
  SetTextTriggersState(true);
}

void PlayerCoverPointsManager::ShowOnlyFpsTriggers() {
  SetEntitiesState(false);
  SetFpsTriggersState(true);
}

// Here the points themselves are disabled and enabled again, and the second call refreshes their
// links.
void PlayerCoverPointsManager::ShowOnlyWaypoints() {
  SetEntitiesState(false);
  SetWaypointsState(true);
}

void PlayerCoverPointsManager::describe(eng::Binder<PlayerCoverPointsManager>& b) {
  using P = PlayerCoverPointsManager;
  // Just the two buttons are bound as fields. The methods are bound under the quoted names, so a
  // method renamed in C++ must keep its string wherever data still uses the old name.
  b.base<eng::Component>()
      .field("_TakeCoverButtonFPS", &P::_TakeCoverButtonFPS)
      .field("_TakeCoverButtonRTS", &P::_TakeCoverButtonRTS)
      .method("SetEntitiesState", &P::SetEntitiesState)
      .method("ShowSpecialEntities", &P::ShowSpecialEntities)
      .method("HideSpecialEntities", &P::HideSpecialEntities)
      .method("SetTakeCoverButtonsActive", &P::SetTakeCoverButtonsActive)
      .method("SetCoverPointsState", &P::SetCoverPointsState)
      .method("SetTextTriggersState", &P::SetTextTriggersState)
      .method("SetFpsTriggersState", &P::SetFpsTriggersState)
      .method("SetWaypointsState", &P::SetWaypointsState)
      .method("ShowOnlyCoverPoints", &P::ShowOnlyCoverPoints)
      .method("ShowOnlyTextTriggers", &P::ShowOnlyTextTriggers)
      .method("ShowOnlyFpsTriggers", &P::ShowOnlyFpsTriggers)
      .method("ShowOnlyWaypoints", &P::ShowOnlyWaypoints)
      .method("ShowCoverPoints", &P::ShowCoverPoints)
      .method("HideCoverPoints", &P::HideCoverPoints)
      .method("ShowTextTriggers", &P::ShowTextTriggers)
      .method("HideTextTriggers", &P::HideTextTriggers)
      .method("ShowFpsTriggers", &P::ShowFpsTriggers)
      .method("HideFpsTriggers", &P::HideFpsTriggers)
      .method("ShowWaypoints", &P::ShowWaypoints)
      .method("HideWaypoints", &P::HideWaypoints);
}

}  // namespace game
