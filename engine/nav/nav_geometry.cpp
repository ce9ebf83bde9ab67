/*
 * Joins meshes and heightfields into one world-space triangle list. Each append shifts the
 * incoming indices by the number of vertices already there, so earlier triangles stay valid, and a
 * terrain takes the same path as a mesh once it has been turned into one.
 */
#include "engine/nav/nav_geometry.hpp"

#include <algorithm>
#include <limits>

#include "engine/geom/mesh.hpp"
#include "engine/terrain/terrain_data.hpp"

namespace eng {

void NavGeometry::addMesh(const Mesh& mesh, const Mat4& toWorld) {
  const auto base = static_cast<std::uint32_t>(vertices.size());
  vertices.reserve(vertices.size() + mesh.vertexCount());
  for (const Vec3& v : mesh.vertices()) vertices.push_back(Vec3(toWorld * Vec4(v, 1.0f)));
  // When mirrored, the last two corners swap: (0, 1, 2) is stored as (0, 2, 1).
  const bool mirrored = glm::determinant(Mat3(toWorld)) < 0.0f;
  const auto& tris = mesh.triangles();
  triangles.reserve(triangles.size() + tris.size());
  for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
    triangles.push_back(base + tris[i]);
    triangles.push_back(base + (mirrored ? tris[i + 2] : tris[i + 1]));
    triangles.push_back(base + (mirrored ? tris[i + 1] : tris[i + 2]));
  }
}

void NavGeometry::addTerrain(const TerrainData& terrain, const Vec3& origin) {
  // Holes stay solid here as they do in the collider: the ground a unit can stand on is the ground it can walk.
  const Mesh mesh = terrain.toMesh(1, false);
  Mat4 place(1.0f);
  place[3] = Vec4(origin, 1.0f);
  addMesh(mesh, place);
}

void NavGeometry::append(const NavGeometry& other) {
  // Taken before the insert: with 8 vertices present, the other's index 3 becomes 11.
  const auto base = static_cast<std::uint32_t>(vertices.size());
  vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
  triangles.reserve(triangles.size() + other.triangles.size());
  for (std::uint32_t t : other.triangles) triangles.push_back(base + t);
}

Bounds NavGeometry::bounds() const {
  // Without triangles the loop would leave lo above hi, an inverted box.
  if (triangles.empty()) return Bounds{};
  Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (std::uint32_t t : triangles) {
    lo = glm::min(lo, vertices[t]);
    hi = glm::max(hi, vertices[t]);
  }
  return Bounds::fromMinMax(lo, hi);
}

}  // namespace eng
