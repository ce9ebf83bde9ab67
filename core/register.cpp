// Registers this folder's component and record types with the engine's type registry.
#include "core/level_setup.hpp"
#include "core/lobby_controller.hpp"
#include "core/lobby_fade_press.hpp"
#include "core/settings.hpp"
#include "core/terrain_optimizations.hpp"
#include "core/update_post_processing.hpp"
#include "engine/anim/register.hpp"
#include "engine/content/binder.hpp"

namespace game {

void registerCoreTypes() {
  // The lobby's fade is an animator; its content cannot load without the engine's animation classes.
  eng::registerAnimationTypes();

  eng::registerType<LobbyController>("LobbyController");
  eng::registerType<LobbyFadePress>("LobbyFadePress");
  eng::registerType<Settings>("Settings");
  eng::registerType<UpdatePostProcessing>("UpdatePostProcessing");
  eng::registerType<LevelSetup>("LevelSetup");
  eng::registerType<TerrainOptimizations>("TerrainOptimizations");
}

}  // namespace game
