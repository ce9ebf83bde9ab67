/*
 * Undoes and redoes editor steps by walking _BackSteps over a list of records, each holding a
 * start and an end pose. Back and Redo pick the record at the cursor and, by its creation and
 * deletion flags, remove the live object, make it again or set its pose. Road points take an extra
 * path: their road, index and style are copied between the point, the record and the RoadSystem
 * cursor, and the affected road is queued for a rebuild one frame later. Object ids tie the steps
 * together, so a remade object is found again by every step that shares its id.
 */
#include "sandbox/sandbox_history.hpp"

#include <algorithm>
#include <charconv>
#include <utility>
#include <string_view>

#include "core/game_controller.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/runtime/runtime.hpp"
#include "sandbox/item.hpp"
#include "sandbox/sandbox_history_record.hpp"
#include "sandbox/sandbox_item.hpp"
#include "terrain/roads/road_system.hpp"
#include "terrain/roads/road_waypoint.hpp"
#include "units/soldier_ww1.hpp"

namespace game {

namespace {

// Null when there is no hub or the hub has no sandbox controller; callers check before using it.
SandboxController* sandboxController() {
  const GameController* hub = GameController::_I.get();
  return hub ? hub->SandboxController() : nullptr;
}

// Succeeds only if the whole text is a number: "12" gives 12, while "12a", an empty text or an
// overflowing value fails and leaves out untouched. The leading plus is stripped because
// std::from_chars does not accept one.
bool parseInt(std::string_view s, int& out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  int value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  out = value;
  return true;
}

bool isCreation(const SandboxHistoryRecord& r) { return r._NewInstation; }
bool isDeletion(const SandboxHistoryRecord& r) { return r._Destroyed; }

// A destroyed object can still be read until the frame ends, so it is ruled out here.
RoadWaypoint* roadPointOf(const eng::Object* o) {
  return o && !o->isDestroying() ? o->getComponent<RoadWaypoint>() : nullptr;
}

std::string roadText(int roadId, int index, int styleId) {
  return std::to_string(roadId) + "_" + std::to_string(index) + "_" + std::to_string(styleId);
}

}  // namespace

// "7_3_2" gives road 7, index 3, style 2; "7_3" and "7_3_x" give style 0; "0_3" fails. The outputs
// are zeroed first but may be partly filled on failure ("7_x" leaves roadId at 7), so use them
// only when the result is true.
bool SandboxHistory::TryParseRoadCheckpointText(const std::string& text, int& roadId, int& index, int& styleId) {
  roadId = index = styleId = 0;
  if (text.empty()) return false;
  std::vector<std::string_view> parts;
  std::string_view rest = text;
  for (size_t cut; (cut = rest.find('_')) != std::string_view::npos; rest.remove_prefix(cut + 1))
    parts.push_back(rest.substr(0, cut));
  // The loop stops at the last underscore, so the final piece is added here; for "7_" it is empty
  // and the index fails to parse.
  parts.push_back(rest);
  if (parts.size() < 2) return false;
  if (!parseInt(parts[0], roadId) || !parseInt(parts[1], index)) return false;
  if (parts.size() > 2 && !parseInt(parts[2], styleId)) styleId = 0;
  return roadId > 0;
}

bool SandboxHistory::IsRoadWaypoint(const eng::Object* o) {
  const Item* item = o ? o->getComponent<Item>() : nullptr;
  return item && item->_IsRoadWaypoint;
}

bool SandboxHistory::ShouldTouchRoad(const SandboxHistoryRecord& r) {
  if (const eng::Object* live = r._SandboxItemInScene.get()) return IsRoadWaypoint(live);
  const SandboxController* sandbox = sandboxController();
  if (!sandbox) return false;
  const int kind = r._IndexOfSandboxItemInSandboxItems;
  if (kind < 0 || kind >= static_cast<int>(sandbox->_ListOfSandboxItem.size())) return false;
  const SandboxItem* entry = sandbox->_ListOfSandboxItem[static_cast<size_t>(kind)].get();
  return entry && IsRoadWaypoint(entry->_SandboxPrefab.get());
}

int SandboxHistory::GetRoadId(const SandboxHistoryRecord& r, const eng::Object* o) {
  int roadId = 0, index = 0, styleId = 0;
  if (TryParseRoadCheckpointText(r._CheckpointText, roadId, index, styleId)) return roadId;
  if (r._HasRoadState && r._ActualRoadId > 0) return r._ActualRoadId;
  if (const RoadWaypoint* point = o ? o->getComponent<RoadWaypoint>() : nullptr) return point->RoadId;
  return 0;
}

void SandboxHistory::SaveRoadStateFromObject(SandboxHistoryRecord& r, const eng::Object* o) {
  const RoadWaypoint* point = o ? o->getComponent<RoadWaypoint>() : nullptr;
  if (!point || point->RoadId <= 0) return;
  // State and text are written together because GetRoadId and ApplyRoadDataToInstantiatedItem read
  // the text first and use the fields only when it does not parse.
  r.SetRoadState(point->RoadId, point->Index, point->RoadStyleId);
  r._CheckpointText = roadText(point->RoadId, point->Index, point->RoadStyleId);
}

void SandboxHistory::ApplyRoadDataToInstantiatedItem(eng::Object* o, SandboxHistoryRecord& r) {
  RoadWaypoint* point = roadPointOf(o);
  if (!point) return;
  int roadId = 0, index = 0, styleId = 0;
  if (!TryParseRoadCheckpointText(r._CheckpointText, roadId, index, styleId)) {
    roadId = r._ActualRoadId;
    index = r._ActualRoadWaypointIndex;
    styleId = r._ActualRoadStyleId;
  }
  RoadSystem* roads = RoadSystem::_I.get();
  if (roadId <= 0 && roads) roadId = roads->_ActualRoadId;
  index = std::max(0, index);
  styleId = std::max(0, styleId);
  point->SetData(roadId, index, styleId);
  // The values actually used, after fallback and clamping, go back into the record, so the next
  // undo or redo of this step starts from them.
  r.SetRoadState(roadId, index, styleId);
  r._CheckpointText = roadText(roadId, index, styleId);
  if (!roads) return;
  roads->_ActualRoadId = roadId;
  roads->_ActualRoadStyleId = styleId;
  roads->_ActualRoadWaypointIndex = roads->GetNextWaypointIndex(roadId);
}

void SandboxHistory::RestoreRoadStateFromRecord(const SandboxHistoryRecord& r) {
  RoadSystem* roads = RoadSystem::_I.get();
  if (!r._HasRoadState || !roads) return;
  roads->_ActualRoadId = r._ActualRoadId;
  roads->_ActualRoadStyleId = std::max(0, r._ActualRoadStyleId);
  roads->_ActualRoadWaypointIndex = roads->GetNextWaypointIndex(r._ActualRoadId);
}

void SandboxHistory::RestoreRoadStateForCurrentHistoryPosition() {
  if (_BackSteps >= count()) return;
  // Starts at the newest applied step: with 5 records and 2 undone, i begins at 2. If no step
  // qualifies, the cursor stays as it is.
  for (int i = count() - _BackSteps - 1; i >= 0; --i) {
    const SandboxHistoryRecord* r = _SandboxHistoryRecords[static_cast<size_t>(i)].get();
    if (!r || isDeletion(*r) || !r->_HasRoadState || !ShouldTouchRoad(*r)) continue;
    RestoreRoadStateFromRecord(*r);
    return;
  }
}

void SandboxHistory::QueueRoadRebuildNextFrame(int roadId) {
  // The set merges repeated ids, and the flag below keeps a single routine pending. An id of 0 is
  // not renumbered, but the rebuild still runs.
  if (roadId > 0) _RoadReindexQueuedIds.insert(roadId);
  if (_RoadRebuildQueued) return;
  _RoadRebuildQueued = true;
  startRoutine(rebuildRoadsNextFrame());
}

eng::Routine SandboxHistory::rebuildRoadsNextFrame() {
  // Points destroyed in the queuing frame are gone after this wait, so the rebuild does not meet
  // them.
  co_await eng::waitFrame();
  if (RoadSystem* roads = RoadSystem::_I.get()) {
    const std::set<int> ids = std::exchange(_RoadReindexQueuedIds, {});
    for (const int id : ids) roads->ReindexRoadCheckpointTexts(id);
    roads->RebuildAllRoads(true);
  }
  _RoadRebuildQueued = false;
}

bool SandboxHistory::CanUndo() const { return count() > 0 && _BackSteps < count(); }

bool SandboxHistory::IsAtOldestStep() const { return count() == 0 || _BackSteps >= count(); }

void SandboxHistory::UpdateButtons() {
  if (eng::Object* b = undoButton.get()) b->setActive(CanUndo());
  if (eng::Object* b = redoButton.get()) b->setActive(_BackSteps > 0);
}

void SandboxHistory::ClearRedo() {
  if (_BackSteps > 0 && count() >= _BackSteps) {
    // With 10 records and 3 undone, the 7 oldest stay. The cursor must return to 0 with the cut,
    // or it would count applied steps as undone.
    _SandboxHistoryRecords.resize(static_cast<size_t>(count() - _BackSteps));
    _BackSteps = 0;
  }
  UpdateButtons();
}

// The flag is also set while a line tool is active, so undo and redo wait for that too. Without a
// controller nothing counts as carried.
bool SandboxHistory::carrying() const {
  const SandboxController* sandbox = sandboxController();
  return sandbox && sandbox->_MovingAnyObject;
}

void SandboxHistory::applyPose(eng::Object& o, const TransformRecord& pose) {
  // A digging item takes its trench along, as the edit tools do around every move: the terrain keeps the
  // cut, so a pose set alone would leave it where the object was.
  Item* digger = o.getComponent<Item>();
  if (digger && !digger->_DigOrigin) digger = nullptr;
  // The first Dig call needs the old pose and the second the new pose and scale, so the transform
  // may change only between them.
  if (digger) digger->Dig(true);
  o.transform().setPose(pose._Position, pose._Rotation);
  o.transform().setLocalScale(pose._Scale);
  if (digger) digger->Dig(false);
}

void SandboxHistory::removeLiveObject(SandboxHistoryRecord& r) {
  eng::Object* o = r._SandboxItemInScene.get();
  if (!o) return;
  // The object stays readable until the end of the frame; a further undo or redo in the same frame must
  // already see it gone.
  const eng::Ref<eng::Object> gone = o;
  const bool road = IsRoadWaypoint(o);
  if (road) {
    // Must run before the destroy: the point's current place in its road is what a later recreate
    // reads from the record.
    SaveRoadStateFromObject(r, o);
    // Off at once, so that nothing gathering this frame's road points still finds it.
    o->setActive(false);
  }
  const int roadId = road ? GetRoadId(r, o) : 0;
  eng::destroy(o);
  // Matches by object, not by id, and clears r as well, so a later Back or Redo treats the object
  // as gone.
  for (const auto& step : _SandboxHistoryRecords)
    if (step && step->_SandboxItemInScene == gone) step->_SandboxItemInScene.reset();
  if (road) QueueRoadRebuildNextFrame(roadId);
}

void SandboxHistory::applyStepPose(SandboxHistoryRecord& r, const TransformRecord& pose) {
  eng::Object* o = r._SandboxItemInScene.get();
  if (!o) return;
  applyPose(*o, pose);
  if (!IsRoadWaypoint(o)) return;
  // Read from the live point again, since renumbering may have changed its index after the step
  // was recorded.
  SaveRoadStateFromObject(r, o);
  QueueRoadRebuildNextFrame(GetRoadId(r, o));
}

void SandboxHistory::recreate(SandboxHistoryRecord& r, const TransformRecord& pose) {
  const SandboxController* sandbox = sandboxController();
  if (!sandbox) return;
  const int kind = r._IndexOfSandboxItemInSandboxItems;
  // The kind is a position in the catalogue, so an index outside it, an empty entry or an entry
  // without a prefab makes nothing; the caller still moves its cursor.
  if (kind < 0 || kind >= static_cast<int>(sandbox->_ListOfSandboxItem.size())) return;
  const eng::Asset<SandboxItem> entry = sandbox->_ListOfSandboxItem[static_cast<size_t>(kind)];
  const eng::Object* prefab = entry ? entry->_SandboxPrefab.get() : nullptr;
  if (!prefab) return;
  eng::Object* o = eng::instantiate(*prefab, pose._Position, pose._Rotation);
  if (!o) return;
  o->transform().setLocalScale(pose._Scale);
  // Set before the new object's start, which reads them (a unit joins its side there).
  if (Item* item = o->getComponent<Item>()) {
    item->_Id = r._Id;
    item->_CheckpointText = r._CheckpointText;
    item->_ThisItem = entry;
  }
  if (IsRoadWaypoint(o)) {
    // Runs after the item got the record's text, as this call may rewrite that text in the record
    // from the cursor's road.
    ApplyRoadDataToInstantiatedItem(o, r);
    QueueRoadRebuildNextFrame(GetRoadId(r, o));
  }
  if (SoldierWW1* unit = o->getComponent<SoldierWW1>()) {
    unit->_Id = r._Id;
    unit->_ThisItem = entry;
    unit->_Faction = r._Faction;
  }
  // Matching by id reaches steps whose reference was cleared on removal, so earlier and later
  // edits act on the new object.
  for (const auto& step : _SandboxHistoryRecords)
    if (step && step->_Id == r._Id) step->_SandboxItemInScene = o;
}

// Undoes the step at count - 1 - _BackSteps: with 5 records and none undone, index 4. A creation
// is removed, a deletion is made again at its start pose, and an edit returns to its start pose.
// The cursor moves even when the record is null or its object cannot be made.
void SandboxHistory::Back() {
  if (carrying() || _SandboxHistoryRecords.empty()) {
    UpdateButtons();
    return;
  }
  if (_BackSteps >= count()) return;
  // A copy of the pointer: the new object's creation callbacks may record and so grow the list.
  const std::shared_ptr<SandboxHistoryRecord> held =
      _SandboxHistoryRecords[static_cast<size_t>(count() - 1 - _BackSteps)];
  if (held) {
    SandboxHistoryRecord& r = *held;
    if (!isCreation(r) && ShouldTouchRoad(r)) RestoreRoadStateFromRecord(r);
    if (isCreation(r)) {
      removeLiveObject(r);
    } else if (!isDeletion(r) && r._SandboxItemInScene) {
      applyStepPose(r, r._StartTransform);
    } else {  // a deletion, or an edit whose object has gone since
      recreate(r, r._StartTransform);
    }
  }
  ++_BackSteps;
  // Undoes a pick-up and drop together. With records creation, deletion, creation, all of id 7,
  // undoing index 2 makes _BackSteps 1 and before 1; that deletion has the same id, so Back runs
  // again and the object returns where it was picked up. The nested call handles a deletion, so it
  // goes no deeper.
  if (held && isCreation(*held)) {
    const int before = count() - _BackSteps - 1;
    if (before >= 0) {
      const auto& prev = _SandboxHistoryRecords[static_cast<size_t>(before)];
      if (prev && isDeletion(*prev) && prev->_Id == held->_Id) Back();
    }
  }
  // Comes last because recreate moves the road cursor to the remade point's road, while the cursor
  // has to match the newest step still applied.
  RestoreRoadStateForCurrentHistoryPosition();
  UpdateButtons();
}

// Replays the oldest undone step, at count - _BackSteps: with 5 records and 2 undone, index 3.
// Unlike Back, an edit whose object has gone is not made again; only the cursor moves.
void SandboxHistory::Redo() {
  if (carrying()) {
    UpdateButtons();
    return;
  }
  if (_BackSteps <= 0 || _BackSteps > count()) return;
  const std::shared_ptr<SandboxHistoryRecord> held = _SandboxHistoryRecords[static_cast<size_t>(count() - _BackSteps)];
  if (held) {
    SandboxHistoryRecord& r = *held;
    if (!isDeletion(r) && ShouldTouchRoad(r)) RestoreRoadStateFromRecord(r);
    if (isCreation(r)) {
      recreate(r, r._EndTransform);
    } else if (isDeletion(r)) {
      removeLiveObject(r);
    } else if (r._SandboxItemInScene) {
      applyStepPose(r, r._EndTransform);
    }
  }
  --_BackSteps;
  // Mirror of the pairing in Back: after a replayed deletion, _BackSteps is already lowered, so
  // this index is the following step. If it creates the same id, it is replayed too, and the
  // object does not stay missing between pick-up and drop.
  if (held && isDeletion(*held) && _BackSteps > 0) {
    const auto& next = _SandboxHistoryRecords[static_cast<size_t>(count() - _BackSteps)];
    if (next && isCreation(*next) && next->_Id == held->_Id) Redo();
  }
  RestoreRoadStateForCurrentHistoryPosition();
  UpdateButtons();
}

// The record list and the queued road ids are not bound here.
void SandboxHistory::describe(eng::Binder<SandboxHistory>& b) {
  b.base<eng::Component>()
      .field("_ActualId", &SandboxHistory::_ActualId)
      .field("_BackSteps", &SandboxHistory::_BackSteps)
      .field("undoButton", &SandboxHistory::undoButton)
      .field("redoButton", &SandboxHistory::redoButton)
      .field("_RoadRebuildQueued", &SandboxHistory::_RoadRebuildQueued)
      .method("Back", &SandboxHistory::Back)
      .method("Redo", &SandboxHistory::Redo)
      .method("UpdateButtons", &SandboxHistory::UpdateButtons);
}

}  // namespace game
