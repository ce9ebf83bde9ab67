/*
 * Binds both grass methods by name; as they are virtual, calls through these pointers reach a
 * subclass's override.
 */
#include "core/terrain_optimizations.hpp"

#include "engine/content/binder.hpp"

namespace game {

void TerrainOptimizations::describe(eng::Binder<TerrainOptimizations>& b) {
  b.base<eng::Component>().method("SetTerrain", &TerrainOptimizations::SetTerrain)
      .method("UpdateTerrainOptimizations", &TerrainOptimizations::UpdateTerrainOptimizations);
}

}  // namespace game
