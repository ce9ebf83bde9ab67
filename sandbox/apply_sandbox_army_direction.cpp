/*
 * Registers a component under its base alone, binding no fields or methods.
 */
#include "sandbox/apply_sandbox_army_direction.hpp"

#include "engine/content/binder.hpp"

namespace game {

void ApplySandboxArmyDirection::describe(eng::Binder<ApplySandboxArmyDirection>& b) { b.base<eng::Component>(); }

}  // namespace game
