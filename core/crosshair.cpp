#include "core/crosshair.hpp"

#include "engine/content/binder.hpp"

namespace game {

void Crosshair::describe(eng::Binder<Crosshair>& b) { b.base<eng::Component>(); }

}  // namespace game
