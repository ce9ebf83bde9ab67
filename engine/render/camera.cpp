/*
 * Turns a camera's fields and its object's transform into a ViewProjection, and finds cameras for
 * other code. view() reads the transform, the clip distances and pixelRect() again on each call,
 * so a changed field or screen size counts at once. A camera is in the render system's list from
 * onCreate to onDestroy; primary() and allEnabled() search that list, while mainIn() walks an
 * object hierarchy instead.
 */
#include "engine/render/camera.hpp"

#include "engine/content/binder.hpp"
#include "engine/content/ref_codec.hpp"
#include "engine/render/render_assets.hpp"
#include "engine/render/render_system.hpp"
#include "engine/runtime/runtime.hpp"

namespace eng {

// The size comes from the target, else from the render system's screen, else from a default
// ScreenState. On a 1280x720 screen the viewport {0.5, 0, 0.5, 1} gives x 640, y 0, width 640,
// height 720.
Rect Camera::pixelRect() const {
  float w, h;
  if (target) {
    w = static_cast<float>(target->width());
    h = static_cast<float>(target->height());
  } else if (const RenderSystem* s = runtime().findSystem<RenderSystem>()) {
    w = static_cast<float>(s->screen().width);
    h = static_cast<float>(s->screen().height);
  } else {
    const ScreenState defaults;
    w = static_cast<float>(defaults.width);
    h = static_cast<float>(defaults.height);
  }
  return {viewport.x * w, viewport.y * h, viewport.width * w, viewport.height * h};
}

float Camera::aspect() const {
  const Rect r = pixelRect();
  // A viewport without height has no ratio, so 1 stands in and the division by zero is avoided.
  return r.height > 0 ? r.width / r.height : 1.0f;
}

ViewProjection Camera::view() const {
  ViewProjection v;
  v.position = transform().position();
  v.rotation = transform().rotation();
  v.fieldOfView = fieldOfView;
  v.nearClip = nearClip;
  v.farClip = farClip;
  v.pixelRect = pixelRect();
  return v;
}

Camera* Camera::primary(Runtime& runtime) {
  const RenderSystem* s = runtime.findSystem<RenderSystem>();
  if (!s) return nullptr;
  // The first match wins: with two main cameras the list order decides.
  for (Camera* c : s->cameras())
    if (c && c->isMain && c->isActiveAndEnabled() && !c->isDestroying()) return c;
  return nullptr;
}

Camera* Camera::primary() {
  Runtime* r = Runtime::current();
  return r ? primary(*r) : nullptr;
}

Camera* Camera::mainIn(const Object& root) {
  for (Camera* c : root.getComponentsInChildren<Camera>())
    if (c->isMain && c->enabled() && !c->isDestroying()) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allEnabled() {
  std::vector<Camera*> out;
  Runtime* r = Runtime::current();
  const RenderSystem* s = r ? r->findSystem<RenderSystem>() : nullptr;
  if (!s) return out;
  for (Camera* c : s->cameras())
    if (c && c->isActiveAndEnabled() && !c->isDestroying()) out.push_back(c);
  return out;
}

void Camera::onCreate() {
  RenderSystem::of(runtime()).add(*this);
  registered_ = true;
}

void Camera::onDestroy() {
  // Without a finished onCreate, or on a second call, there is nothing to remove.
  if (!registered_) return;
  if (RenderSystem* s = runtime().findSystem<RenderSystem>()) s->remove(*this);
  registered_ = false;
}

void Camera::describe(Binder<Camera>& b) {
  b.base<Component>()
      .field("fieldOfView", &Camera::fieldOfView)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip)
      .property<Vec4>(
          "viewport", [](const Camera& c) { return Vec4(c.viewport.x, c.viewport.y, c.viewport.width, c.viewport.height); },
          [](Camera& c, Vec4 v) { c.viewport = Rect(v.x, v.y, v.z, v.w); })
      .field("depth", &Camera::depth)
      .field("isMain", &Camera::isMain)
      .field("background", &Camera::background)
      .field("cullingMask", &Camera::cullingMask)
      .field("target", &Camera::target);
}

}  // namespace eng
