#pragma once
// Pointer events on 3-D colliders (a build slot's tap collider): each frame, in the input phase after the
// UI events (kColliderPointerOrder), the pointer's ray from the main camera finds the nearest collider,
// triggers included, on the camera's culling layers but "Ignore Raycast". Components on that collider's
// object with ColliderPointerHandler hear:
//   onPointerEnter / onPointerExit   the pointer came over it / left it (or the pointer went away)
//   onPointerPress                    mouse button 0 (also the first touch) went down over it
//   onPointerRelease                  the button came up over the collider it went down on
//   onPointerDrag                     each later frame the button stays down after a press on it, wherever
//                                     the pointer is (the collider must still be there and active)
// The pointer is the mouse position, which follows the first touch while the screen is touched; with no
// touch and no mouse in use there is no pointer. Widgets do not block these events; handlers that must
// ignore presses on the UI ask isPointerOverUi() themselves. They come while the game is paused too.
#include "engine/math/math.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/runtime/ref.hpp"
#include "engine/runtime/system.hpp"

namespace eng {

class Collider;
class Input;

class ColliderPointerHandler {
 public:
  virtual ~ColliderPointerHandler() = default;
  virtual void onPointerEnter() {}
  virtual void onPointerExit() {}
  virtual void onPointerPress() {}
  virtual void onPointerRelease() {}
  virtual void onPointerDrag() {}
};

class ColliderPointerEvents : public System {
 public:
  // Reads `input`, or the current Input service when null.
  explicit ColliderPointerEvents(Input* input = nullptr);

  // Layers the ray may hit, besides the camera's culling mask.
  LayerMask layers = kDefaultRaycastLayers;

  Collider* hovered() const;
  Collider* pressed() const;

  void onInput() override;

 private:
  Collider* pick() const;

  Input* input_;
  Ref<Collider> hovered_;
  Ref<Collider> pressed_;
};

}  // namespace eng
