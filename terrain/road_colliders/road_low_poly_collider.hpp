#pragma once
// RoadLowPolyCollider: a cheap box-strip collider along a chain of bones (start, middle, end): a flat top of
// the road's width with a given thickness below it, open at both ends, built in this object's space.
#include <memory>
#include <vector>

#include "engine/geom/mesh.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class MeshCollider;
}  // namespace eng

namespace game {

class RoadLowPolyCollider : public eng::Component {
 public:
  eng::Ref<eng::Object> startBone;
  eng::Ref<eng::Object> endBone;
  std::vector<eng::Ref<eng::Object>> middleBones;  // empty entries are skipped
  float roadWidth = 4;             // full width of the top
  float colliderThickness = 0.4f;  // depth of the box below the top
  bool useBoneRightAxis = true;
  bool useWorldUp = true;
  bool rebuildOnStart = false;
  eng::Ref<eng::MeshCollider> meshCollider;
  std::shared_ptr<eng::Mesh> colliderMesh;  // owned, "Road LowPoly Collider"

  void RebuildCollider();
  void EnsureMesh();
  // The chain's direction at point `index` (world).
  eng::Vec3 GetForward(const std::vector<eng::Object*>& points, int index) const;

  void onStart() override;
  void onDestroy() override;

  static void describe(eng::Binder<RoadLowPolyCollider>& b);
};

}  // namespace game
