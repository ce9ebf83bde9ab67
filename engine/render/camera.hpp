#pragma once
// Camera: a perspective view from its object's pose (scale ignored). Screen positions are pixels from the
// bottom-left corner of the screen, or of the render target it draws into, x right, y up; the z of a
// screen point is the distance in front of the camera. See view_math.hpp for the maths.
#include <memory>
#include <vector>

#include "engine/render/render_target.hpp"
#include "engine/render/view_math.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/runtime/object.hpp"

namespace eng {

template <class T>
class Binder;

class Camera : public Component {
 public:
  float fieldOfView = 60;        // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000;
  Rect viewport{0, 0, 1, 1};     // 0..1 of the screen (or target)
  float depth = 0;               // cameras draw in rising depth
  bool isMain = false;
  Color background{0.19f, 0.3f, 0.47f, 1};
  LayerMask cullingMask = kAllLayers;
  std::shared_ptr<RenderTarget> target;  // draws into it instead of the screen

  // The viewport in pixels of the screen (or of the target).
  Rect pixelRect() const;
  float aspect() const;
  ViewProjection view() const;
  Mat4 viewMatrix() const { return view().viewMatrix(); }
  Mat4 projectionMatrix() const { return view().projectionMatrix(); }

  Vec3 worldToScreenPoint(const Vec3& world) const { return view().worldToScreen(world); }
  Vec3 screenToWorldPoint(const Vec3& screen) const { return view().screenToWorld(screen); }
  Vec3 worldToViewportPoint(const Vec3& world) const { return view().worldToViewport(world); }
  Vec3 viewportToWorldPoint(const Vec3& viewport) const { return view().viewportToWorld(viewport); }
  Ray screenPointToRay(const Vec2& pixel) const { return view().screenPointToRay(pixel); }
  Ray viewportPointToRay(const Vec2& point) const { return view().viewportPointToRay(point); }
  // Left, right, bottom, top, near, far; normals face inward.
  FrustumPlanes frustumPlanes() const { return view().frustumPlanes(); }

  // The first enabled main camera of the current runtime (creation order), or null.
  static Camera* primary();
  static Camera* primary(Runtime& runtime);
  // The first enabled camera marked main in `root`'s hierarchy (root first, then children in order), active
  // objects only, or null. Unlike primary() it also finds a camera whose creation step has not run yet,
  // which a component on a parent object needs from its own creation step.
  static Camera* mainIn(const Object& root);
  // Every enabled camera of the current runtime, in creation order.
  static std::vector<Camera*> allEnabled();

  void onCreate() override;
  void onDestroy() override;

  static void describe(Binder<Camera>& b);

 private:
  bool registered_ = false;
};

}  // namespace eng
