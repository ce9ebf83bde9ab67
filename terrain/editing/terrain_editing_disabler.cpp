/*
 * Two small screen components. The first sets the touch gestures object, held by the shared
 * FontsSetup, on or off as it is enabled, and may refresh the road system's base terrain as it is
 * disabled. The second opens a tutorial panel once, guarded by a saved value.
 */
#include "terrain/editing/terrain_editing_disabler.hpp"

#include "core/save_game.hpp"
#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/runtime.hpp"
#include "frontend/fonts_setup.hpp"
#include "terrain/editing/terrain_touch_gestures.hpp"
#include "terrain/roads/road_system.hpp"

namespace game {

void TerrainEditingDisabler::onEnable() {
  FontsSetup* fonts = FontsSetup::_I.get();
  if (!fonts) return;
  if (!fonts->_TouchGestures) {
    // The object found is stored in FontsSetup, so later screens skip the search.
    if (TerrainTouchGestures* gestures = eng::findObjectOfType<TerrainTouchGestures>(true))
      fonts->_TouchGestures = &gestures->object();
  }
  // Disabling does not restore the earlier state; the gestures stay as set here until something
  // else switches them.
  if (eng::Object* gestures = fonts->_TouchGestures.get()) gestures->setActive(IsActivator);
}

void TerrainEditingDisabler::onDisable() {
  if (!_RecreateCacheOnDeactivate) return;
  RoadSystem* roads = RoadSystem::_I.get();
  if (!roads) return;
  roads->CacheCurrentTerrainAsBase();
}

void TerrainEditingDisabler::describe(eng::Binder<TerrainEditingDisabler>& b) {
  b.base<eng::Component>()
      .field("IsActivator", &TerrainEditingDisabler::IsActivator)
      .field("_RecreateCacheOnDeactivate", &TerrainEditingDisabler::_RecreateCacheOnDeactivate);
}

void TerrainEditingTutorialDisplayer::onStart() {
  if (SavedValues::_TerrainEditTutorialShown != 0) return;
  // The flag is set and saved even when no panel is assigned, so the tutorial is not tried again
  // later.
  SavedValues::_TerrainEditTutorialShown = 1;
  if (eng::Object* tutorial = _TerrainEditingTutorialObject.get()) tutorial->setActive(true);
  SaveGame::Save();
}

void TerrainEditingTutorialDisplayer::CloseTutorial() {
  if (eng::Object* tutorial = _TerrainEditingTutorialObject.get()) tutorial->setActive(false);
}

void TerrainEditingTutorialDisplayer::describe(eng::Binder<TerrainEditingTutorialDisplayer>& b) {
  b.base<eng::Component>()
      .field("_TerrainEditingTutorialObject", &TerrainEditingTutorialDisplayer::_TerrainEditingTutorialObject)
      .method("CloseTutorial", &TerrainEditingTutorialDisplayer::CloseTutorial);
}

}  // namespace game
