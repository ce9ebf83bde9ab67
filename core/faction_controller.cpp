#include "core/faction_controller.hpp"

#include "engine/content/binder.hpp"

namespace game {

void FactionController::describe(eng::Binder<FactionController>& b) { b.base<eng::Component>(); }

}  // namespace game
