/*
 * Forwards resolution requests to one replaceable function held in a function-local static,
 * created empty on first use.
 */
#include "core/resolution_manager.hpp"

#include <utility>

namespace game {

namespace {
ResolutionManager::Handler& handler() {
  static ResolutionManager::Handler h;
  return h;
}
}  // namespace

void ResolutionManager::SetGameResolution() {
  if (handler()) handler()();
}

ResolutionManager::Handler ResolutionManager::setHandler(Handler h) { return std::exchange(handler(), std::move(h)); }

}  // namespace game
