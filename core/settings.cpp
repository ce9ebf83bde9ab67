/*
 * Applies a quality level in two parts, the engine's level and the resolution and grass that
 * follow the stored one. SetQuality joins both parts, and onStart picks the whole or the separate
 * parts depending on _IsMenu.
 */
#include "core/settings.hpp"

#include "frontend/resolution_manager.hpp"
#include "core/save_game.hpp"
#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "engine/render/render_system.hpp"

namespace game {

namespace {
constexpr int kMenuEngineLevel = 5;
}

void Settings::describe(eng::Binder<Settings>& b) {
  b.base<eng::Component>()
      .field("_IsMenu", &Settings::_IsMenu)
      .field("_TerrainOptimizations", &Settings::_TerrainOptimizations)
      .method("SetQuality", &Settings::SetQuality)
      .method("SetQualityLevelExplicitOnly", &Settings::SetQualityLevelExplicitOnly)
      .method("SetQualityWithoutChangingQualityLevel", &Settings::SetQualityWithoutChangingQualityLevel);
}

void Settings::onStart() {
  if (!_IsMenu) {
    SetQuality(SavedValues::_QualityLevel);
    return;
  }
  // SetQuality(5) would overwrite the player's stored level, so the menu sets the two parts
  // separately.
  SetQualityLevelExplicitOnly(kMenuEngineLevel);
  SetQualityWithoutChangingQualityLevel(kMenuEngineLevel);
}

void Settings::SetQuality(int pQualityIndex) {
  SetQualityLevelExplicitOnly(pQualityIndex);
  // Must come before applyStoredLevel, which takes no level argument, and before the save.
  SavedValues::_QualityLevel = pQualityIndex;
  applyStoredLevel();
  SaveGame::Save();
}

void Settings::SetQualityLevelExplicitOnly(int pQualityIndex) {
  eng::RenderSystem::of(runtime()).setQualityLevel(pQualityIndex);
}

void Settings::SetQualityWithoutChangingQualityLevel(int /*pQualityIndex*/) {
  applyStoredLevel();
  SaveGame::Save();
}

void Settings::applyStoredLevel() {
  ResolutionManager::SetGameResolution();
  // The terrain component is optional; without it only the resolution is applied.
  if (TerrainOptimizations* terrain = _TerrainOptimizations.get()) terrain->SetTerrain();
}

}  // namespace game
