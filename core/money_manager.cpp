#include "core/money_manager.hpp"

#include "engine/content/binder.hpp"

namespace game {

void MoneyManager::describe(eng::Binder<MoneyManager>& b) { b.base<eng::Component>(); }

}  // namespace game
