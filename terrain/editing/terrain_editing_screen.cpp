#include "terrain/editing/terrain_editing_screen.hpp"

#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"

namespace game {

void TerrainTouchGestures::describe(eng::Binder<TerrainTouchGestures>& b) { b.base<eng::Component>(); }

void TerrainEditingScreen::onEnable() { SavedValues::_IsProEditing = true; }

void TerrainEditingScreen::onDisable() { SavedValues::_IsProEditing = false; }

void TerrainEditingScreen::describe(eng::Binder<TerrainEditingScreen>& b) { b.base<eng::Component>(); }

}  // namespace game
