/*
 * Adds each marker to the hub's list at start; without a hub the marker stays unlisted.
 */
#include "core/strategy_marker.hpp"

#include "core/game_controller.hpp"
#include "engine/content/binder.hpp"

namespace game {

void StrategyMarker::onStart() {
  if (GameController* hub = GameController::_I.get()) hub->_StrategyMarkers.emplace_back(this);
}

void StrategyMarker::describe(eng::Binder<StrategyMarker>& b) { b.base<eng::Component>(); }

}  // namespace game
