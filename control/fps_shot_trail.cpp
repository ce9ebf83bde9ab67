#include "control/fps_shot_trail.hpp"

#include "engine/content/binder.hpp"

namespace game {

void FpsShotTrail::describe(eng::Binder<FpsShotTrail>& b) { b.base<eng::Component>(); }

}  // namespace game
