#pragma once
// SandboxFpsUnitTrigger: a placed editor item that makes the first own unit walking into it the player's
// first-person unit. Only one such item exists at a time: the one that starts last removes the others. Its
// trigger collider stays off while the editor runs; the battle start switches it on (arming it), and one
// second later the item removes itself, so only units that enter within that second are handed over.
#include "engine/physics/physics_types.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class Item;

class SandboxFpsUnitTrigger : public eng::Component, public eng::PhysicsListener {
 public:
  static constexpr float kLifetimeAfterArming = 1;

  bool _TriggerStart = false;  // armed by the battle start
  bool _Triggered = false;     // a unit was handed over
  eng::Ref<Item> _MyItem;      // the placed item the trigger belongs to
  eng::Ref<eng::Object> _TriggerCollider;
  eng::Ref<eng::Object> _EditorVisual;  // the marker the editor shows or hides with its other markers
  float _DestroyTimer = 0;               // seconds since arming

  void ActivateColliders(bool pActivate);

  void onStart() override;
  void onEnable() override;
  void onFrame() override;
  void onTriggerEnter(eng::Collider& other) override;

  static void describe(eng::Binder<SandboxFpsUnitTrigger>& b);
};

}  // namespace game
