#include "sandbox/sandbox_selector.hpp"

#include "engine/content/binder.hpp"
#include "sandbox/item.hpp"

namespace game {

void SandboxSelector::describe(eng::Binder<SandboxSelector>& b) {
  b.base<eng::Component>().field("_LastSelectedItem", &SandboxSelector::_LastSelectedItem);
}

}  // namespace game
