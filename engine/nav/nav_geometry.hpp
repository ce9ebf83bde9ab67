#pragma once
// Triangles handed to the navigation build, in world space: the meshes and terrains of every source, joined.
#include <cstdint>
#include <vector>

#include "engine/geom/bounds.hpp"
#include "engine/math/math.hpp"

namespace eng {

class Mesh;
class TerrainData;

struct NavGeometry {
  std::vector<Vec3> vertices;
  std::vector<std::uint32_t> triangles;  // index triples; front faces as Mesh has them (normal = cross(b-a, c-a))

  // Appends the mesh placed by toWorld. A mirroring placement (negative determinant) flips the windings back so
  // that floors still face up.
  void addMesh(const Mesh& mesh, const Mat4& toWorld);
  // Appends the heightfield with its origin at `origin` (terrains are placed by position only).
  void addTerrain(const TerrainData& terrain, const Vec3& origin);
  void append(const NavGeometry& other);

  bool empty() const { return triangles.empty(); }
  std::size_t triangleCount() const { return triangles.size() / 3; }
  // The box over the vertices that triangles use.
  Bounds bounds() const;
  void clear() {
    vertices.clear();
    triangles.clear();
  }
};

}  // namespace eng
