#include "core/build_enemy_formation.hpp"

#include "engine/content/binder.hpp"

namespace game {

void BuildEnemyFormation::describe(eng::Binder<BuildEnemyFormation>& b) { b.base<eng::Component>(); }

}  // namespace game
