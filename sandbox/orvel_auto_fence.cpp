/*
 * Lays a row of fence pieces behind one dragged finger, and lets the fence menu create the tool
 * that does so. The current piece keeps turning toward the finger until the finger is far enough
 * away for the next one. A piece enters the undo history when its successor is due or when the
 * tool stops, because its heading is final only then. Stop gives back what onCreate and the first
 * touch took: the menu, the camera control and the sandbox's moving flag.
 */
#include "sandbox/orvel_auto_fence.hpp"

#include <algorithm>

#include "core/game_types.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/input/input.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_rect.hpp"
#include "sandbox/item.hpp"
#include "sandbox/line_tools.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "sandbox/sandbox_history.hpp"
#include "sandbox/sandbox_history_record.hpp"

namespace game {

namespace {

// The finger is over the palette bar: at or above the bar's border marker.
bool overPaletteBar(float screenY) {
  const SandboxController* s = line_tools::sandbox();
  const eng::UiRect* bar = s ? s->_BarBorderPointRectTransform.get() : nullptr;
  if (!bar) return false;
  const eng::Rect r = bar->screenRect();
  // The border is the bar's pivot height on the screen: a bar at y 0, 200 high, with pivot 0.5
  // starts to count at 100.
  return screenY >= r.y + bar->pivot().y * r.height;
}

// The direction keeps its height difference, so a piece tilts along a slope as well as turning.
void lookAt(eng::Object& piece, const eng::Vec3& target) {
  piece.transform().setRotation(eng::math::lookRotation(target - piece.transform().position()));
}

}  // namespace

void OrvelAutoFence::onCreate() {
  line_tools::showMultiPlacingMenu(true);
  line_tools::resetEditFunctions();
  // Stays set for the tool's whole life, not just during a drag; Stop clears it.
  if (SandboxController* s = line_tools::sandbox()) s->_MovingAnyObject = true;
}

void OrvelAutoFence::onFrame() {
  if (stopped_) return;
  const eng::Input* input = eng::Input::current();
  if (input && input->touchCount() > 0) {
    for (int i = 0; i < input->touchCount(); ++i) {
      const eng::Touch& touch = input->touch(i);
      // A finger that was already down when the tool appeared is ignored, since just a touch in
      // its Began phase can claim the tool.
      if (_activeFingerId == -1) {
        if (touch.phase != eng::TouchPhase::Began) continue;
        _activeFingerId = touch.fingerId;
        MousePosition = touch.position;
        _IsBuilding = true;
        line_tools::setCameraControl(false);
      }
      if (touch.fingerId != _activeFingerId) continue;
      if (touch.phase == eng::TouchPhase::Moved || touch.phase == eng::TouchPhase::Stationary)
        MousePosition = touch.position;
      if (touch.phase == eng::TouchPhase::Ended || touch.phase == eng::TouchPhase::Cancelled) {
        // Return at once: Stop has already recorded the last piece and destroyed the tool's
        // object.
        Stop();
        return;
      }
      break;
    }
  }
  if (!_IsBuilding) return;
  const std::optional<eng::Vec3> ground = line_tools::groundUnder(MousePosition, _HitLayermask);
  // Off the ground the current piece keeps its last place and heading, and _ActualPosition stays
  // valid for Stop.
  if (!ground) return;
  _ActualPosition = *ground + eng::Vec3(0, _Yoffset, 0);
  eng::Object* piece = _ActualFence.get();
  if (!piece) {
    // Tested just before the first piece, so a touch that begins on the palette ends the tool with
    // nothing laid, while a line already begun may pass over the bar.
    if (overPaletteBar(MousePosition.y)) {
      Stop();
      return;
    }
    if (const eng::Object* prefab = _FencePrefab.get())
      piece = eng::instantiate(*prefab, _ActualPosition, eng::Quat(1, 0, 0, 0));
    _ActualFence = piece;
  } else if (eng::math::distance(piece->transform().position(), _ActualPosition) >
             _FenceLength * line_tools::kNextPieceSlack) {
    // With a length of 3 the step comes beyond 3.3: a finger 3.4 straight ahead gets the next
    // piece at 3, and 0.4 remains. The old piece is recorded before _ActualFence moves on, with
    // the heading it got in the previous frame. At most one piece is added per frame, so a fast
    // drag is caught up over several frames.
    RegisterSandboxHistoryRecord(piece);
    const eng::Vec3 next = piece->transform().position() + piece->transform().forward() * _FenceLength;
    if (const eng::Object* prefab = _FencePrefab.get()) piece = eng::instantiate(*prefab, next, eng::Quat(1, 0, 0, 0));
    _ActualFence = piece;
  }
  if (piece) lookAt(*piece, _ActualPosition);
}

// Reached from a lifted finger and from the palette bar. The stopped_ flag makes a second call do
// nothing, so the last piece can't be recorded twice.
void OrvelAutoFence::Stop() {
  if (stopped_) return;
  stopped_ = true;
  line_tools::setCameraControl(true);
  _IsBuilding = false;
  _activeFingerId = -1;
  line_tools::showMultiPlacingMenu(false);
  if (SandboxController* s = line_tools::sandbox()) s->_MovingAnyObject = false;
  if (eng::Object* piece = _ActualFence.get()) {
    lookAt(*piece, _ActualPosition);
    // onFrame records a piece when the next one is due, so the last piece still lacks its step
    // here.
    RegisterSandboxHistoryRecord(piece);
  }
  _ActualFence = nullptr;
  eng::destroy(&object());
}

void OrvelAutoFence::RegisterSandboxHistoryRecord(eng::Object* piece) {
  Item* item = piece ? piece->getComponent<Item>() : nullptr;
  if (!item) return;
  const SandboxController* s = line_tools::sandbox();
  int index = 0;
  if (s) {
    const auto& list = s->_ListOfSandboxItem;
    // The record stores the entry's position in the catalogue list, so the third entry gives 2.
    const auto at = std::find(list.begin(), list.end(), item->_ThisItem);
    if (at != list.end()) index = static_cast<int>(at - list.begin());
  }
  const int id = SandboxHistory::GenerateId();
  auto record = std::make_shared<SandboxHistoryRecord>(id, piece, index, nullptr, &piece->transform(), true, false,
                                                       GlobalEnums::Faction::Neutral, "");
  // The item takes the same id as the record, which ties later edits of this piece to its creation
  // step. It is set even when there is no history to add to.
  item->_Id = id;
  item->_CheckpointText = "";
  SandboxHistory* history = s ? s->_SandboxHistory.get() : nullptr;
  if (!history) return;
  // A new step makes the undone ones obsolete, so they are cleared before it is added.
  history->ClearRedo();
  history->_SandboxHistoryRecords.push_back(std::move(record));
  history->UpdateButtons();
}

void OrvelAutoFence::describe(eng::Binder<OrvelAutoFence>& b) {
  using F = OrvelAutoFence;
  b.base<eng::Component>()
      .field("_FencePrefab", &F::_FencePrefab)
      .field("_HitLayermask", &F::_HitLayermask)
      .field("_FenceLength", &F::_FenceLength)
      .field("_Yoffset", &F::_Yoffset);
}

void FenceManager::CreateFence(int pFenceIndex) {
  // The negative test comes first because the cast would turn -1 into a huge number. With three
  // creators, 0 to 2 are accepted.
  if (pFenceIndex < 0 || static_cast<std::size_t>(pFenceIndex) >= _FenceCreators.size()) return;
  if (const eng::Object* creator = _FenceCreators[static_cast<std::size_t>(pFenceIndex)].get())
    eng::instantiate(*creator, transform().position(), transform().rotation());
}

void FenceManager::describe(eng::Binder<FenceManager>& b) {
  b.base<eng::Component>()
      .field("_FenceCreators", &FenceManager::_FenceCreators)
      .method<int>("CreateFence", &FenceManager::CreateFence);
}

}  // namespace game
