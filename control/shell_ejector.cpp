#include "control/shell_ejector.hpp"

#include "engine/content/binder.hpp"

namespace game {

void ShellEjector::describe(eng::Binder<ShellEjector>& b) { b.base<eng::Component>(); }

}  // namespace game
