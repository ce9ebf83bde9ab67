#pragma once
// TerrainKit: finding the game terrain under a point, stepping to the neighbour a point lies on, and turning
// world points into grid cells. Every lookup accepts only terrains that carry LegitTerrain.
#include "engine/math/glm.hpp"
#include "engine/math/math.hpp"

namespace eng {
class Terrain;
}

namespace game::Quarrow {

// A grid cell: x along the terrain's x, y along its z.
using GridPos = glm::ivec2;

class TerrainKit {
 public:
  // The first active game terrain whose x-z rectangle (edges included) holds the point, or null.
  static eng::Terrain* FindXYZ(float x, float y, float z);
  static eng::Terrain* Find(const eng::Vec3& point) { return FindXYZ(point.x, point.y, point.z); }
  static bool WithinTerrain(const eng::Terrain& terrain, const eng::Vec3& point);
  // The terrain itself when the point lies on it, else the neighbour in the point's direction (diagonals
  // through the neighbours' own links), or null.
  static eng::Terrain* FindRel(eng::Terrain* terrain, const eng::Vec3& point);
  // The point's cell on a grid of `resolution` cells across the terrain, halves rounded to even. A null
  // terrain is looked up under the point; (0, 0) when there is none.
  static GridPos GetResolutionPos(eng::Terrain* terrain, const eng::Vec3& point, int resolution);
  // Height of the point above the game terrain under it; the point's y when there is none.
  static float Altitude(const eng::Vec3& point);
  // Degrees from a to b, negative when n . (a x b) < 0; 0 for vectors too short to have a direction.
  static float SignedVectorAngle(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& n);
};

}  // namespace game::Quarrow
