#pragma once
// FallingBomb: a dropped bomb. It starts falling at 1 m/s, stays inert for a moment so that it clears the
// plane that dropped it (the player's own bomb is live at once but never goes off on the player's plane),
// and blows up once: at its first contact with a layer of its mask, or where it is after 15 s.
#include "engine/physics/physics_types.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class CapsuleCollider;
class RigidBody;
}  // namespace eng

namespace game {

class Explosion;

class FallingBomb : public eng::Component, public eng::PhysicsListener {
 public:
  eng::LayerMask _ExplodeOnHitLayermask = 0;
  eng::Ref<Explosion> _ExplosionEffectTemplate;
  bool _CreatedByFpsPlayer = false;
  eng::Ref<eng::CapsuleCollider> _CapsuleCollider;
  eng::Ref<eng::RigidBody> _Rb;
  bool _OwnedByFpsPlayer = false;

  void onStart() override;
  void onContact(eng::Contact& contact) override;

  void ActivateCollider();
  void AutoDestroy();

  bool hasExploded() const { return exploded_; }

  static void describe(eng::Binder<FallingBomb>& b);

 private:
  // Destruction waits for the end of the frame: without this latch two contacts in one step, or a contact
  // in the frame of AutoDestroy, would each make a blast.
  void explode();
  bool exploded_ = false;
};

}  // namespace game
