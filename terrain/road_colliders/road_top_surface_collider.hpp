#pragma once
// RoadTopSurfaceCollider: bakes a skinned road mesh and keeps only the triangles facing upward, grid-welded,
// as its collider, so that units walk on the road's top and not on its kerbs or underside. Rebuilt at start,
// a second later, and periodically until the battle starts.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/geom/mesh.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class MeshCollider;
class MeshHolder;
class SkinnedMesh;
}  // namespace eng

namespace game {

class RoadTopSurfaceCollider : public eng::Component {
 public:
  // The cell of a vertex in grid welding.
  struct GridKey {
    std::int64_t x = 0, y = 0, z = 0;
    bool operator==(const GridKey&) const = default;
  };

  eng::Ref<eng::SkinnedMesh> skinnedMeshRenderer;  // the own one when empty
  float minUpDot = 0.35f;                           // normals within about 69.5 degrees of up pass
  bool useWorldUp = true;
  eng::Vec3 customUp{0, 1, 0};
  bool simplifyByGrid = true;
  float gridSize = 0.15f;
  bool removeDegenerateTriangles = true;
  float surfaceOffset = 0;
  bool rebuildOnStart = false;
  eng::Ref<eng::MeshCollider> meshCollider;  // the own one when empty
  std::shared_ptr<eng::Mesh> bakedMesh;      // owned, "<name>_BakedRoadMesh"
  std::shared_ptr<eng::Mesh> colliderMesh;   // owned, "<name>_TopSurfaceCollider"
  eng::Ref<eng::MeshHolder> _ResultMeshFilter;  // when set, only shows the baked mesh there
  float _AutoUpdateTime = 0;                     // 0: no periodic rebuilds
  float _AutoUpdateTimer = 0;

  void RebuildCollider();
  void EnsureSetup();
  eng::Vec3 GetReferenceUp() const;
  eng::Vec3 GetReferenceUpWorld() const;
  eng::Vec3 TransformNormalToReferenceSpace(const eng::Vec3& normal) const;
  static void GridSimplify(std::vector<eng::Vec3>& vertices, std::vector<std::uint32_t>& triangles, float cellSize,
                           bool removeDegenerate);
  static void SafeDestroyMesh(std::shared_ptr<eng::Mesh>& mesh);

  void onCreate() override;
  void onEnable() override;
  void onStart() override;
  void onFrame() override;
  void onDestroy() override;

  static void describe(eng::Binder<RoadTopSurfaceCollider>& b);
};

}  // namespace game
