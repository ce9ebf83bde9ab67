#include "sandbox/trench_manager.hpp"

#include "engine/content/binder.hpp"

namespace game {

void TrenchManager::describe(eng::Binder<TrenchManager>& b) { b.base<eng::Component>(); }

}  // namespace game
