#pragma once
// SandboxHistory: the editor's one linear undo history and the issuer of object ids. Recorders (the ghost's
// drop, the placed items' and units' edit tools, the line tools) append steps themselves after ClearRedo;
// undo walks a cursor back from the newest step and reverses one step, redo replays it. A pick-up and its
// drop are two steps of one id that undo and redo together. Steps find their object through its id: an
// object that undo or redo makes again is given the id, and every step of the id follows it.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"
#include "engine/runtime/routine.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class SandboxController;
class SandboxHistoryRecord;
class TransformRecord;

class SandboxHistory : public eng::Component {
 public:
  // The next object id, one counter for the whole run: scene loads keep it, a save's load sets it.
  static inline int _nextId = 0;
  int _ActualId = 0;  // id of the object last picked up or deleted; the drop after a pick-up reuses it
  std::vector<std::shared_ptr<SandboxHistoryRecord>> _SandboxHistoryRecords;  // oldest first
  int _BackSteps = 0;  // how many of the newest steps are undone (the redo tail)
  eng::Ref<eng::Object> undoButton;
  eng::Ref<eng::Object> redoButton;
  bool _RoadRebuildQueued = false;
  std::set<int> _RoadReindexQueuedIds;

  static int GenerateId() { return _nextId++; }

  // Drops the undone tail before a new step is recorded, so the history never branches.
  void ClearRedo();
  void Back();
  void Redo();
  // Undo shows while there is a step to undo, redo while a step is undone.
  void UpdateButtons();

  bool CanUndo() const;
  bool CanRedo() const { return _BackSteps > 0; }
  bool IsAtLatestStep() const { return _BackSteps == 0; }
  bool IsAtOldestStep() const;

  // Road point text "road_index_style": decimal integers joined by "_", the style optional (0 when it is
  // missing or not a number). Fails unless the road id is above 0.
  static bool TryParseRoadCheckpointText(const std::string& text, int& roadId, int& index, int& styleId);

  // Road points in the history. A road point's step remembers where the point stood in its road, so that
  // undo and redo put it back there; the road placing cursor follows the history position.
  // The object is a placed road point.
  static bool IsRoadWaypoint(const eng::Object* o);
  // The step is about a road point: its live object, or else the template of its catalogue entry, is one.
  static bool ShouldTouchRoad(const SandboxHistoryRecord& r);
  // The road of a step: from its text, else its road state, else the object's road point; 0 for none.
  static int GetRoadId(const SandboxHistoryRecord& r, const eng::Object* o);
  // The point's road, index and style go into the step (its text included) while the point has a road.
  static void SaveRoadStateFromObject(SandboxHistoryRecord& r, const eng::Object* o);
  // A road point just made again by undo or redo takes the step's road data (the cursor's road when the
  // step has none); the cursor then continues that road at its next free index.
  static void ApplyRoadDataToInstantiatedItem(eng::Object* o, SandboxHistoryRecord& r);
  static void RestoreRoadStateFromRecord(const SandboxHistoryRecord& r);
  // The cursor takes the road of the newest applied road-point step that is not a deletion.
  void RestoreRoadStateForCurrentHistoryPosition();
  // One frame later the queued roads are renumbered and all roads rebuilt once, however many road steps
  // were undone or redone in between.
  void QueueRoadRebuildNextFrame(int roadId);

  void onStart() override { UpdateButtons(); }

  static void describe(eng::Binder<SandboxHistory>& b);

 private:
  int count() const { return static_cast<int>(_SandboxHistoryRecords.size()); }
  // A carried ghost is on the move: the drop still has to record, so the history stays as it is.
  bool carrying() const;
  // Removes the step's live object and clears every step that points at it.
  void removeLiveObject(SandboxHistoryRecord& r);
  // Makes the step's object again at `pose` from its catalogue entry, with the step's id, text, entry and
  // side, and points every step of the id at it. Nothing when the kind is outside the catalogue.
  void recreate(SandboxHistoryRecord& r, const TransformRecord& pose);
  // Sets the pose of a step's live object; a road point remembers its place and queues its road.
  void applyStepPose(SandboxHistoryRecord& r, const TransformRecord& pose);
  eng::Routine rebuildRoadsNextFrame();
  static void applyPose(eng::Object& o, const TransformRecord& pose);
};

}  // namespace game
