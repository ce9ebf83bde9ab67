#pragma once
// TerrainGrassRemoverRuntime: clears every detail layer under its object's drawn box (grown by `padding` on
// each horizontal side) once, when the object starts, and then removes the object, whether or not it could
// clear anything. Grass grown later by a regrowth from the splat maps comes back.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Terrain;
struct Bounds;
}  // namespace eng

namespace game {

class TerrainGrassRemoverRuntime : public eng::Component {
 public:
  eng::Ref<eng::Terrain> targetTerrain;  // the scene's active terrain when empty
  float padding = 0;                     // metres

  // Sets every detail count to 0 in the cells under `worldBounds` grown by `pad` in x and z.
  static void ClearGrass(eng::Terrain& terrain, const eng::Bounds& worldBounds, float pad);

  void onStart() override;

  static void describe(eng::Binder<TerrainGrassRemoverRuntime>& b);
};

}  // namespace game
