#pragma once
// Marks its object's ground for the navigation build: the object's terrain or mesh, in world space.
//
// Where the triangles come from, first match wins:
//  1. geometry set on the source itself (setMesh, placed by the object's transform; setTerrain, placed at the
//     object's position);
//  2. the object's Terrain, placed at the object's position;
//  3. the geometry providers, in the order they were added: a module with a shape component of its own adds
//     one in its register function;
//  4. the object's MeshCollider mesh, placed as the collider is (its centre, the object's world scale);
//  5. the object's MeshHolder mesh, placed by the object's transform.
// A source with no geometry adds nothing (and says so in the build's log line).
#include <functional>
#include <memory>

#include "engine/geom/mesh.hpp"
#include "engine/nav/nav_geometry.hpp"
#include "engine/runtime/object.hpp"

namespace eng {

template <class T>
class Binder;
class TerrainData;

class NavSource : public Component {
 public:
  using GeometryProvider = std::function<bool(const Object& object, NavGeometry& out)>;

  // A copy of the mesh, in the object's space.
  void setMesh(Mesh mesh);
  // Not owned: it must outlive the source or be cleared first.
  void setTerrain(const TerrainData* terrain);
  void clearGeometry();
  const Mesh* mesh() const { return mesh_.get(); }
  const TerrainData* terrain() const { return terrain_; }

  // Appends this source's triangles in world space; false when it has none.
  bool collect(NavGeometry& out) const;

  static void addGeometryProvider(GeometryProvider provider);

  static void describe(Binder<NavSource>& b);

 private:
  std::shared_ptr<const Mesh> mesh_;  // shared, so copying a source's object does not copy the triangles
  const TerrainData* terrain_ = nullptr;
};

}  // namespace eng
