/*
 * Converts points between world, camera, viewport and screen space, builds the matching matrices,
 * and tests points and boxes against frustum planes. Screen functions only rescale by pixelRect
 * and delegate to the viewport ones, which work in camera space without the matrices. Frustum
 * planes, in contrast, are read out of the combined matrix, so both routes must keep the same
 * conventions: +Z forward and a vertical field of view.
 */
#include "engine/render/view_math.hpp"

#include <cmath>

namespace eng {

Plane Plane::normalized(const Vec3& normal, float distance) {
  const float len = glm::length(normal);
  if (len <= 0) return {normal, distance};
  return {normal / len, distance / len};
}

bool boxInFrustum(const FrustumPlanes& planes, const Vec3& center, const Vec3& extents) {
  for (const Plane& p : planes) {
    const Vec3 an = glm::abs(p.normal);
    // The dot product with the absolute normal is the box's reach towards the plane. For normal
    // (1, 0, 0), distance 0, centre x -2 and extent 3 the sum is 1, so the box is kept.
    if (glm::dot(p.normal, center) + p.distance + glm::dot(an, extents) < 0) return false;
  }
  return true;
}

bool pointInFrustum(const FrustumPlanes& planes, const Vec3& p) {
  for (const Plane& pl : planes)
    if (pl.signedDistance(p) < 0) return false;
  return true;
}

float ViewProjection::aspect() const {
  return pixelRect.height > 0 ? pixelRect.width / pixelRect.height : 1.0f;
}

Mat4 ViewProjection::viewMatrix() const {
  // The conjugate inverts a rotation only at unit length, hence the normalize. The product moves
  // the camera to the origin first and rotates second.
  const Mat4 inverseRotation = glm::mat4_cast(glm::conjugate(glm::normalize(rotation)));
  Mat4 translation(1.0f);
  translation[3] = Vec4(-position, 1.0f);
  return inverseRotation * translation;
}

Mat4 ViewProjection::projectionMatrix() const {
  const float f = 1.0f / std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
  const float n = nearClip, fa = farClip;
  Mat4 m(0.0f);
  m[0][0] = f / aspect();
  m[1][1] = f;
  // With near 1 and far 3 this is 2 and the offset below is -3: depth 1 gives -1 / 1 = -1, and
  // depth 3 gives 3 / 3 = 1.
  m[2][2] = (fa + n) / (fa - n);
  m[2][3] = 1.0f;
  m[3][2] = -2.0f * fa * n / (fa - n);
  return m;
}

Mat4 ViewProjection::viewProjectionMatrix() const { return projectionMatrix() * viewMatrix(); }

namespace {

// Half extents of the view at distance 1 in front of the camera.
Vec2 unitHalfSize(const ViewProjection& v) {
  const float h = std::tan(v.fieldOfView * 0.5f * math::kDeg2Rad);
  return {h * v.aspect(), h};
}

Vec3 toCamera(const ViewProjection& v, const Vec3& world) {
  return glm::conjugate(glm::normalize(v.rotation)) * (world - v.position);
}

Vec3 fromCamera(const ViewProjection& v, const Vec3& local) { return glm::normalize(v.rotation) * local + v.position; }

// Camera-space direction through a viewport point (0..1), at depth 1.
Vec3 cameraDirection(const ViewProjection& v, const Vec2& viewport) {
  const Vec2 half = unitHalfSize(v);
  return {(viewport.x * 2.0f - 1.0f) * half.x, (viewport.y * 2.0f - 1.0f) * half.y, 1.0f};
}

}  // namespace

Vec3 ViewProjection::worldToViewport(const Vec3& world) const {
  const Vec3 c = toCamera(*this, world);
  const Vec2 half = unitHalfSize(*this);
  // Avoids dividing by zero for points in the camera's own plane; the returned z is still the true
  // depth.
  const float z = std::fabs(c.z) < 1e-30f ? 1e-30f : c.z;
  return {(c.x / (z * half.x) + 1.0f) * 0.5f, (c.y / (z * half.y) + 1.0f) * 0.5f, c.z};
}

Vec3 ViewProjection::worldToScreen(const Vec3& world) const {
  const Vec3 vp = worldToViewport(world);
  return {pixelRect.x + vp.x * pixelRect.width, pixelRect.y + vp.y * pixelRect.height, vp.z};
}

Vec3 ViewProjection::viewportToWorld(const Vec3& viewport) const {
  return fromCamera(*this, cameraDirection(*this, Vec2(viewport)) * viewport.z);
}

Vec3 ViewProjection::screenToWorld(const Vec3& screen) const {
  // An empty rectangle would divide by zero, so a size of 1 stands in.
  const float w = pixelRect.width > 0 ? pixelRect.width : 1.0f;
  const float h = pixelRect.height > 0 ? pixelRect.height : 1.0f;
  return viewportToWorld({(screen.x - pixelRect.x) / w, (screen.y - pixelRect.y) / h, screen.z});
}

Ray ViewProjection::viewportPointToRay(const Vec2& viewport) const {
  const Vec3 local = cameraDirection(*this, viewport);
  Ray r;
  // The local vector has depth 1, so scaling it by nearClip puts the origin exactly on the near
  // plane.
  r.origin = fromCamera(*this, local * nearClip);
  r.direction = glm::normalize(glm::normalize(rotation) * local);
  return r;
}

Ray ViewProjection::screenPointToRay(const Vec2& pixel) const {
  const float w = pixelRect.width > 0 ? pixelRect.width : 1.0f;
  const float h = pixelRect.height > 0 ? pixelRect.height : 1.0f;
  return viewportPointToRay({(pixel.x - pixelRect.x) / w, (pixel.y - pixelRect.y) / h});
}

FrustumPlanes ViewProjection::frustumPlanes() const { return frustumPlanesOf(viewProjectionMatrix()); }

FrustumPlanes frustumPlanesOf(const Mat4& m) {
  // Row i of the matrix (glm stores columns).
  auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  // A point is inside when -w <= x <= w, and likewise for y and z. Moving everything to one side
  // gives row sums and differences that are non-negative inside, so the normals face inward.
  const Vec4 rows[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  FrustumPlanes out;
  for (int i = 0; i < 6; ++i) out[i] = Plane::normalized(Vec3(rows[i]), rows[i].w);
  return out;
}

}  // namespace eng
