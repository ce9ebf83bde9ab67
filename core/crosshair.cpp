/*
 * Finds the canvas group on the crosshair's own object at creation, replacing whatever content had
 * bound there.
 */
#include "core/crosshair.hpp"

#include "engine/content/binder.hpp"
#include "engine/ui/ui_group.hpp"

namespace game {

void Crosshair::onCreate() {
  _CanvasGroup = getComponent<eng::UiGroup>();
}

void Crosshair::describe(eng::Binder<Crosshair>& b) {
  b.base<eng::Component>().field("_CanvasGroup", &Crosshair::_CanvasGroup);
}

}  // namespace game
