#pragma once
// Colliders: the shapes that queries, triggers and bodies see.
//
// A collider's frame is its object's world pose moved by `center` (scaled with the object), and its size
// follows the object's lossy scale. Its layer is its object's. A collider on an object with a RigidBody,
// or on a descendant whose nearest RigidBody above it is that one, is part of that body; any other collider
// is static (moved only by its transform). Trigger colliders never push anything; they report entry and
// exit (see PhysicsListener). Every change (flags, sizes, layer, enabled, transform) is seen by the next
// query or physics step.
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/geom/bounds.hpp"
#include "engine/geom/mesh.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/runtime/object.hpp"

namespace eng {

class PhysicsWorld;
struct ColliderShape;
template <class T>
class Binder;
namespace detail {
struct ColliderState;
struct WorldImpl;
}  // namespace detail

// The world pose of a collider's frame, with the object's lossy scale.
struct ColliderPose {
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1, 1, 1};
};

enum class ShapeKind : uint8_t { Box, Sphere, Capsule, Mesh, Controller, Custom };

// What an exact shape ray test found (see Collider::exactRaycast).
struct RayTestResult {
  bool exact = false;
  bool hit = false;
  float distance = 0;
  Vec3 normal{0, 0, 0};
};

class Collider : public Component {
 public:
  ~Collider() override;

  ShapeKind shapeKind() const { return kind_; }
  bool isTrigger() const { return isTrigger_; }
  void setTrigger(bool trigger);  // a CharacterController is never a trigger
  const Vec3& center() const { return center_; }
  void setCenter(const Vec3& center);
  int layer() const;

  // The body this collider belongs to (see above), or null.
  RigidBody* attachedBody() const;
  // The body's object when there is a body, else this collider's object.
  Object& node() const;

  ColliderPose pose() const;
  // World box from the shape's own data (no collision margins), whether enabled or not.
  Bounds bounds() const;
  // The point of the collider nearest to `point`; `point` itself when it lies inside (a mesh gives the
  // nearest point of its surface).
  Vec3 closestPoint(const Vec3& point) const;
  // This collider alone, as PhysicsWorld::raycast sees it (a ray starting inside a solid shape misses it).
  std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance) const;

  // Place in the physics world's creation order (0 until the world has seen the collider). Overlaps,
  // equal-distance hits and events are ordered by it.
  uint64_t physicsOrder() const;

  // Content fields: "isTrigger", "center".
  static void describe(Binder<Collider>& b);

 protected:
  explicit Collider(ShapeKind kind) : kind_(kind) {}

  // --- For collider kinds (a terrain collider is added this way) --------------------------------------
  // The Bullet shape in the collider's frame at that world scale; false when there is nothing to collide
  // with (an empty mesh), and the collider then takes part in nothing.
  virtual bool buildShape(const Vec3& scale, ColliderShape& out) const = 0;
  virtual Bounds computeBounds(const ColliderPose& pose) const = 0;
  virtual Vec3 computeClosestPoint(const ColliderPose& pose, const Vec3& point) const = 0;
  // An exact ray test of the shape (distance along the unit direction, world normal). A kind without one
  // leaves `exact` false and the test goes to Bullet's ray test of its shape.
  virtual RayTestResult exactRaycast(const ColliderPose& /*pose*/, const Vec3& /*origin*/,
                                     const Vec3& /*direction*/, float /*maxDistance*/) const {
    return {};
  }
  // Volume at that scale, weighting this collider in a body's automatic centre of mass (0: not counted).
  virtual float volume(const Vec3& /*scale*/) const { return 0; }
  virtual ColliderPose computePose() const;
  // False for a kind whose pose ignores the transform's rotation or scale (it stays upright, say): its
  // place relative to the root of its hierarchy then also moves when the root turns or scales.
  virtual bool poseFollowsTransform() const { return true; }
  // The shape must be rebuilt before the next query or step (a size or the mesh changed).
  void shapeChanged();
  // Sets a value the shape is built from; the shape is rebuilt only when it really changes.
  template <class T>
  void reshape(T& field, const T& value) {
    if (value == field) return;
    field = value;
    shapeChanged();
  }

 private:
  friend class PhysicsWorld;
  friend struct detail::WorldImpl;
  friend class CharacterController;

  ShapeKind kind_;
  bool isTrigger_ = false;
  Vec3 center_{0, 0, 0};
  detail::ColliderState* state_ = nullptr;  // owned by the world while it knows this collider
};

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(ShapeKind::Box) {}
  const Vec3& size() const { return size_; }
  void setSize(const Vec3& size);  // full size in the object's frame, before scale
  static void describe(Binder<BoxCollider>& b);  // "size"

 protected:
  bool buildShape(const Vec3& scale, ColliderShape& out) const override;
  Bounds computeBounds(const ColliderPose& pose) const override;
  Vec3 computeClosestPoint(const ColliderPose& pose, const Vec3& point) const override;
  RayTestResult exactRaycast(const ColliderPose& pose, const Vec3& origin, const Vec3& direction,
                             float maxDistance) const override;
  float volume(const Vec3& scale) const override;

 private:
  Vec3 halfExtents(const Vec3& scale) const;
  Vec3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(ShapeKind::Sphere) {}
  float radius() const { return radius_; }
  void setRadius(float radius);  // scaled by the largest axis of the object's scale
  static void describe(Binder<SphereCollider>& b);  // "radius"

 protected:
  bool buildShape(const Vec3& scale, ColliderShape& out) const override;
  Bounds computeBounds(const ColliderPose& pose) const override;
  Vec3 computeClosestPoint(const ColliderPose& pose, const Vec3& point) const override;
  RayTestResult exactRaycast(const ColliderPose& pose, const Vec3& origin, const Vec3& direction,
                             float maxDistance) const override;
  float volume(const Vec3& scale) const override;

 private:
  float scaledRadius(const Vec3& scale) const;
  float radius_ = 0.5f;
};

// A capsule along one axis of its frame: `height` is the full length, caps included (a height below twice
// the radius makes a sphere).
class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() : Collider(ShapeKind::Capsule) {}
  float radius() const { return radius_; }
  void setRadius(float radius);
  float height() const { return height_; }
  void setHeight(float height);
  int direction() const { return direction_; }  // 0 = X, 1 = Y, 2 = Z
  void setDirection(int axis);
  static void describe(Binder<CapsuleCollider>& b);  // "radius", "height", "direction"

 protected:
  bool buildShape(const Vec3& scale, ColliderShape& out) const override;
  Bounds computeBounds(const ColliderPose& pose) const override;
  Vec3 computeClosestPoint(const ColliderPose& pose, const Vec3& point) const override;
  RayTestResult exactRaycast(const ColliderPose& pose, const Vec3& origin, const Vec3& direction,
                             float maxDistance) const override;
  float volume(const Vec3& scale) const override;

 private:
  friend class CharacterController;
  // Scaled radius and half the distance between the cap centres.
  void scaled(const Vec3& scale, float& radius, float& halfSegment) const;
  float radius_ = 0.5f;
  float height_ = 2;
  int direction_ = 1;
};

// Cooking options: hints carried for content; every mesh is cooked the same way.
enum MeshCookingOption : uint8_t {
  kCookNone = 0,
  kCookCookForFasterSimulation = 1,
  kCookEnableMeshCleaning = 2,
  kCookWeldColocatedVertices = 4,
  kCookUseFastMidphase = 8,
};

// A triangle mesh, or its convex hull when `convex` is set. Rays hit a triangle from its front only (the
// side its normal faces, see mesh.hpp); overlaps and casts see both sides. The mesh is copied and cooked when it is set; a mesh changed
// afterwards is re-cooked by setting it again.
class MeshCollider : public Collider {
 public:
  MeshCollider() : Collider(ShapeKind::Mesh) {}
  const std::shared_ptr<const Mesh>& mesh() const { return mesh_; }
  void setMesh(std::shared_ptr<const Mesh> mesh);
  void setMesh(const Mesh& mesh) { setMesh(std::make_shared<const Mesh>(mesh)); }
  bool convex() const { return convex_; }
  void setConvex(bool convex);
  uint8_t cookingOptions() const { return cookingOptions_; }
  void setCookingOptions(uint8_t options) { cookingOptions_ = options; }
  // "mesh" (a built-in shape by name: box, capsule, cylinder, sphere, plane), "convex", "cookingOptions".
  static void describe(Binder<MeshCollider>& b);

 protected:
  bool buildShape(const Vec3& scale, ColliderShape& out) const override;
  Bounds computeBounds(const ColliderPose& pose) const override;
  Vec3 computeClosestPoint(const ColliderPose& pose, const Vec3& point) const override;

 private:
  struct Cooked;
  std::shared_ptr<const Mesh> mesh_;
  std::shared_ptr<const Cooked> cooked_;
  bool convex_ = false;
  uint8_t cookingOptions_ = kCookCookForFasterSimulation | kCookEnableMeshCleaning | kCookWeldColocatedVertices |
                            kCookUseFastMidphase;
};

}  // namespace eng
