#pragma once
// Camera maths that picking, the animator level-of-detail pass and the renderer share, free of any scene
// object so it can be tested and used on its own.
//
// Screen space is pixels from the bottom-left corner of the screen (or of the render target a camera draws
// into), x right, y up: the same space as overlay widget positions, so "larger y" is "higher up". The z of a
// screen point is the distance in world units in front of the camera, along its forward axis.
#include <array>

#include "engine/math/math.hpp"

namespace eng {

// An axis-aligned rectangle: lower-left corner and size.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges count as inside.
  bool contains(const Vec2& p) const { return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax(); }
  bool operator==(const Rect&) const = default;
};

struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};  // unit length

  Vec3 point(float distance) const { return origin + direction * distance; }
};

// The points p with dot(normal, p) + distance == 0. Frustum planes face inward: a point is on the visible
// side when dot(normal, p) + distance >= 0.
struct Plane {
  Vec3 normal{0, 1, 0};
  float distance = 0;

  float signedDistance(const Vec3& p) const { return glm::dot(normal, p) + distance; }
  // Normal and distance scaled so that the normal has unit length (a zero normal stays as it is).
  static Plane normalized(const Vec3& normal, float distance);
};

// Left, right, bottom, top, near, far.
using FrustumPlanes = std::array<Plane, 6>;

// A box is outside when it lies wholly behind one plane; the test is conservative near the frustum's edges
// (a box beside a corner can count as inside), as culling wants.
bool boxInFrustum(const FrustumPlanes& planes, const Vec3& center, const Vec3& extents);
bool pointInFrustum(const FrustumPlanes& planes, const Vec3& p);

// One perspective view: pose, lens and the pixel rectangle it fills.
struct ViewProjection {
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000;
  Rect pixelRect{0, 0, 1920, 1080};

  float aspect() const;
  Mat4 viewMatrix() const;        // world -> camera space (+Z forward, left-handed)
  Mat4 projectionMatrix() const;  // camera space -> clip space, depth -1..1 between the clip planes
  Mat4 viewProjectionMatrix() const;

  // Pixel position and the distance in front of the camera. Points behind the camera (z < 0) come out
  // mirrored through the centre, as any perspective projection gives them.
  Vec3 worldToScreen(const Vec3& world) const;
  // (x, y) in pixels, z the distance in front of the camera.
  Vec3 screenToWorld(const Vec3& screen) const;
  // 0..1 across the camera's own rectangle instead of pixels.
  Vec3 worldToViewport(const Vec3& world) const;
  Vec3 viewportToWorld(const Vec3& viewport) const;
  // From the near clip plane through the pixel; the direction has unit length.
  Ray screenPointToRay(const Vec2& pixel) const;
  Ray viewportPointToRay(const Vec2& viewport) const;

  FrustumPlanes frustumPlanes() const;
};

// The six planes of any view-projection matrix whose clip depth runs -w..w (Gribb and Hartmann).
FrustumPlanes frustumPlanesOf(const Mat4& viewProjection);

}  // namespace eng
