#pragma once
// TerrainOptimizations: the scene's grass quality component. A stand-in until the terrain quality work
// fills it in: SetTerrain and UpdateTerrainOptimizations do nothing yet, and are virtual so that tests
// can watch them being called.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class TerrainOptimizations : public eng::Component {
 public:
  // Applies the grass settings of the stored graphics level to the game terrain.
  virtual void SetTerrain() {}
  // Re-applies the grass settings after the game terrain was replaced.
  virtual void UpdateTerrainOptimizations() {}

  static void describe(eng::Binder<TerrainOptimizations>& b);
};

}  // namespace game
