#include "core/cover_position.hpp"

#include "engine/content/binder.hpp"

namespace game {

void CoverPosition::describe(eng::Binder<CoverPosition>& b) { b.base<eng::Component>(); }

}  // namespace game
