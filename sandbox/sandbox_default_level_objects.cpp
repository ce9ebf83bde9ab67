#include "sandbox/sandbox_default_level_objects.hpp"

#include <algorithm>

#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/runtime.hpp"
#include "sandbox/item.hpp"
#include "sandbox/sandbox_history.hpp"

namespace game {

void SandboxDefaultLevelObjects::onStart() {
  if (SavedValues::_SandboxLevelObjectsLoaded) {
    eng::destroy(&object());
    return;
  }
  SavedValues::_SandboxLevelObjectsLoaded = true;
  int id = 0;
  for (size_t i = 0; i < object().childCount(); ++i)
    if (Item* item = object().child(i)->getComponent<Item>()) item->_Id = id++;
  // The counter starts at 0 with each run: without this the first object placed would share its id, and
  // so its undo steps, with content object 0.
  SandboxHistory::_nextId = std::max(SandboxHistory::_nextId, id);
}

void SandboxDefaultLevelObjects::describe(eng::Binder<SandboxDefaultLevelObjects>& b) { b.base<eng::Component>(); }

}  // namespace game
