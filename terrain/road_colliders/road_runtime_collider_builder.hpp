#pragma once
// RoadRuntimeColliderBuilder: bakes a road's visible mesh (skinned or plain) into a welded collider mesh
// without slivers, in the space of a chosen transform; optionally hands the same mesh to a mesh holder that
// serves as a navigation source. Rebuilt shortly after it is enabled and, rate-limited, while dragged.
#include <cstdint>
#include <memory>

#include "engine/geom/mesh.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class MeshCollider;
class MeshHolder;
class SkinnedMesh;
class Transform;
}  // namespace eng

namespace game {

// A weld cell: integer grid coordinates, 64-bit so that far vertices on a fine grid keep distinct cells.
struct WeldCell {
  std::int64_t x = 0, y = 0, z = 0;
  bool operator==(const WeldCell&) const = default;
};

class RoadRuntimeColliderBuilder : public eng::Component {
 public:
  eng::Ref<eng::MeshHolder> sourceMeshFilter;
  eng::Ref<eng::SkinnedMesh> sourceSkinnedRenderer;  // wins when both are set
  eng::Ref<eng::MeshCollider> targetCollider;         // the own one when empty
  eng::Ref<eng::Object> colliderSpace;                // the own object when empty
  bool rebuildOnEnable = true;
  bool rebuildWhileDragging = true;
  float rebuildInterval = 0.15f;
  bool weldVertices = true;
  float weldGridSize = 0.03f;
  bool removeDegenerateTriangles = true;
  float minTriangleArea = 0.0001f;
  bool logStats = false;

  std::shared_ptr<eng::Mesh> _bakedSourceMesh;  // owned, "<name>_BakedColliderSource"
  std::shared_ptr<eng::Mesh> _colliderMesh;     // owned, "<name>_RuntimeRoadCollider"
  float _timer = 0;
  eng::Ref<eng::MeshHolder> _NavMeshMeshFilter;  // receives the collider mesh when set

  bool IsDragging() const { return isDragging_; }
  void IsDragging(bool dragging) { isDragging_ = dragging; }

  void RebuildCollider();
  // The mesh to bake from and the transform its vertices are in; null when there is none.
  const eng::Mesh* GetSourceMesh(const eng::Transform*& sourceTransform);
  void BuildColliderMesh(const eng::Mesh& sourceMesh, const eng::Transform& sourceTransform);
  static WeldCell Quantize(const eng::Vec3& v, float grid);

  void onEnable() override;
  void onFrame() override;
  void onDestroy() override;

  static void describe(eng::Binder<RoadRuntimeColliderBuilder>& b);

 private:
  void FillReferences();

  bool isDragging_ = false;
  bool sourceCarriesScale_ = false;  // the baked source already holds the renderer's scale
};

}  // namespace game
