/*
 * Shows, hides or flips one panel through its active flag, with the choice of panel made in
 * panel() on each call.
 */
#include "engine/ui/ui_panel_switch.hpp"

#include "engine/content/binder.hpp"

namespace eng {

Object* UiPanelSwitch::panel() const {
  Object* o = target.get();
  return o ? o : &object();
}

void UiPanelSwitch::Show() { panel()->setActive(true); }

void UiPanelSwitch::Hide() { panel()->setActive(false); }

void UiPanelSwitch::Toggle() {
  Object* o = panel();
  // Flips the panel's own flag, whatever its parents' state.
  o->setActive(!o->activeSelf());
}

void UiPanelSwitch::describe(Binder<UiPanelSwitch>& b) {
  b.base<Component>()
      .field("target", &UiPanelSwitch::target)
      .method("Show", &UiPanelSwitch::Show)
      .method("Hide", &UiPanelSwitch::Hide)
      .method("Toggle", &UiPanelSwitch::Toggle);
}

}  // namespace eng
