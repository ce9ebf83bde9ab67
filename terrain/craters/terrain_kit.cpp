/*
 * Terrain lookups by position, worked out from each terrain's position and size on the x-z plane.
 * Finding the ground under a point scans the live terrains, while stepping to a neighbour compares
 * the point with one terrain's edges and follows its links without any scan. Grid cells and
 * altitude build on the same scan when they are given no terrain. Nothing is cached here, so each
 * call sees the terrains as they stand.
 */
#include "terrain/craters/terrain_kit.hpp"

#include <algorithm>
#include <cmath>

#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain.hpp"
#include "terrain/legit_terrain.hpp"

namespace game::Quarrow {

namespace {

struct Edges {
  float x0, z0, x1, z1;
};

// The terrain's position is its low x-z corner, and the rectangle stays parallel to the axes
// whatever the terrain's rotation.
Edges edgesOf(const eng::Terrain& terrain) {
  const eng::Vec3 p = terrain.position();
  const eng::Vec3& s = terrain.terrainData().size();
  return {p.x, p.z, p.x + s.x, p.z + s.z};
}

}  // namespace

eng::Terrain* TerrainKit::FindXYZ(float x, float y, float z) {
  for (eng::Terrain* t : eng::findObjectsOfType<eng::Terrain>()) {
    // A terrain on its way out (an import replaced it) is no longer the ground.
    if (!t->isActiveAndEnabled() || t->object().isDestroying()) continue;
    if (!t->getComponent<LegitTerrain>()) continue;
    // Edges count as inside, so a point on a border shared by two terrains goes to whichever the
    // search lists first.
    if (WithinTerrain(*t, {x, y, z})) return t;
  }
  return nullptr;
}

bool TerrainKit::WithinTerrain(const eng::Terrain& terrain, const eng::Vec3& point) {
  const Edges e = edgesOf(terrain);
  return point.x >= e.x0 && point.x <= e.x1 && point.z >= e.z0 && point.z <= e.z1;
}

eng::Terrain* TerrainKit::FindRel(eng::Terrain* terrain, const eng::Vec3& point) {
  if (!terrain) return nullptr;
  const Edges e = edgesOf(*terrain);
  const bool left = point.x < e.x0, right = point.x > e.x1;
  const bool below = point.z < e.z0, above = point.z > e.z1;
  if (!left && !right && !below && !above) return terrain;
  if (!below && !above) return left ? terrain->leftNeighbor() : terrain->rightNeighbor();
  if (!left && !right) return below ? terrain->bottomNeighbor() : terrain->topNeighbor();
  // Diagonals: through the first neighbour named when it exists, whatever its own link holds.
  if (left && below) {
    if (eng::Terrain* b = terrain->bottomNeighbor()) return b->leftNeighbor();
    if (eng::Terrain* l = terrain->leftNeighbor()) return l->bottomNeighbor();
    return nullptr;
  }
  if (left && above) {
    if (eng::Terrain* t = terrain->topNeighbor()) return t->leftNeighbor();
    if (eng::Terrain* l = terrain->leftNeighbor()) return l->topNeighbor();
    return nullptr;
  }
  if (right && above) {
    if (eng::Terrain* r = terrain->rightNeighbor()) return r->topNeighbor();
    if (eng::Terrain* t = terrain->topNeighbor()) return t->rightNeighbor();
    return nullptr;
  }
  if (eng::Terrain* r = terrain->rightNeighbor()) return r->bottomNeighbor();
  if (eng::Terrain* b = terrain->bottomNeighbor()) return b->rightNeighbor();
  return nullptr;
}

GridPos TerrainKit::GetResolutionPos(eng::Terrain* terrain, const eng::Vec3& point, int resolution) {
  if (!terrain) terrain = Find(point);
  if (!terrain) return {0, 0};
  const eng::Vec3 p = terrain->position();
  const eng::Vec3& s = terrain->terrainData().size();
  const float r = static_cast<float>(resolution);
  // The result is not clamped: a point on the far edge gives `resolution` itself, and one outside
  // gives a negative or larger cell. On a terrain 100 wide at x = 0 with resolution 10, x = 25
  // gives 2.5 and so cell 2, while x = 35 gives 3.5 and so cell 4.
  return {eng::math::roundHalfEven((point.x - p.x) / s.x * r), eng::math::roundHalfEven((point.z - p.z) / s.z * r)};
}

float TerrainKit::Altitude(const eng::Vec3& point) {
  const eng::Terrain* terrain = Find(point);
  if (!terrain) return point.y;
  return point.y - terrain->groundHeight(point);
}

float TerrainKit::SignedVectorAngle(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& n) {
  const float denominator = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  if (denominator < 1e-15f) return 0;
  // Rounding can push the quotient just past 1 or -1, where acos would give NaN.
  const float cosine = std::clamp(glm::dot(a, b) / denominator, -1.0f, 1.0f);
  const float degrees = std::acos(cosine) * eng::math::kRad2Deg;
  return glm::dot(n, glm::cross(a, b)) < 0 ? -degrees : degrees;
}

}  // namespace game::Quarrow
