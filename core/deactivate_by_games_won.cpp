/*
 * Checks the saved win count at each enable and switches the object off below the threshold: with
 * 3, two wins hide it.
 */
#include "core/deactivate_by_games_won.hpp"

#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"

namespace game {

void DeactivateByGamesWon::onEnable() {
  if (SavedValues::_GamesWon < _GamesWonTreshold) object().setActive(false);
}

void DeactivateByGamesWon::describe(eng::Binder<DeactivateByGamesWon>& b) {
  b.base<eng::Component>().field("_GamesWonTreshold", &DeactivateByGamesWon::_GamesWonTreshold);
}

}  // namespace game
