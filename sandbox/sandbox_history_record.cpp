#include "sandbox/sandbox_history_record.hpp"

#include <algorithm>
#include <utility>

#include "engine/runtime/object.hpp"
#include "sandbox/sandbox_history.hpp"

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
  _ActualRoadWaypointIndex = std::max(0, index);
  _ActualRoadStyleId = std::max(0, styleId);
  _HasRoadState = roadId > 0;
}

void SandboxHistoryRecord::CaptureRoadState() {
  int roadId = 0, index = 0, styleId = 0;
  if (SandboxHistory::TryParseRoadCheckpointText(_CheckpointText, roadId, index, styleId))
    SetRoadState(roadId, index, styleId);
}

}  // namespace game
