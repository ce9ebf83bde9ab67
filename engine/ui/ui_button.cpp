/*
 * Runs a click, from a pointer or from code, through the content bindings first and the code
 * listeners second.
 */
#include "engine/ui/ui_button.hpp"

#include "engine/content/binder.hpp"
#include "engine/ui/ui_bindings.hpp"
#include "engine/ui/ui_group.hpp"

namespace eng {

bool UiButton::isInteractable() const { return interactable && UiGroup::interactableAt(object()); }

void UiButton::click() {
  if (!isInteractable()) return;
  ++clicks_;
  Ref<UiButton> self = this;
  ui::invokeBindings(onClick, *this);
  // A binding may have destroyed this button, so its members must not be touched after that.
  if (!self) return;
  // Copied so that a listener can add or clear listeners during the loop.
  const auto listeners = listeners_;
  for (const auto& l : listeners)
    if (l) l();
}

void UiButton::onPointerClick(const PointerEvent&) { click(); }

void UiButton::describe(Binder<UiButton>& b) {
  b.base<Component>().field("interactable", &UiButton::interactable).field("onClick", &UiButton::onClick);
}

}  // namespace eng
