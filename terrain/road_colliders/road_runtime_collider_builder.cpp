/*
 * Copies a road's render mesh into a separate collider mesh, merging close vertices and dropping
 * tiny triangles on the way. RebuildCollider drives it: FillReferences supplies defaults,
 * GetSourceMesh picks the source and notes whether its vertices already include scale, and
 * BuildColliderMesh reads that note while moving them through world space into the collider's
 * space. The result is then assigned to the collider and, if set, to the navigation mesh holder.
 * Rebuilds come from a delayed call after enabling, from the frame timer during a drag, or from a
 * direct call.
 */
#include "terrain/road_colliders/road_runtime_collider_builder.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh_holder.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/runtime/time.hpp"
#include "terrain/road_colliders/grid_cell.hpp"

namespace game {

namespace {
// Feeds the same three indices that WeldCell compares, so equal cells have equal hashes, as the
// map requires.
struct WeldCellHash {
  std::size_t operator()(const WeldCell& c) const { return road_cells::hashCell(c.x, c.y, c.z); }
};

using road_cells::cellOf;
}  // namespace

// Cells are centred on multiples of the grid size, and membership depends on rounding, not on
// distance. With a grid of 0.03, 0.046 and 0.074 both land in cell 2 and merge, while 0.04 and
// 0.05 land in cells 1 and 2 and stay apart. A zero or negative grid falls back to 0.001, which
// avoids dividing by zero.
WeldCell RoadRuntimeColliderBuilder::Quantize(const eng::Vec3& v, float grid) {
  const double g = grid <= 0 ? 0.001 : static_cast<double>(grid);
  return {cellOf(v.x / g), cellOf(v.y / g), cellOf(v.z / g)};
}

void RoadRuntimeColliderBuilder::FillReferences() {
  if (!targetCollider) targetCollider = getComponent<eng::MeshCollider>();
  if (!colliderSpace) colliderSpace = &object();
}

// Both outputs, the transform and sourceCarriesScale_, are reset first, so a switch from a skinned
// source to a plain one leaves no stale flag behind.
const eng::Mesh* RoadRuntimeColliderBuilder::GetSourceMesh(const eng::Transform*& sourceTransform) {
  sourceTransform = nullptr;
  sourceCarriesScale_ = false;
  if (const eng::SkinnedMesh* skinned = sourceSkinnedRenderer.get()) {
    if (!_bakedSourceMesh) _bakedSourceMesh = std::make_shared<eng::Mesh>();
    skinned->bakeMesh(*_bakedSourceMesh, true);
    _bakedSourceMesh->setName(object().name() + "_BakedColliderSource");
    sourceTransform = &skinned->transform();
    sourceCarriesScale_ = true;
    return _bakedSourceMesh.get();
  }
  if (const eng::MeshHolder* filter = sourceMeshFilter.get()) {
    if (!filter->sharedMesh()) return nullptr;
    sourceTransform = &filter->transform();
    return filter->sharedMesh().get();
  }
  return nullptr;
}

// Call it after GetSourceMesh for the same source, because sourceCarriesScale_ decides how the
// vertices are placed.
void RoadRuntimeColliderBuilder::BuildColliderMesh(const eng::Mesh& sourceMesh,
                                                   const eng::Transform& sourceTransform) {
  const eng::Transform& space = colliderSpace ? colliderSpace->transform() : transform();
  const std::vector<eng::Vec3>& src = sourceMesh.vertices();
  const std::vector<std::uint32_t>& srcTris = sourceMesh.triangles();

  // A baked skinned pose already holds the renderer's scale: only its position and rotation remain to apply.
  const eng::Vec3 origin = sourceTransform.position();
  const eng::Quat rotation = sourceTransform.rotation();
  std::vector<eng::Vec3> kept;
  std::vector<std::uint32_t> remap(src.size());
  kept.reserve(src.size());
  std::unordered_map<WeldCell, std::uint32_t, WeldCellHash> cells;
  if (weldVertices) cells.reserve(src.size());
  for (std::size_t i = 0; i < src.size(); ++i) {
    // Using transformPoint on a baked pose would scale twice: at scale 2, a vertex modelled at 1
    // is baked at 2 and would end up at 4.
    const eng::Vec3 world =
        sourceCarriesScale_ ? origin + eng::math::rotate(rotation, src[i]) : sourceTransform.transformPoint(src[i]);
    const eng::Vec3 local = space.inverseTransformPoint(world);
    if (weldVertices) {
      // The first vertex to reach a cell represents it unchanged; nothing is averaged. If vertex 2
      // of four falls into the cell of vertex 0, vertices 0, 1 and 3 are kept and remap becomes 0,
      // 1, 0, 2.
      const auto [it, added] = cells.try_emplace(Quantize(local, weldGridSize), static_cast<std::uint32_t>(kept.size()));
      if (added) kept.push_back(local);
      remap[i] = it->second;
    } else {
      remap[i] = static_cast<std::uint32_t>(kept.size());
      kept.push_back(local);
    }
  }
  std::vector<std::uint32_t> tris;
  tris.reserve(srcTris.size());
  for (std::size_t t = 0; t + 2 < srcTris.size(); t += 3) {
    // Indices are checked against the source count before remap is read, since a bad one would
    // read past its end.
    if (srcTris[t] >= src.size() || srcTris[t + 1] >= src.size() || srcTris[t + 2] >= src.size()) continue;
    const std::uint32_t a = remap[srcTris[t]], b = remap[srcTris[t + 1]], c = remap[srcTris[t + 2]];
    // Triangles whose corners were welded together go regardless of removeDegenerateTriangles;
    // that switch governs only the area test.
    if (a == b || b == c || a == c) continue;
    if (removeDegenerateTriangles) {
      // Half the cross product's length is the area. At the default limit of 0.0001, a right
      // triangle with legs of 0.01 (area 0.00005) is dropped and one with legs of 0.02 (0.0002)
      // stays.
      const float area = 0.5f * eng::math::magnitude(glm::cross(kept[b] - kept[a], kept[c] - kept[a]));
      if (area < minTriangleArea) continue;
    }
    tris.insert(tris.end(), {a, b, c});
  }

  if (!_colliderMesh) _colliderMesh = std::make_shared<eng::Mesh>(object().name() + "_RuntimeRoadCollider");
  // The counts are taken now because both vectors are moved into the mesh before the log line
  // needs them.
  const std::size_t keptVertices = kept.size();
  const std::size_t keptTriangles = tris.size() / 3;
  _colliderMesh->clear();
  // Chosen anew on each rebuild, as the same mesh object may grow or shrink between rebuilds.
  _colliderMesh->setIndexFormat(keptVertices > eng::Mesh::kMaxVertices16 - 1 ? eng::IndexFormat::UInt32
                                                                             : eng::IndexFormat::UInt16);
  _colliderMesh->setVertices(std::move(kept));
  _colliderMesh->setTriangles(std::move(tris));
  _colliderMesh->recalculateBounds();
  if (logStats)
    eng::log::info("Road collider rebuilt: vertices " + std::to_string(src.size()) + " -> " +
                   std::to_string(keptVertices) + ", tris " + std::to_string(srcTris.size() / 3) + " -> " +
                   std::to_string(keptTriangles));
}

void RoadRuntimeColliderBuilder::RebuildCollider() {
  FillReferences();
  const eng::Transform* sourceTransform = nullptr;
  const eng::Mesh* source = GetSourceMesh(sourceTransform);
  // With no usable source the previous collider mesh stays assigned.
  if (!source || !sourceTransform || source->vertexCount() == 0 || source->triangles().empty()) return;
  BuildColliderMesh(*source, *sourceTransform);
  if (eng::MeshCollider* collider = targetCollider.get()) {
    // The mesh is detached while the cooking options and the convex flag change, so that the final
    // assignment cooks with the new settings. Convex stays off because a hull would fill in the
    // road's bends and dips.
    collider->setMesh(nullptr);
    collider->setCookingOptions(eng::kCookCookForFasterSimulation | eng::kCookEnableMeshCleaning |
                                eng::kCookWeldColocatedVertices | eng::kCookUseFastMidphase);
    collider->setConvex(false);
    collider->setMesh(_colliderMesh);
  }
  if (eng::MeshHolder* nav = _NavMeshMeshFilter.get()) nav->setSharedMesh(_colliderMesh);
}

void RoadRuntimeColliderBuilder::onEnable() {
  FillReferences();
  if (rebuildOnEnable) schedule("RebuildCollider", &RoadRuntimeColliderBuilder::RebuildCollider, 0.1f);
}

// Time accumulates only during a drag. With the default interval of 0.15 and frames of 0.02 s, the
// eighth frame reaches 0.16 and rebuilds; the excess 0.01 is discarded.
void RoadRuntimeColliderBuilder::onFrame() {
  if (!rebuildWhileDragging || !isDragging_) return;
  _timer += eng::Time::deltaTime();
  if (_timer >= rebuildInterval) {
    _timer = 0;
    RebuildCollider();
  }
}

void RoadRuntimeColliderBuilder::onDestroy() {
  if (eng::MeshCollider* collider = targetCollider.get(); collider && _colliderMesh && collider->mesh() == _colliderMesh)
    collider->setMesh(nullptr);
  _bakedSourceMesh.reset();
  _colliderMesh.reset();
}

// The two meshes and the timer are not bound, being run-time state.
void RoadRuntimeColliderBuilder::describe(eng::Binder<RoadRuntimeColliderBuilder>& b) {
  using R = RoadRuntimeColliderBuilder;
  b.base<eng::Component>()
      .field("sourceMeshFilter", &R::sourceMeshFilter)
      .field("sourceSkinnedRenderer", &R::sourceSkinnedRenderer)
      .field("targetCollider", &R::targetCollider)
      .field("colliderSpace", &R::colliderSpace)
      .field("rebuildOnEnable", &R::rebuildOnEnable)
      .field("rebuildWhileDragging", &R::rebuildWhileDragging)
      .field("rebuildInterval", &R::rebuildInterval)
      .field("weldVertices", &R::weldVertices)
      .field("weldGridSize", &R::weldGridSize)
      .field("removeDegenerateTriangles", &R::removeDegenerateTriangles)
      .field("minTriangleArea", &R::minTriangleArea)
      .field("logStats", &R::logStats)
      .field("_NavMeshMeshFilter", &R::_NavMeshMeshFilter)
      .method("RebuildCollider", &R::RebuildCollider);
}

}  // namespace game
