/*
 * Builds an undo step and decides whether an edit is worth keeping. The constructor stores the
 * step and then calls CaptureRoadState, which picks one source of road data and hands it to
 * SetRoadState. CloseEditRecord ends an edit: it compares the recorded start pose with the present
 * one through PoseChanged, and a real change goes to the history. Lengths decide for position and
 * scale, an angle for rotation.
 */
#include "sandbox/sandbox_history_record.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/transform.hpp"
#include "sandbox/sandbox_history.hpp"
#include "terrain/roads/road_system.hpp"
#include "terrain/roads/road_waypoint.hpp"

namespace game {

SandboxHistoryRecord::SandboxHistoryRecord(int id, eng::Object* sandboxItemInScene,
                                           int indexOfSandboxItemInSandboxItems,
                                           const eng::Transform* startTransform,
                                           const eng::Transform* endTransform, bool newInstation, bool destroyed,
                                           GlobalEnums::Faction faction, std::string checkpointText)
    : _Id(id),
      _SandboxItemInScene(sandboxItemInScene),
      _IndexOfSandboxItemInSandboxItems(indexOfSandboxItemInSandboxItems),
      _StartTransform(startTransform),
      _EndTransform(endTransform),
      _NewInstation(newInstation),
      _Destroyed(destroyed),
      _Faction(faction),
      _CheckpointText(std::move(checkpointText)) {
  CaptureRoadState();
}

void SandboxHistoryRecord::SetRoadState(int roadId, int index, int styleId) {
  _ActualRoadId = roadId;
  // Road 5 with index -1 is kept as index 0. The road id itself is stored unclamped, so readers go
  // by the flag set below.
  _ActualRoadWaypointIndex = std::max(0, index);
  _ActualRoadStyleId = std::max(0, styleId);
  _HasRoadState = roadId > 0;
}

void SandboxHistoryRecord::CaptureRoadState() {
  int roadId = 0, index = 0, styleId = 0;
  if (SandboxHistory::TryParseRoadCheckpointText(_CheckpointText, roadId, index, styleId)) {
    SetRoadState(roadId, index, styleId);
    return;
  }
  const eng::Object* o = _SandboxItemInScene.get();
  if (const RoadWaypoint* point = o ? o->getComponent<RoadWaypoint>() : nullptr; point && point->RoadId > 0) {
    SetRoadState(point->RoadId, point->Index, point->RoadStyleId);
    // Road 3, point 7, style 1 becomes "3_7_1".
    _CheckpointText = std::to_string(point->RoadId) + "_" + std::to_string(point->Index) + "_" +
                      std::to_string(point->RoadStyleId);
    return;
  }
  // Any other step carries the road cursor of its moment, so that undo can put the cursor back.
  if (const RoadSystem* roads = RoadSystem::_I.get())
    SetRoadState(roads->_ActualRoadId, roads->_ActualRoadWaypointIndex, roads->_ActualRoadStyleId);
}

namespace {

constexpr float kPositionThreshold = 0.001f;
constexpr float kScaleThreshold = 0.001f;
constexpr float kTurnThresholdDegrees = 0.1f;
constexpr float kSameRotationDot = 0.999999f;

float turnDegrees(const eng::Quat& a, const eng::Quat& b) {
  // q and -q are the same rotation, hence the absolute value. Rounding can push the dot product
  // just above 1, where acos gives NaN, hence the cap.
  const float d = std::min(std::fabs(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z), 1.0f);
  // A dot product of 0.999999 is a turn of about 0.16 degrees; smaller turns come back as 0.
  if (d > kSameRotationDot) return 0;
  return 2.0f * std::acos(d) * 57.29578f;
}

}  // namespace

bool PoseChanged(const TransformRecord& start, const eng::Transform& now) {
  if (glm::length(now.position() - start._Position) > kPositionThreshold) return true;
  if (turnDegrees(start._Rotation, now.rotation()) > kTurnThresholdDegrees) return true;
  return glm::length(now.localScale() - start._Scale) > kScaleThreshold;
}

void CloseEditRecord(std::shared_ptr<SandboxHistoryRecord>& record, const eng::Transform& now,
                     SandboxHistory* history) {
  if (record && history && PoseChanged(record->_StartTransform, now)) {
    record->_EndTransform = TransformRecord(&now);
    history->ClearRedo();
    history->_SandboxHistoryRecords.push_back(record);
  }
  if (history) history->UpdateButtons();
  // Empties the caller's pointer even without a history, so a second call for the same edit
  // records nothing.
  record.reset();
}

}  // namespace game
