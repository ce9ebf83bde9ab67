/*
 * Points the sandbox history at the free-view undo and redo buttons when the component is enabled,
 * and back at the standard pair when it is disabled. Without a history both switches do nothing.
 */
#include "sandbox/undo_redo_button_updater.hpp"

#include "engine/content/binder.hpp"
#include "sandbox/sandbox_history.hpp"

namespace game {

void UndoRedoButtonUpdater::usePair(const eng::Ref<eng::Object>& undo, const eng::Ref<eng::Object>& redo) {
  SandboxHistory* history = _SandboxHistory.get();
  if (!history) return;
  history->undoButton = undo;
  history->redoButton = redo;
  // Both buttons must be set before this refresh, or it would work on one button from each pair.
  history->UpdateButtons();
}

void UndoRedoButtonUpdater::onEnable() { usePair(_FreeviewUndoButton, _FreeviewRedoButton); }

void UndoRedoButtonUpdater::onDisable() { usePair(_StandardUndoButton, _StandardRedoButton); }

void UndoRedoButtonUpdater::describe(eng::Binder<UndoRedoButtonUpdater>& b) {
  b.base<eng::Component>()
      .field("_FreeviewUndoButton", &UndoRedoButtonUpdater::_FreeviewUndoButton)
      .field("_FreeviewRedoButton", &UndoRedoButtonUpdater::_FreeviewRedoButton)
      .field("_StandardUndoButton", &UndoRedoButtonUpdater::_StandardUndoButton)
      .field("_StandardRedoButton", &UndoRedoButtonUpdater::_StandardRedoButton)
      .field("_SandboxHistory", &UndoRedoButtonUpdater::_SandboxHistory);
}

}  // namespace game
