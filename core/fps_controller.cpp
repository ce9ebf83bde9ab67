#include "core/fps_controller.hpp"

#include "engine/content/binder.hpp"

namespace game {

void FpsController::describe(eng::Binder<FpsController>& b) { b.base<eng::Component>(); }

}  // namespace game
