// Box, sphere, capsule and mesh colliders: their Bullet shapes and their exact bounds, nearest points and
// ray tests, all from our own dimensions (Bullet's margins play no part here).
#include <algorithm>
#include <cmath>

#include "engine/base/log.hpp"
#include "engine/geom/triangle.hpp"
#include "engine/physics/physics_internal.hpp"

namespace eng {

namespace {

// Bullet shapes need some thickness; a flat box still gets exact bounds and rays from our own data.
constexpr float kMinDimension = 1e-4f;

// Absolute values, so a mirrored (negative) scale counts by its size.
float maxAbs(const Vec3& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// World bounds of a rotated box: each world extent sums the half sizes weighted by the absolute
// rotation entries. Half sizes (1, 2, 3) turned 90 degrees about z give extents (2, 1, 3). glm
// matrices are indexed column first, hence m[j][i].
Bounds orientedBoxBounds(const Vec3& center, const Quat& rotation, const Vec3& half) {
  const Mat3 m = glm::mat3_cast(rotation);
  Vec3 ext(0);
  for (int i = 0; i < 3; ++i)      // world axis
    for (int j = 0; j < 3; ++j)    // box axis (column j)
      ext[i] += std::fabs(m[j][i]) * half[j];
  Bounds b;
  b.center = center;
  b.extents = ext;
  return b;
}

}  // namespace

namespace detail {

// Projects p on the segment and clamps to its ends. With a = (0, 0, 0), b = (4, 0, 0) and p = (1,
// 3, 0), t is 0.25 and the result (1, 0, 0). A segment of zero length returns a, which avoids
// dividing by zero.
Vec3 closestOnSegment(const Vec3& a, const Vec3& b, const Vec3& p) {
  const Vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  if (len2 <= 0) return a;
  const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
  return a + ab * t;
}

// Distance to the sphere along dir, which must have unit length because the quadratic leaves out
// its leading factor. From (0, 0, -5) along +z to a unit sphere at the origin, b is -5, c is 24,
// the discriminant 1 and the distance 4.
std::optional<float> raySphere(const Vec3& origin, const Vec3& dir, const Vec3& center, float radius) {
  const Vec3 oc = origin - center;
  const float b = glm::dot(oc, dir);
  const float c = glm::dot(oc, oc) - radius * radius;
  // The origin is outside and the ray points away from the centre, so it cannot hit.
  if (c > 0 && b > 0) return std::nullopt;
  const float disc = b * b - c;
  if (disc < 0) return std::nullopt;
  // From inside the sphere the near root is negative and becomes 0. Callers that want no hit from
  // inside must test for that first.
  return std::max(0.0f, -b - std::sqrt(disc));
}

// Tests the cylinder side and the two end spheres and keeps the nearest entry. As in raySphere,
// dir must have unit length. A ray that starts inside reports no hit, yet still counts as an exact
// answer.
RayTestResult rayCapsule(const Vec3& origin, const Vec3& dir, float maxDistance, const Vec3& a, const Vec3& b,
                         float radius) {
  RayTestResult r;
  r.exact = true;
  const Vec3 q = closestOnSegment(a, b, origin);
  if (glm::dot(origin - q, origin - q) < radius * radius) return r;  // starts inside
  float best = std::numeric_limits<float>::infinity();
  Vec3 normal(0);
  const Vec3 ba = b - a;
  const float len = glm::length(ba);
  // With almost no segment there is no axis to divide by, and the end spheres alone describe the
  // shape.
  if (len > 1e-6f) {
    const Vec3 u = ba / len;
    const Vec3 oc = origin - a;
    // Removing the parts along the axis leaves a ray against a circle in the plane across it,
    // solved as a quadratic in t.
    const Vec3 dp = dir - u * glm::dot(dir, u);
    const Vec3 op = oc - u * glm::dot(oc, u);
    const float A = glm::dot(dp, dp);
    // A ray parallel to the axis never crosses the side, so only the end spheres can be hit.
    if (A > 1e-12f) {
      const float B = 2 * glm::dot(dp, op);
      const float C = glm::dot(op, op) - radius * radius;
      const float disc = B * B - 4 * A * C;
      if (disc >= 0) {
        const float t = (-B - std::sqrt(disc)) / (2 * A);
        const float s = glm::dot(oc + dir * t, u);
        // The quadratic describes an endless cylinder. Entries behind the origin or beyond either
        // end of the segment are rejected, and the end spheres decide there.
        if (t >= 0 && s >= 0 && s <= len) {
          best = t;
          const Vec3 p = origin + dir * t;
          normal = glm::normalize(p - (a + u * s));
        }
      }
    }
  }
  // The half of each sphere that lies within the cylinder does no harm: a ray reaching it has
  // entered through the side earlier, at a smaller distance.
  for (const Vec3& c : {a, b}) {
    if (auto t = raySphere(origin, dir, c, radius); t && *t < best) {
      best = *t;
      normal = glm::normalize(origin + dir * best - c);
    }
  }
  if (best <= maxDistance) {
    r.hit = true;
    r.distance = best;
    r.normal = normal;
  }
  return r;
}

// A capsule is a sphere swept along a segment, so growing the box around the two ends by the
// radius gives tight bounds.
Bounds capsuleBounds(const Vec3& a, const Vec3& b, float radius) {
  return Bounds::fromMinMax(glm::min(a, b) - Vec3(radius), glm::max(a, b) + Vec3(radius));
}

}  // namespace detail

// ---- Box -------------------------------------------------------------------------------------------------

void BoxCollider::setSize(const Vec3& size) { reshape(size_, size); }

// The absolute value lets negative sizes and mirrored scales work: size (2, 4, 6) with scale (1,
// -0.5, 1) gives (1, 1, 3). The clamps and slab tests below rely on non-negative values.
Vec3 BoxCollider::halfExtents(const Vec3& scale) const { return glm::abs(size_ * scale) * 0.5f; }

// The minimum thickness goes into the Bullet shape only. Bounds, nearest points, rays and volume
// use the unpadded half extents.
bool BoxCollider::buildShape(const Vec3& scale, ColliderShape& out) const {
  out.shape = std::make_unique<btBoxShape>(detail::toBt(glm::max(halfExtents(scale), Vec3(kMinDimension))));
  return true;
}

Bounds BoxCollider::computeBounds(const ColliderPose& pose) const {
  return orientedBoxBounds(pose.position, pose.rotation, halfExtents(pose.scale));
}

// Clamps the point in the box's own frame: for half extents of 1 at the origin, (3, 0.5, 0) gives
// (1, 0.5, 0). A point inside is returned unchanged, which spares it the rounding of a trip
// through the rotation.
Vec3 BoxCollider::computeClosestPoint(const ColliderPose& pose, const Vec3& point) const {
  const Vec3 h = halfExtents(pose.scale);
  const Vec3 local = glm::inverse(pose.rotation) * (point - pose.position);
  const Vec3 clamped = glm::clamp(local, -h, h);
  if (clamped == local) return point;
  return pose.position + pose.rotation * clamped;
}

// Slab test in the box's frame: the ray is inside the box where its intervals between all three
// pairs of faces overlap. The rotation keeps lengths, so distances found here hold in world space.
RayTestResult BoxCollider::exactRaycast(const ColliderPose& pose, const Vec3& origin, const Vec3& direction,
                                        float maxDistance) const {
  RayTestResult r;
  r.exact = true;
  const Vec3 h = halfExtents(pose.scale);
  const Quat inv = glm::inverse(pose.rotation);
  const Vec3 o = inv * (origin - pose.position);
  const Vec3 d = inv * direction;
  // The comparison is strict, so an origin exactly on a face is not inside and can still hit at
  // distance 0.
  if (std::fabs(o.x) < h.x && std::fabs(o.y) < h.y && std::fabs(o.z) < h.z) return r;  // starts inside
  float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to these two faces is either outside them for good or not limited by them,
    // and dividing by d[i] would be meaningless.
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < -h[i] || o[i] > h[i]) return r;
      continue;
    }
    float t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    // The last slab to be entered is where the ray meets the box, so its axis is kept for the
    // normal.
    if (t1 > tmin) tmin = t1, axis = i;
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return r;
  }
  // No axis remains when the direction is zero, and a negative tmin means the entry lies behind
  // the origin.
  if (axis < 0 || tmin < 0 || tmin > maxDistance) return r;
  Vec3 n(0);
  // The normal faces against the ray. With half extents of 1, a ray from (-5, 0, 0) along +x
  // enters at 4, leaves at 6 and gets the normal (-1, 0, 0).
  n[axis] = d[axis] > 0 ? -1.0f : 1.0f;
  r.hit = true;
  r.distance = tmin;
  r.normal = pose.rotation * n;
  return r;
}

float BoxCollider::volume(const Vec3& scale) const {
  const Vec3 s = halfExtents(scale) * 2.0f;
  return s.x * s.y * s.z;
}

// ---- Sphere ----------------------------------------------------------------------------------------------

void SphereCollider::setRadius(float radius) { reshape(radius_, std::max(0.0f, radius)); }

// The largest scale component is used for all axes, so the shape stays a sphere: radius 0.5 with
// scale (1, -3, 2) gives 1.5.
float SphereCollider::scaledRadius(const Vec3& scale) const { return radius_ * maxAbs(scale); }

bool SphereCollider::buildShape(const Vec3& scale, ColliderShape& out) const {
  out.shape = std::make_unique<btSphereShape>(std::max(kMinDimension, scaledRadius(scale)));
  return true;
}

Bounds SphereCollider::computeBounds(const ColliderPose& pose) const {
  Bounds b;
  b.center = pose.position;
  b.extents = Vec3(scaledRadius(pose.scale));
  return b;
}

// Points inside are returned as they are. That test also catches a point at the exact centre, so
// the division by len never meets zero.
Vec3 SphereCollider::computeClosestPoint(const ColliderPose& pose, const Vec3& point) const {
  const float r = scaledRadius(pose.scale);
  const Vec3 d = point - pose.position;
  const float len = glm::length(d);
  if (len <= r) return point;
  return pose.position + d * (r / len);
}

RayTestResult SphereCollider::exactRaycast(const ColliderPose& pose, const Vec3& origin, const Vec3& direction,
                                           float maxDistance) const {
  RayTestResult r;
  r.exact = true;
  const float radius = scaledRadius(pose.scale);
  const Vec3 oc = origin - pose.position;
  // raySphere would answer 0 from inside, so that case is turned into no hit here, as for the box
  // and capsule.
  if (glm::dot(oc, oc) < radius * radius) return r;
  if (auto t = detail::raySphere(origin, direction, pose.position, radius); t && *t <= maxDistance) {
    r.hit = true;
    r.distance = *t;
    r.normal = glm::normalize(origin + direction * *t - pose.position);
  }
  return r;
}

float SphereCollider::volume(const Vec3& scale) const {
  const float r = scaledRadius(scale);
  return 4.0f / 3.0f * math::kPi * r * r * r;
}

// ---- Capsule ---------------------------------------------------------------------------------------------

void CapsuleCollider::setRadius(float radius) { reshape(radius_, std::max(0.0f, radius)); }

void CapsuleCollider::setHeight(float height) { reshape(height_, std::max(0.0f, height)); }

// A bad axis is refused because direction_ is used to index vectors in scaled and capsuleEnds.
void CapsuleCollider::setDirection(int axis) {
  if (axis < 0 || axis > 2) {
    log::error("CapsuleCollider: direction must be 0, 1 or 2");
    return;
  }
  reshape(direction_, axis);
}

// Height runs from tip to tip, so the radius is taken off to get the distance from the centre to
// each cap centre. Along y with radius 0.5, height 2 and scale (2, 3, 1), the radius becomes 1 and
// halfSegment 2 * 3 * 0.5 - 1 = 2. A height below twice the radius gives 0, which is a sphere.
void CapsuleCollider::scaled(const Vec3& scale, float& radius, float& halfSegment) const {
  const Vec3 s = glm::abs(scale);
  const float across = direction_ == 0 ? std::max(s.y, s.z) : direction_ == 1 ? std::max(s.x, s.z)
                                                                                : std::max(s.x, s.y);
  radius = radius_ * across;
  halfSegment = std::max(0.0f, height_ * s[direction_] * 0.5f - radius);
}

// Bullet's capsules take the length between the cap centres, not the full height, hence 2 * hs.
// The plain btCapsuleShape stands along y.
bool CapsuleCollider::buildShape(const Vec3& scale, ColliderShape& out) const {
  float r, hs;
  scaled(scale, r, hs);
  r = std::max(r, kMinDimension);
  switch (direction_) {
    case 0: out.shape = std::make_unique<btCapsuleShapeX>(r, 2 * hs); break;
    case 2: out.shape = std::make_unique<btCapsuleShapeZ>(r, 2 * hs); break;
    default: out.shape = std::make_unique<btCapsuleShape>(r, 2 * hs); break;
  }
  return true;
}

namespace {
// The ends lie on either side of the pose position. Which one is a and which is b makes no
// difference to the callers.
void capsuleEnds(const ColliderPose& pose, int direction, float halfSegment, Vec3& a, Vec3& b) {
  Vec3 axis(0);
  axis[direction] = halfSegment;
  const Vec3 w = pose.rotation * axis;
  a = pose.position + w;
  b = pose.position - w;
}
}  // namespace

Bounds CapsuleCollider::computeBounds(const ColliderPose& pose) const {
  float r, hs;
  scaled(pose.scale, r, hs);
  Vec3 a, b;
  capsuleEnds(pose, direction_, hs, a, b);
  return detail::capsuleBounds(a, b, r);
}

// Works like the sphere, with the nearest point on the segment as the centre. A point on the
// segment itself has len 0 and returns before the division.
Vec3 CapsuleCollider::computeClosestPoint(const ColliderPose& pose, const Vec3& point) const {
  float r, hs;
  scaled(pose.scale, r, hs);
  Vec3 a, b;
  capsuleEnds(pose, direction_, hs, a, b);
  const Vec3 q = detail::closestOnSegment(a, b, point);
  const Vec3 d = point - q;
  const float len = glm::length(d);
  if (len <= r) return point;
  return q + d * (r / len);
}

RayTestResult CapsuleCollider::exactRaycast(const ColliderPose& pose, const Vec3& origin, const Vec3& direction,
                                            float maxDistance) const {
  float r, hs;
  scaled(pose.scale, r, hs);
  Vec3 a, b;
  capsuleEnds(pose, direction_, hs, a, b);
  return detail::rayCapsule(origin, direction, maxDistance, a, b, r);
}

// A cylinder plus two half spheres, which make one whole sphere. Radius 1 and hs 2 give about
// 16.76.
float CapsuleCollider::volume(const Vec3& scale) const {
  float r, hs;
  scaled(scale, r, hs);
  return math::kPi * r * r * (2 * hs) + 4.0f / 3.0f * math::kPi * r * r * r;
}

// ---- Mesh ------------------------------------------------------------------------------------------------

struct MeshCollider::Cooked {
  // A btScalar copy laid out for Bullet, which reads it through a pointer and a stride. The Vec3
  // copy below serves our own bounds and nearest points.
  std::vector<btScalar> positions;  // x, y, z per vertex
  std::vector<int> indices;
  std::vector<Vec3> vertices;
  // Holds pointers into positions and indices, so neither vector may be resized once this is
  // built.
  std::unique_ptr<btTriangleIndexVertexArray> array;
  // Refers to array and is declared after it. Members are destroyed in reverse order, so the shape
  // goes before the data it points to.
  std::unique_ptr<btBvhTriangleMeshShape> bvh;
};

// Cooks the mesh once, unscaled. A null mesh or one without triangles leaves cooked_ empty, and
// buildShape then reports that there is no shape. Shapes already built keep the old cooked data
// alive through their own reference.
void MeshCollider::setMesh(std::shared_ptr<const Mesh> mesh) {
  mesh_ = std::move(mesh);
  cooked_.reset();
  if (mesh_ && mesh_->triangleCount() > 0) {
    auto c = std::make_shared<Cooked>();
    c->vertices = mesh_->vertices();
    c->positions.reserve(c->vertices.size() * 3);
    for (const Vec3& v : c->vertices) c->positions.insert(c->positions.end(), {v.x, v.y, v.z});
    c->indices.assign(mesh_->triangles().begin(), mesh_->triangles().end());
    // Taken only after both vectors are filled, as growing them later would move their storage.
    // The strides are three ints per triangle and three scalars per vertex.
    c->array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(c->indices.size() / 3), c->indices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(c->vertices.size()), c->positions.data(), static_cast<int>(3 * sizeof(btScalar)));
    c->bvh = std::make_unique<btBvhTriangleMeshShape>(c->array.get(), true, true);
    cooked_ = std::move(c);
  }
  shapeChanged();
}

// Nothing is cooked again, because the cooked data holds what both the hull and the triangle shape
// need.
void MeshCollider::setConvex(bool convex) { reshape(convex_, convex); }

bool MeshCollider::buildShape(const Vec3& scale, ColliderShape& out) const {
  if (!cooked_) return false;
  if (convex_) {
    // The hull uses only the points and ignores the triangles, so hollows in the mesh are filled.
    auto hull = std::make_unique<btConvexHullShape>(cooked_->positions.data(),
                                                    static_cast<int>(cooked_->vertices.size()),
                                                    static_cast<int>(3 * sizeof(btScalar)));
    hull->setLocalScaling(detail::toBt(scale));
    // Bullet's default margin would make the hull collide slightly outside the mesh.
    hull->setMargin(0);
    out.shape = std::move(hull);
  } else {
    // The wrapper adds the scale and points to the cooked tree without copying it, so a new scale
    // needs no new tree.
    out.shape = std::make_unique<btScaledBvhTriangleMeshShape>(cooked_->bvh.get(), detail::toBt(scale));
  }
  // Keeps the cooked data alive as long as the shape that points into it, even after setMesh has
  // replaced cooked_.
  out.data = cooked_;
  return true;
}

// Transforms each vertex instead of rotating a stored box, which keeps the bounds tight at any
// rotation but costs time in proportion to the vertex count. Without cooked data the bounds are a
// single point at the pose position.
Bounds MeshCollider::computeBounds(const ColliderPose& pose) const {
  if (!cooked_) return Bounds(pose.position, Vec3(0));
  Vec3 lo(std::numeric_limits<float>::infinity()), hi(-std::numeric_limits<float>::infinity());
  for (const Vec3& v : cooked_->vertices) {
    const Vec3 w = pose.position + pose.rotation * (v * pose.scale);
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
  }
  return Bounds::fromMinMax(lo, hi);
}

// Tries each triangle in world space and keeps the nearest result, with no use of the tree. Both
// forms of the collider are measured on the triangles, since convex_ is not consulted. A point
// inside a closed mesh gets a point on its surface, where the other colliders would return the
// point itself.
Vec3 MeshCollider::computeClosestPoint(const ColliderPose& pose, const Vec3& point) const {
  if (!cooked_) return pose.position;
  auto world = [&](int i) { return pose.position + pose.rotation * (cooked_->vertices[i] * pose.scale); };
  Vec3 best = point;
  float bestD = std::numeric_limits<float>::infinity();
  // Adding 2 to i, rather than subtracting it from the unsigned size, avoids wrap-around for short
  // lists and skips an incomplete last triangle.
  for (size_t i = 0; i + 2 < cooked_->indices.size(); i += 3) {
    const Vec3 q = closestOnTriangle(point, world(cooked_->indices[i]), world(cooked_->indices[i + 1]),
                                     world(cooked_->indices[i + 2]));
    const float d = glm::dot(q - point, q - point);
    if (d < bestD) bestD = d, best = q;
  }
  return best;
}

}  // namespace eng
