/*
 * Binds the trigger's item and marker references under their field names; the list of collider
 * switches is not bound.
 */
#include "sandbox/sandbox_fps_unit_trigger.hpp"

#include "engine/content/binder.hpp"
#include "sandbox/item.hpp"

namespace game {

void SandboxFpsUnitTrigger::describe(eng::Binder<SandboxFpsUnitTrigger>& b) {
  b.base<eng::Component>()
      .field("_MyItem", &SandboxFpsUnitTrigger::_MyItem)
      .field("_EditorVisual", &SandboxFpsUnitTrigger::_EditorVisual);
}

}  // namespace game
