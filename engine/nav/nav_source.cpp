/*
 * Finds the triangles one source gives to the build. Geometry set on the source is preferred;
 * otherwise the object's components and the registered providers are tried in turn. setMesh and
 * setTerrain each clear the other, so at most one override is set.
 */
#include "engine/nav/nav_source.hpp"

#include <vector>

#include "engine/physics/collider.hpp"
#include "engine/render/mesh_holder.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/terrain/terrain_data.hpp"

namespace eng {

namespace {
// A function-local static is created at the first call, so registering does not depend on the
// order of static initialisation.
std::vector<NavSource::GeometryProvider>& providers() {
  static std::vector<NavSource::GeometryProvider> list;
  return list;
}
}  // namespace

void NavSource::setMesh(Mesh mesh) {
  mesh_ = std::make_shared<const Mesh>(std::move(mesh));
  terrain_ = nullptr;
}

void NavSource::setTerrain(const TerrainData* terrain) {
  terrain_ = terrain;
  mesh_.reset();
}

void NavSource::clearGeometry() {
  mesh_.reset();
  terrain_ = nullptr;
}

bool NavSource::collect(NavGeometry& out) const {
  // Success is judged by growth of the list: a chosen mesh without triangles still counts as no
  // geometry.
  const std::size_t before = out.triangles.size();
  if (terrain_) {
    out.addTerrain(*terrain_, transform().position());
  } else if (mesh_) {
    out.addMesh(*mesh_, transform().localToWorld());
  } else if (const Terrain* terrain = getComponent<Terrain>()) {
    out.addTerrain(terrain->terrainData(), terrain->position());
  } else {
    bool found = false;
    // Empty functions are skipped, since calling one would throw. The first provider to return
    // true ends the search.
    for (const GeometryProvider& p : providers())
      if (p && (found = p(object(), out))) break;
    if (!found)
      if (const MeshCollider* collider = getComponent<MeshCollider>(); collider && collider->mesh()) {
        // Placed as the collider is: its centre and the object's world scale.
        const ColliderPose pose = collider->pose();
        Mat4 place = Mat4(glm::mat3_cast(pose.rotation));
        // Scaling the rotation's columns gives rotation times scale, so the scale acts along the
        // collider's own axes.
        for (int i = 0; i < 3; ++i) place[i] *= pose.scale[i];
        place[3] = Vec4(pose.position, 1.0f);
        out.addMesh(*collider->mesh(), place);
        found = true;
      }
    if (!found)
      if (const MeshHolder* holder = getComponent<MeshHolder>(); holder && holder->sharedMesh())
        out.addMesh(*holder->sharedMesh(), transform().localToWorld());
  }
  return out.triangles.size() > before;
}

void NavSource::addGeometryProvider(GeometryProvider provider) { providers().push_back(std::move(provider)); }

}  // namespace eng
