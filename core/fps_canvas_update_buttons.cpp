/*
 * Makes the overlay's faction flag and two of its calls reachable by name from content; the
 * remaining calls are not bound.
 */
#include "core/fps_canvas_update_buttons.hpp"

#include "engine/content/binder.hpp"

namespace game {

void FpsCanvasUpdateButtons::describe(eng::Binder<FpsCanvasUpdateButtons>& b) {
  using F = FpsCanvasUpdateButtons;
  b.base<eng::Component>()
      .field("_IsSovietAtTheMoment", &F::_IsSovietAtTheMoment)
      .method("ActivateDefaultLayout", &F::ActivateDefaultLayout)
      .method("UpdateGrenadeIcons", &F::UpdateGrenadeIcons);
}

}  // namespace game
