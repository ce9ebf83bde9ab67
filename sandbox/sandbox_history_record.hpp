#pragma once
// SandboxHistoryRecord: one step of the editor's undo history, shared by the recorder that opens it (an
// edit is opened at the press and appended at the release) and the history list. A step either created
// its object, removed it, or changed its pose (neither flag); never both.
#include <memory>
#include <string>

#include "core/enums/global_enums.hpp"
#include "engine/runtime/ref.hpp"
#include "sandbox/transform_record.hpp"

namespace eng {
class Object;
class Transform;
}  // namespace eng

namespace game {

class SandboxHistory;

class SandboxHistoryRecord {
 public:
  int _Id = 0;                                 // object id; every step of one object shares it
  eng::Ref<eng::Object> _SandboxItemInScene;   // the live object of that id, while it exists
  int _IndexOfSandboxItemInSandboxItems = 0;   // the object's kind: its entry's place in the catalogue
  TransformRecord _StartTransform;             // pose before the step
  TransformRecord _EndTransform;               // pose after it
  bool _NewInstation = false;                  // the step created the object
  bool _Destroyed = false;                     // the step removed it
  GlobalEnums::Faction _Faction = GlobalEnums::Faction::Neutral;  // a unit's side
  std::string _CheckpointText;                 // the object's text at the step
  bool _HasRoadState = false;                  // the road fields below hold a road (id above 0)
  int _ActualRoadId = 0;
  int _ActualRoadWaypointIndex = 0;
  int _ActualRoadStyleId = 0;

  // A missing transform records the neutral pose. The road state is captured last, from the text given
  // here: recorders that set the text afterwards leave the capture an empty one.
  SandboxHistoryRecord(int id, eng::Object* sandboxItemInScene, int indexOfSandboxItemInSandboxItems,
                       const eng::Transform* startTransform, const eng::Transform* endTransform, bool newInstation,
                       bool destroyed, GlobalEnums::Faction faction, std::string checkpointText);

  // Index and style never go below 0; a road id of 0 or less means no road.
  void SetRoadState(int roadId, int index, int styleId);
  // The first that applies: a text in the road form; the object's road point while it has a road (the
  // text then rewritten in the road form); the road system's placing cursor; else nothing.
  void CaptureRoadState();
};

// Whether an edit moved its object enough to be worth an undo step: more than 0.001 of position, of local
// scale, or a turn of more than 0.1 degree. Rotations whose dot product is within 0.000001 of one count as
// equal, so a hand that barely shook records nothing.
bool PoseChanged(const TransformRecord& start, const eng::Transform& now);

// Closes the edit opened at a press (items and units alike): a changed pose becomes the step's end pose and
// the step is recorded after the redo tail is dropped. Either way the undo and redo buttons are refreshed
// and the record is released.
void CloseEditRecord(std::shared_ptr<SandboxHistoryRecord>& record, const eng::Transform& now,
                     SandboxHistory* history);

}  // namespace game
