/*
 * Binds a cover point's side and type, which FactionController reads when it looks for trenches.
 */
#include "core/cover_position.hpp"

#include "engine/content/binder.hpp"

namespace game {

void CoverPosition::describe(eng::Binder<CoverPosition>& b) {
  b.base<eng::Component>().field("_Faction", &CoverPosition::_Faction).field("_Type", &CoverPosition::_Type);
}

}  // namespace game
