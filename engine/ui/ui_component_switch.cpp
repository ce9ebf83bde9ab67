/*
 * Forwards Enable, Disable and Toggle to the target's own enabled flag, resolving the reference
 * afresh on every call, and binds the three under their names so that content can call them.
 */
#include "engine/ui/ui_component_switch.hpp"

#include "engine/content/binder.hpp"

namespace eng {

void UiComponentSwitch::Enable() {
  if (Component* c = target.get()) c->setEnabled(true);
}

void UiComponentSwitch::Disable() {
  if (Component* c = target.get()) c->setEnabled(false);
}

void UiComponentSwitch::Toggle() {
  if (Component* c = target.get()) c->setEnabled(!c->enabled());
}

void UiComponentSwitch::describe(Binder<UiComponentSwitch>& b) {
  b.base<Component>()
      .field("target", &UiComponentSwitch::target)
      .method("Enable", &UiComponentSwitch::Enable)
      .method("Disable", &UiComponentSwitch::Disable)
      .method("Toggle", &UiComponentSwitch::Toggle);
}

}  // namespace eng
