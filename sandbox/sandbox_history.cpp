#include "sandbox/sandbox_history.hpp"

#include <charconv>
#include <string_view>

#include "core/game_controller.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/runtime/runtime.hpp"
#include "sandbox/item.hpp"
#include "sandbox/sandbox_history_record.hpp"
#include "sandbox/sandbox_item.hpp"
#include "units/soldier_ww1.hpp"

namespace game {

namespace {

SandboxController* sandboxController() {
  const GameController* hub = GameController::_I.get();
  return hub ? hub->SandboxController() : nullptr;
}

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

}  // namespace

bool SandboxHistory::TryParseRoadCheckpointText(const std::string& text, int& roadId, int& index, int& styleId) {
  roadId = index = styleId = 0;
  if (text.empty()) return false;
  std::vector<std::string_view> parts;
  std::string_view rest = text;
  for (size_t cut; (cut = rest.find('_')) != std::string_view::npos; rest.remove_prefix(cut + 1))
    parts.push_back(rest.substr(0, cut));
  parts.push_back(rest);
  if (parts.size() < 2) return false;
  if (!parseInt(parts[0], roadId) || !parseInt(parts[1], index)) return false;
  if (parts.size() > 2 && !parseInt(parts[2], styleId)) styleId = 0;
  return roadId > 0;
}

bool SandboxHistory::CanUndo() const { return count() > 0 && _BackSteps < count(); }

bool SandboxHistory::IsAtOldestStep() const { return count() == 0 || _BackSteps >= count(); }

void SandboxHistory::UpdateButtons() {
  if (eng::Object* b = undoButton.get()) b->setActive(CanUndo());
  if (eng::Object* b = redoButton.get()) b->setActive(_BackSteps > 0);
}

void SandboxHistory::ClearRedo() {
  if (_BackSteps > 0 && count() >= _BackSteps) {
    _SandboxHistoryRecords.resize(static_cast<size_t>(count() - _BackSteps));
    _BackSteps = 0;
  }
  UpdateButtons();
}

bool SandboxHistory::carrying() const {
  const SandboxController* sandbox = sandboxController();
  return sandbox && sandbox->_MovingAnyObject;
}

void SandboxHistory::applyPose(eng::Object& o, const TransformRecord& pose) {
  // A digging item takes its trench along, as the edit tools do around every move: the terrain keeps the
  // cut, so a pose set alone would leave it where the object was.
  Item* digger = o.getComponent<Item>();
  if (digger && !digger->_DigOrigin) digger = nullptr;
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
  eng::destroy(o);
  for (const auto& step : _SandboxHistoryRecords)
    if (step && step->_SandboxItemInScene == gone) step->_SandboxItemInScene.reset();
}

void SandboxHistory::recreate(const SandboxHistoryRecord& r, const TransformRecord& pose) {
  const SandboxController* sandbox = sandboxController();
  if (!sandbox) return;
  const int kind = r._IndexOfSandboxItemInSandboxItems;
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
  if (SoldierWW1* unit = o->getComponent<SoldierWW1>()) {
    unit->_Id = r._Id;
    unit->_ThisItem = entry;
    unit->_Faction = r._Faction;
  }
  for (const auto& step : _SandboxHistoryRecords)
    if (step && step->_Id == r._Id) step->_SandboxItemInScene = o;
}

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
    if (isCreation(r)) {
      removeLiveObject(r);
    } else if (!isDeletion(r) && r._SandboxItemInScene) {
      applyPose(*r._SandboxItemInScene, r._StartTransform);
    } else {  // a deletion, or an edit whose object has gone since
      recreate(r, r._StartTransform);
    }
  }
  ++_BackSteps;
  if (held && isCreation(*held)) {
    const int before = count() - _BackSteps - 1;
    if (before >= 0) {
      const auto& prev = _SandboxHistoryRecords[static_cast<size_t>(before)];
      if (prev && isDeletion(*prev) && prev->_Id == held->_Id) Back();
    }
  }
  UpdateButtons();
}

void SandboxHistory::Redo() {
  if (carrying()) {
    UpdateButtons();
    return;
  }
  if (_BackSteps <= 0 || _BackSteps > count()) return;
  const std::shared_ptr<SandboxHistoryRecord> held = _SandboxHistoryRecords[static_cast<size_t>(count() - _BackSteps)];
  if (held) {
    SandboxHistoryRecord& r = *held;
    if (isCreation(r)) {
      recreate(r, r._EndTransform);
    } else if (isDeletion(r)) {
      removeLiveObject(r);
    } else if (r._SandboxItemInScene) {
      applyPose(*r._SandboxItemInScene, r._EndTransform);
    }
  }
  --_BackSteps;
  if (held && isDeletion(*held) && _BackSteps > 0) {
    const auto& next = _SandboxHistoryRecords[static_cast<size_t>(count() - _BackSteps)];
    if (next && isCreation(*next) && next->_Id == held->_Id) Redo();
  }
  UpdateButtons();
}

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
