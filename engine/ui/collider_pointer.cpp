/*
 * Turns the pointer into enter, exit, press, drag and release calls on the collider under it.
 * onInput picks once per call, compares the result with hovered_ and pressed_, and passes events
 * through tell to the handlers on the collider's object.
 */
#include "engine/ui/collider_pointer.hpp"

#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_util.hpp"

namespace eng {

ColliderPointerEvents::ColliderPointerEvents(Input* input) : input_(input) {}

Collider* ColliderPointerEvents::hovered() const { return hovered_.get(); }
Collider* ColliderPointerEvents::pressed() const { return pressed_.get(); }

Collider* ColliderPointerEvents::pick() const {
  const Input& in = input_ ? *input_ : Input::get();
  if (in.touchCount() == 0 && !in.mousePresent()) return nullptr;
  const Camera* cam = Camera::primary(runtime());
  if (!cam) return nullptr;
  const Ray ray = cam->screenPointToRay(in.mousePosition());
  auto hit = PhysicsWorld::of(runtime()).raycast(ray.origin, ray.direction, cam->farClip - cam->nearClip,
                                                 layers & cam->cullingMask, QueryTriggers::Collide);
  return hit ? hit->collider : nullptr;
}

namespace {
// Checked just before each event, because a handler called earlier in the same onInput may have
// destroyed or deactivated the collider.
template <class F>
void tell(const Ref<Collider>& c, F&& fn) {
  Collider* col = c.get();
  if (col && !col->isDestroying() && col->object().activeInHierarchy())
    ui::forEachHandler<ColliderPointerHandler>(col->object(), fn);
}
}  // namespace

void ColliderPointerEvents::onInput() {
  const Input& in = input_ ? *input_ : Input::get();
  const Ref<Collider> now = pick();
  if (now != hovered_) {
    const Ref<Collider> old = hovered_;
    // Set before the handlers run, so hovered() already gives the new collider inside
    // onPointerExit.
    hovered_ = now;
    tell(old, [](ColliderPointerHandler& h) { h.onPointerExit(); });
    tell(now, [](ColliderPointerHandler& h) { h.onPointerEnter(); });
  }
  if (in.mouseButtonDown(0)) {
    pressed_ = now;
    tell(now, [](ColliderPointerHandler& h) { h.onPointerPress(); });
  } else if (pressed_ && in.mouseButton(0)) {
    tell(pressed_, [](ColliderPointerHandler& h) { h.onPointerDrag(); });
  }
  // Not an else branch, so a press and release in the same frame send both events. pressed_ is
  // cleared even when the button comes up elsewhere, which sends no release.
  if (in.mouseButtonUp(0)) {
    const Ref<Collider> was = pressed_;
    pressed_ = nullptr;
    if (was && was == now) tell(was, [](ColliderPointerHandler& h) { h.onPointerRelease(); });
  }
}

}  // namespace eng
