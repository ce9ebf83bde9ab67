/*
 * Copies the flag set on the component into SavedValues whenever it is enabled. Nothing here puts
 * the old value back on disable, so the setter enabled last decides.
 */
#include "sandbox/sandbox_scene_objects_loaded_setter.hpp"

#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"

namespace game {

void SandboxSceneObjectsLoadedSetter::onEnable() {
  SavedValues::_SandboxLevelObjectsLoaded = SandboxLevelObjectsLoadedSetTo;
}

void SandboxSceneObjectsLoadedSetter::describe(eng::Binder<SandboxSceneObjectsLoadedSetter>& b) {
  b.base<eng::Component>().field("SandboxLevelObjectsLoadedSetTo",
                                 &SandboxSceneObjectsLoadedSetter::SandboxLevelObjectsLoadedSetTo);
}

}  // namespace game
