#pragma once
// UiComponentSwitch: lets content switch one component on and off from buttons, as UiPanelSwitch does for
// whole panels: a binding calls components, and a component's own enabled flag has no method to bind.
// Used where one controller hands an object over to another for a while (the strategy camera's own
// steering is switched off while the snapshot camera flies it).
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {

template <class T>
class Binder;

class UiComponentSwitch : public Component {
 public:
  Ref<Component> target;  // nothing happens while it is unset or gone

  void Enable();
  void Disable();
  void Toggle();

  static void describe(Binder<UiComponentSwitch>& b);
};

}  // namespace eng
