#include "sandbox/sandbox_text_trigger.hpp"

#include "engine/content/binder.hpp"

namespace game {

void SandboxTextTrigger::describe(eng::Binder<SandboxTextTrigger>& b) { b.base<eng::Component>(); }

}  // namespace game
