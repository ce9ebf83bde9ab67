#pragma once
// UndoRedoButtonUpdater: sits on the free-view interface, whose own undo and redo buttons stand in for the
// toolbar's while it is open. The history shows whichever pair is current.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class SandboxHistory;

class UndoRedoButtonUpdater : public eng::Component {
 public:
  eng::Ref<eng::Object> _FreeviewUndoButton;
  eng::Ref<eng::Object> _FreeviewRedoButton;
  eng::Ref<eng::Object> _StandardUndoButton;
  eng::Ref<eng::Object> _StandardRedoButton;
  eng::Ref<SandboxHistory> _SandboxHistory;

  void onEnable() override;
  void onDisable() override;

  static void describe(eng::Binder<UndoRedoButtonUpdater>& b);

 private:
  void usePair(const eng::Ref<eng::Object>& undo, const eng::Ref<eng::Object>& redo);
};

}  // namespace game
