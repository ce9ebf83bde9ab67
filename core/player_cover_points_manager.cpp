/*
 * Binds the component base only; the recorded requests are not exposed.
 */
#include "core/player_cover_points_manager.hpp"

#include "engine/content/binder.hpp"

namespace game {

void PlayerCoverPointsManager::describe(eng::Binder<PlayerCoverPointsManager>& b) { b.base<eng::Component>(); }

}  // namespace game
