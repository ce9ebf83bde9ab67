#include "core/fps_canvas_update_buttons.hpp"

#include "engine/content/binder.hpp"

namespace game {

void FpsCanvasUpdateButtons::describe(eng::Binder<FpsCanvasUpdateButtons>& b) { b.base<eng::Component>(); }

}  // namespace game
