#include "sandbox/sandbox_selector.hpp"

#include "battlefield/item.hpp"
#include "engine/content/binder.hpp"

namespace game {

void SandboxSelector::describe(eng::Binder<SandboxSelector>& b) {
  b.base<eng::Component>().field("_LastSelectedItem", &SandboxSelector::_LastSelectedItem);
}

}  // namespace game
