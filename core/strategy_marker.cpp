#include "core/strategy_marker.hpp"

#include "engine/content/binder.hpp"

namespace game {

void StrategyMarker::describe(eng::Binder<StrategyMarker>& b) { b.base<eng::Component>(); }

}  // namespace game
