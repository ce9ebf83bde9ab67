/*
 * Turns a chain of bones into a closed-sided strip mesh and gives it to a mesh collider.
 * RebuildCollider gathers the bones in order, asks GetForward for the direction at each one,
 * places a ring of four vertices there and joins neighbouring rings with triangles. EnsureMesh
 * comes first, because the rebuild writes into a mesh object that is kept and refilled from one
 * rebuild to the next. Bone positions and axes are read in world space and converted to this
 * object's space before any offset is added.
 */
#include "terrain/road_colliders/road_low_poly_collider.hpp"

#include "engine/content/binder.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/collider.hpp"

namespace game {

// End points take the direction of their single segment. An inner point takes the normalized sum
// of the unit directions before and after it, so segment length has no influence: arriving along
// (1,0,0) and leaving along (0,0,1) gives about (0.71,0,0.71). Fewer than two points leave no
// segment to measure, hence the object's own forward.
eng::Vec3 RoadLowPolyCollider::GetForward(const std::vector<eng::Object*>& points, int index) const {
  const int n = static_cast<int>(points.size());
  if (n < 2) return transform().forward();
  const auto at = [&](int i) { return points[i]->transform().position(); };
  if (index <= 0) return eng::math::normalize(at(1) - at(0));
  const eng::Vec3 fromPrev = eng::math::normalize(at(index) - at(index - 1));
  if (index >= n - 1) return fromPrev;
  const eng::Vec3 toNext = eng::math::normalize(at(index + 1) - at(index));
  const eng::Vec3 sum = fromPrev + toNext;
  // A chain that doubles back on itself makes the two directions cancel, and a near-zero sum has
  // no usable direction.
  if (eng::math::sqrMagnitude(sum) < 0.0001f) return toNext;
  return eng::math::normalize(sum);
}

void RoadLowPolyCollider::EnsureMesh() {
  if (!meshCollider) {
    eng::MeshCollider* own = getComponent<eng::MeshCollider>();
    meshCollider = own ? own : object().addComponent<eng::MeshCollider>();
  }
  if (!colliderMesh) colliderMesh = std::make_shared<eng::Mesh>("Road LowPoly Collider");
}

void RoadLowPolyCollider::RebuildCollider() {
  // Without both ends nothing is touched, so a collider from an earlier rebuild stays in place.
  // Past this line there are at least two points, which keeps the n - 1 divisor below above zero.
  if (!startBone || !endBone) return;
  EnsureMesh();
  std::vector<eng::Object*> points{startBone.get()};
  for (const eng::Ref<eng::Object>& bone : middleBones)
    if (bone) points.push_back(bone.get());
  points.push_back(endBone.get());

  const eng::Transform& self = transform();
  const int n = static_cast<int>(points.size());
  const float h = roadWidth * 0.5f;
  std::vector<eng::Vec3> vertices, normals;
  std::vector<eng::Vec2> uv;
  vertices.reserve(n * 4);
  normals.reserve(n * 4);
  uv.reserve(n * 4);
  for (int i = 0; i < n; ++i) {
    const eng::Transform& bone = points[i]->transform();
    const eng::Vec3 p = self.inverseTransformPoint(bone.position());
    const eng::Vec3 forward = GetForward(points, i);
    const eng::Vec3 up = useWorldUp ? eng::Vec3(0, 1, 0) : bone.up();
    eng::Vec3 right = useBoneRightAxis ? bone.right() : eng::math::normalize(glm::cross(up, forward));
    // The cross product vanishes where the road runs parallel to up, for example straight up with
    // useWorldUp set; the bone's own right axis then gives the width.
    if (eng::math::sqrMagnitude(right) < 0.0001f) right = bone.right();
    const eng::Vec3 rightL = eng::math::normalize(self.inverseTransformDirection(right));
    const eng::Vec3 upL = eng::math::normalize(self.inverseTransformDirection(up));
    // The offsets are added to a local position along unit local axes, so roadWidth and
    // colliderThickness count in this object's local units.
    const eng::Vec3 topLeft = p - rightL * h;
    const eng::Vec3 topRight = p + rightL * h;
    // The order within a ring is top left, top right, bottom left, bottom right. The triangle
    // indices below depend on it.
    vertices.insert(vertices.end(),
                    {topLeft, topRight, topLeft - upL * colliderThickness, topRight - upL * colliderThickness});
    normals.insert(normals.end(), {upL, upL, -upL, -upL});
    const float v = static_cast<float>(i) / static_cast<float>(n - 1);
    uv.insert(uv.end(), {eng::Vec2(0, v), eng::Vec2(1, v), eng::Vec2(0, v), eng::Vec2(1, v)});
  }
  std::vector<std::uint32_t> triangles;
  triangles.reserve((n - 1) * 24);
  for (int k = 0; k + 1 < n; ++k) {
    // Ring k starts at vertex 4k and the next ring at a + 4. For k = 1 the top is 4, 8, 9 and 4,
    // 9, 5. The bottom is wound the opposite way so that it faces down.
    const std::uint32_t a = 4 * k;
    triangles.insert(triangles.end(), {a, a + 4, a + 5, a, a + 5, a + 1,              // top
                                       a + 2, a + 7, a + 6, a + 2, a + 3, a + 7,      // bottom
                                       a, a + 2, a + 6, a, a + 6, a + 4,              // left side
                                       a + 1, a + 5, a + 7, a + 1, a + 7, a + 3});    // right side
  }
  colliderMesh->clear();
  if (vertices.size() > eng::Mesh::kMaxVertices16) colliderMesh->setIndexFormat(eng::IndexFormat::UInt32);
  colliderMesh->setVertices(std::move(vertices));
  colliderMesh->setNormals(std::move(normals));
  colliderMesh->setUV(std::move(uv));
  colliderMesh->setTriangles(std::move(triangles));
  colliderMesh->recalculateBounds();
  // Setting the mesh again is what re-cooks it, even when it is the same mesh object.
  if (eng::MeshCollider* collider = meshCollider.get()) {
    collider->setMesh(nullptr);
    collider->setMesh(colliderMesh);
  }
}

void RoadLowPolyCollider::onStart() {
  if (rebuildOnStart) RebuildCollider();
}

// The collider is cleared only while it still holds this component's mesh; a mesh assigned by
// other code is left alone.
void RoadLowPolyCollider::onDestroy() {
  if (eng::MeshCollider* collider = meshCollider.get(); collider && collider->mesh() == colliderMesh)
    collider->setMesh(nullptr);
  colliderMesh.reset();
}

void RoadLowPolyCollider::describe(eng::Binder<RoadLowPolyCollider>& b) {
  using R = RoadLowPolyCollider;
  b.base<eng::Component>()
      .field("startBone", &R::startBone)
      .field("endBone", &R::endBone)
      .field("middleBones", &R::middleBones)
      .field("roadWidth", &R::roadWidth)
      .field("colliderThickness", &R::colliderThickness)
      .field("useBoneRightAxis", &R::useBoneRightAxis)
      .field("useWorldUp", &R::useWorldUp)
      .field("rebuildOnStart", &R::rebuildOnStart)
      .field("meshCollider", &R::meshCollider)
      .method("RebuildCollider", &R::RebuildCollider);
}

}  // namespace game
