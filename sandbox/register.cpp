// Registers this folder's component and record types with the engine's type registry.
#include "engine/content/binder.hpp"
#include "sandbox/sandbox_fps_unit_trigger.hpp"
#include "sandbox/sandbox_selector.hpp"
#include "sandbox/sandbox_text_trigger.hpp"

namespace game {
void registerSandboxTypes() {
  eng::registerType<SandboxTextTrigger>("SandboxTextTrigger");
  eng::registerType<SandboxFpsUnitTrigger>("SandboxFpsUnitTrigger");
  eng::registerType<SandboxSelector>("SandboxSelector");
}
}  // namespace game
