#pragma once
// UiPointerDownEvents: runs its content bindings the moment a press lands on its widget, before any drag or
// release (a button's click needs the release over it, which a drag out of the widget never gives).
//   "UiPointerDownEvents": {"onPress": [{"target": {"ref": 20, "comp": "SandboxController"},
//                                        "method": "StartEditingSignTextAfterDrop"}]}
// Other pointer-down handlers on the same object hear the press too.
#include "engine/content/binding.hpp"
#include "engine/runtime/object.hpp"
#include "engine/ui/ui_handlers.hpp"

namespace eng {

template <class T>
class Binder;

class UiPointerDownEvents : public Component, public UiPointerDownHandler {
 public:
  BindingList onPress;

  void onPointerDown(const PointerEvent& e) override;

  static void describe(Binder<UiPointerDownEvents>& b);
};

}  // namespace eng
