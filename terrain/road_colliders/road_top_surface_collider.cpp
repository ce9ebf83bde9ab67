/*
 * Builds a collider from just those triangles of a skinned mesh that face upwards. RebuildCollider
 * bakes the current pose, compares each triangle's averaged normal with a reference up direction,
 * and copies the passing triangles into this object's space, optionally lifted and merged by
 * GridSimplify. GetReferenceUp and TransformNormalToReferenceSpace must agree on the space they
 * use, world or local, because their results meet in one dot product. When a result mesh holder is
 * set, the work ends with the baked mesh and no collider is made. Rebuilds run at start, once more
 * a second later, and then on an optional timer.
 */
#include "terrain/road_colliders/road_top_surface_collider.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "core/game_controller.hpp"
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
struct GridKeyHash {
  std::size_t operator()(const RoadTopSurfaceCollider::GridKey& k) const {
    return road_cells::hashCell(k.x, k.y, k.z);
  }
};

using road_cells::cellOf;
}  // namespace

// Rewrites both arrays in place: each occupied cell keeps its first vertex and the triangles are
// renumbered to match. cellSize must be above zero, since coordinates are divided by it, and each
// index must lie inside vertices, since remap is read unchecked. With a cell of 0.5, x values of
// 0.3 and 0.7 both round to cell 1, so the later vertex moves onto the earlier one if y and z
// agree too.
void RoadTopSurfaceCollider::GridSimplify(std::vector<eng::Vec3>& vertices, std::vector<std::uint32_t>& triangles,
                                          float cellSize, bool removeDegenerate) {
  const double g = static_cast<double>(cellSize);
  std::unordered_map<GridKey, std::uint32_t, GridKeyHash> cells;
  cells.reserve(vertices.size());
  std::vector<eng::Vec3> kept;
  kept.reserve(vertices.size());
  std::vector<std::uint32_t> remap(vertices.size());
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const eng::Vec3& v = vertices[i];
    const GridKey key{cellOf(v.x / g), cellOf(v.y / g), cellOf(v.z / g)};
    const auto [it, added] = cells.try_emplace(key, static_cast<std::uint32_t>(kept.size()));
    if (added) kept.push_back(v);
    remap[i] = it->second;
  }
  std::vector<std::uint32_t> tris;
  tris.reserve(triangles.size());
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const std::uint32_t a = remap[triangles[t]], b = remap[triangles[t + 1]], c = remap[triangles[t + 2]];
    // With removeDegenerate off, triangles that collapsed to a line or a point stay in the list.
    if (removeDegenerate && (a == b || b == c || a == c)) continue;
    tris.insert(tris.end(), {a, b, c});
  }
  vertices = std::move(kept);
  triangles = std::move(tris);
}

// Drops this component's reference only; the mesh lives on while another owner shares it.
void RoadTopSurfaceCollider::SafeDestroyMesh(std::shared_ptr<eng::Mesh>& mesh) { mesh.reset(); }

// Fills only what is still empty, so it can run from several callbacks and before each rebuild. No
// collider is added when the object has none, which is why the pointer is tested before use.
void RoadTopSurfaceCollider::EnsureSetup() {
  if (!skinnedMeshRenderer) skinnedMeshRenderer = getComponent<eng::SkinnedMesh>();
  if (!meshCollider) meshCollider = getComponent<eng::MeshCollider>();
  if (!bakedMesh) bakedMesh = std::make_shared<eng::Mesh>(object().name() + "_BakedRoadMesh");
  if (!colliderMesh) colliderMesh = std::make_shared<eng::Mesh>(object().name() + "_TopSurfaceCollider");
}

// Up in the space the normals are compared in: customUp in world space, or this object's local Y
// axis when useWorldUp is off.
eng::Vec3 RoadTopSurfaceCollider::GetReferenceUp() const {
  return useWorldUp ? eng::math::normalize(customUp) : eng::Vec3(0, 1, 0);
}

// The same direction always expressed in world space, for the lift that is added to world
// positions.
eng::Vec3 RoadTopSurfaceCollider::GetReferenceUpWorld() const {
  return useWorldUp ? eng::math::normalize(customUp) : transform().up();
}

// Normals leave the bake in the renderer's space and go to world space; with useWorldUp off they
// continue into this object's space, where the reference up is plain (0,1,0).
eng::Vec3 RoadTopSurfaceCollider::TransformNormalToReferenceSpace(const eng::Vec3& normal) const {
  const eng::SkinnedMesh* skinned = skinnedMeshRenderer.get();
  eng::Vec3 n = eng::math::normalize(skinned ? skinned->transform().transformDirection(normal) : normal);
  if (!useWorldUp) n = eng::math::normalize(transform().inverseTransformDirection(n));
  return n;
}

void RoadTopSurfaceCollider::RebuildCollider() {
  EnsureSetup();
  const std::string& name = object().name();
  const eng::SkinnedMesh* skinned = skinnedMeshRenderer.get();
  if (!skinned) {
    eng::log::warn("[" + name + "] Skinned renderer is missing.");
    return;
  }
  bakedMesh->clear();
  // The pose is baked with the scale flag off, and the renderer's transformPoint further down
  // brings the vertices to world space.
  skinned->bakeMesh(*bakedMesh, false);
  bakedMesh->setName(name + "_BakedRoadMesh");
  if (eng::MeshHolder* result = _ResultMeshFilter.get()) {
    result->setSharedMesh(bakedMesh);
    return;
  }
  const eng::Vec3 up = GetReferenceUp();
  const std::vector<eng::Vec3>& verts = bakedMesh->vertices();
  const std::vector<std::uint32_t>& tris = bakedMesh->triangles();
  if (verts.empty() || tris.size() < 3) {
    eng::log::warn("[" + name + "] Baked mesh is empty.");
    return;
  }
  // The filter looks normals up by vertex index, so there must be exactly one per vertex.
  if (bakedMesh->normals().size() != verts.size()) bakedMesh->recalculateNormals();
  const std::vector<eng::Vec3>& normals = bakedMesh->normals();

  std::vector<std::uint32_t> passing;
  passing.reserve(tris.size());
  for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
    const eng::Vec3 n = eng::math::normalize(TransformNormalToReferenceSpace(normals[tris[t]]) +
                                             TransformNormalToReferenceSpace(normals[tris[t + 1]]) +
                                             TransformNormalToReferenceSpace(normals[tris[t + 2]]));
    // Both vectors have unit length, so minUpDot is the cosine of the steepest accepted tilt: 0.5
    // accepts faces up to 60 degrees from up, 1 only faces pointing straight along it.
    if (glm::dot(up, n) >= minUpDot) passing.insert(passing.end(), {tris[t], tris[t + 1], tris[t + 2]});
  }
  eng::MeshCollider* collider = meshCollider.get();
  // Unlike the earlier exits, which leave the old collider standing, a pose without upward faces
  // removes it, so objects do not rest on an outdated surface.
  if (passing.empty()) {
    eng::log::warn("[" + name + "] No top-surface triangles matched filter.");
    if (collider) collider->setMesh(nullptr);
    colliderMesh->clear();
    return;
  }

  const eng::Transform& renderer = skinned->transform();
  const eng::Transform& self = transform();
  // The offset is a world-space vector, so it is added before the conversion to local space.
  const eng::Vec3 lift = surfaceOffset != 0 ? GetReferenceUpWorld() * surfaceOffset : eng::Vec3(0);
  std::vector<eng::Vec3> vertices;
  std::vector<std::uint32_t> triangles;
  triangles.reserve(passing.size());
  std::unordered_map<std::uint32_t, std::uint32_t> compact;
  for (const std::uint32_t i : passing) {
    // Numbers vertices in order of first use, so those of rejected triangles are not carried over.
    // Passing indices 5, 9, 7, 7, 9, 12 give four vertices and the triangles 0, 1, 2 and 2, 1, 3.
    const auto [it, added] = compact.try_emplace(i, static_cast<std::uint32_t>(vertices.size()));
    if (added) vertices.push_back(self.inverseTransformPoint(renderer.transformPoint(verts[i]) + lift));
    triangles.push_back(it->second);
  }
  // The lower bound on gridSize keeps the division in GridSimplify away from zero.
  if (simplifyByGrid && gridSize > 0.0001f) GridSimplify(vertices, triangles, gridSize, removeDegenerateTriangles);

  colliderMesh->clear();
  colliderMesh->setIndexFormat(vertices.size() > 65535 ? eng::IndexFormat::UInt32 : eng::IndexFormat::UInt16);
  colliderMesh->setVertices(std::move(vertices));
  colliderMesh->setTriangles(std::move(triangles));
  colliderMesh->recalculateNormals();
  colliderMesh->recalculateBounds();
  if (collider) {
    collider->setMesh(nullptr);
    collider->setMesh(colliderMesh);
  }
}

void RoadTopSurfaceCollider::onCreate() { EnsureSetup(); }

void RoadTopSurfaceCollider::onEnable() { EnsureSetup(); }

void RoadTopSurfaceCollider::onStart() {
  if (rebuildOnStart) RebuildCollider();
  // This delayed rebuild runs whether or not rebuildOnStart is set, and picks up a pose that
  // changed during the first second.
  schedule("RebuildCollider", &RoadTopSurfaceCollider::RebuildCollider, 1.0f);
}

void RoadTopSurfaceCollider::onFrame() {
  const GameController* hub = GameController::_I.get();
  // Updates pause once the battle has started; without a game controller they carry on. An
  // interval of zero or less turns them off, and the negated comparison makes NaN do the same.
  if ((hub && hub->_BattleStarted) || !(_AutoUpdateTime > 0)) return;
  _AutoUpdateTimer += eng::Time::deltaTime();
  if (_AutoUpdateTimer >= _AutoUpdateTime) {
    _AutoUpdateTimer = 0;
    RebuildCollider();
  }
}

void RoadTopSurfaceCollider::onDestroy() {
  // The collider is released before the meshes, and only if it still uses this one.
  if (eng::MeshCollider* collider = meshCollider.get(); collider && colliderMesh && collider->mesh() == colliderMesh)
    collider->setMesh(nullptr);
  if (bakedMesh) SafeDestroyMesh(bakedMesh);
  if (colliderMesh) SafeDestroyMesh(colliderMesh);
}

void RoadTopSurfaceCollider::describe(eng::Binder<RoadTopSurfaceCollider>& b) {
  using R = RoadTopSurfaceCollider;
  b.base<eng::Component>()
      .field("skinnedMeshRenderer", &R::skinnedMeshRenderer)
      .field("minUpDot", &R::minUpDot)
      .field("useWorldUp", &R::useWorldUp)
      .field("customUp", &R::customUp)
      .field("simplifyByGrid", &R::simplifyByGrid)
      .field("gridSize", &R::gridSize)
      .field("removeDegenerateTriangles", &R::removeDegenerateTriangles)
      .field("surfaceOffset", &R::surfaceOffset)
      .field("rebuildOnStart", &R::rebuildOnStart)
      .field("meshCollider", &R::meshCollider)
      .field("_ResultMeshFilter", &R::_ResultMeshFilter)
      .field("_AutoUpdateTime", &R::_AutoUpdateTime)
      .field("_AutoUpdateTimer", &R::_AutoUpdateTimer)
      .method("RebuildCollider", &R::RebuildCollider);
}

}  // namespace game
