/*
 * Turns a world-space box into a rectangle of detail cells and writes zeros over it in each detail
 * layer. onStart picks the terrain and the box; ClearGrass is static and works from its arguments
 * alone, so other code can clear grass under a box without this component.
 */
#include "terrain/terrain_grass_remover_runtime.hpp"

#include <algorithm>

#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/geom/bounds.hpp"
#include "engine/render/drawable.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain.hpp"

namespace game {

void TerrainGrassRemoverRuntime::describe(eng::Binder<TerrainGrassRemoverRuntime>& b) {
  b.base<eng::Component>()
      .field("targetTerrain", &TerrainGrassRemoverRuntime::targetTerrain)
      .field("padding", &TerrainGrassRemoverRuntime::padding);
}

void TerrainGrassRemoverRuntime::onStart() {
  eng::Terrain* terrain = targetTerrain.get();
  if (!terrain) terrain = eng::Terrain::active(runtime());
  const eng::Drawable* renderer = getComponent<eng::Drawable>();
  if (!terrain) {
    eng::log::warn("TerrainGrassRemoverRuntime: Nenalezen žádný Terrain.");
  } else if (!renderer) {
    eng::log::warn("TerrainGrassRemoverRuntime: Objekt nemá Renderer.");
  } else {
    ClearGrass(*terrain, renderer->worldBounds(), padding);
  }
  // Last, because the box and the padding above are read from this object.
  eng::destroy(&object());
}

void TerrainGrassRemoverRuntime::ClearGrass(eng::Terrain& terrain, const eng::Bounds& worldBounds, float pad) {
  eng::TerrainData& data = terrain.terrainData();
  const eng::Vec3 origin = terrain.position();
  const eng::Vec3 size = data.size();
  // A flat terrain has no cells to map the box onto.
  if (!(size.x > 0) || !(size.z > 0)) return;
  const int width = data.detailWidth();
  const int height = data.detailHeight();
  // Low edges round down and high edges round up, so a cell the box only touches is cleared too.
  // With 50 cells over 100 units, a box from 11 to 15 gives floor(5.5) = 5 and ceil(7.5) = 8:
  // cells 5, 6 and 7. Clamping puts an edge outside the terrain on its border.
  auto cellFloor = [](float world, float start, float length, int cells) {
    return eng::math::floorToInt(eng::math::clamp01((world - start) / length) * static_cast<float>(cells));
  };
  auto cellCeil = [](float world, float start, float length, int cells) {
    return eng::math::ceilToInt(eng::math::clamp01((world - start) / length) * static_cast<float>(cells));
  };
  const eng::Vec3 lo = worldBounds.min();
  const eng::Vec3 hi = worldBounds.max();
  const int zMin = cellFloor(lo.z - pad, origin.z, size.z, height);
  const int zMax = cellCeil(hi.z + pad, origin.z, size.z, height);
  if (zMax - zMin < 0) return;
  const int xMin = cellFloor(lo.x - pad, origin.x, size.x, width);
  const int xMax = cellCeil(hi.x + pad, origin.x, size.x, width);
  // A box wholly beyond the far side has both edges at `width`, which leaves 0 columns.
  const int columns = std::clamp(xMax - xMin, 0, std::max(width - xMin, 0));
  if (columns < 1) return;
  const int rows = std::min(height - zMin, zMax - zMin);
  if (rows < 1) return;
  if (data.detailPrototypes().empty()) return;
  // The grid is sized rows first, while setDetailLayer takes the x start before the z start.
  const eng::DetailGrid cleared(rows, columns, 0);
  for (int layer = 0; layer < data.detailLayerCount(); ++layer) data.setDetailLayer(xMin, zMin, layer, cleared);
}

}  // namespace game
