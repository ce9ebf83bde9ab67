/*
 * Forwards each pointer press to the onPress bindings, passing this component along and ignoring
 * the event's details.
 */
#include "engine/ui/ui_pointer_down_events.hpp"

#include "engine/content/binder.hpp"
#include "engine/ui/ui_bindings.hpp"

namespace eng {

void UiPointerDownEvents::onPointerDown(const PointerEvent&) { ui::invokeBindings(onPress, *this); }

void UiPointerDownEvents::describe(Binder<UiPointerDownEvents>& b) {
  b.base<Component>().field("onPress", &UiPointerDownEvents::onPress);
}

}  // namespace eng
