/*
 * Drops a bomb and ends it in a single blast. onStart gives the first downward speed and books two
 * calls, one that wakes the collider and one that ends the flight; a contact or that last call
 * leads to explode, whose latch lets the first through.
 */
#include "battlefield/falling_bomb.hpp"

#include "battlefield/explosion.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {

namespace {
constexpr float kAutoDestroyTime = 15;
constexpr float kColliderWakeTime = 0.5f;
constexpr float kStartSpeed = 1;
}  // namespace

void FallingBomb::onStart() {
  schedule("AutoDestroy", &FallingBomb::AutoDestroy, kAutoDestroyTime);
  if (eng::RigidBody* body = _Rb.get()) body->setVelocity({0, -kStartSpeed, 0});
  // This call only switches the collider on, so a bomb whose collider is enabled from the start
  // can be set off before it.
  schedule("ActivateCollider", &FallingBomb::ActivateCollider, kColliderWakeTime);
}

void FallingBomb::ActivateCollider() {
  if (eng::CapsuleCollider* collider = _CapsuleCollider.get()) collider->setEnabled(true);
}

void FallingBomb::AutoDestroy() { explode(); }

void FallingBomb::onContact(eng::Contact& contact) {
  if (exploded_ || !contact.node) return;
  const int layer = contact.node->layer();
  if (((_ExplodeOnHitLayermask >> layer) & 1u) == 0) return;
  // Two marks are in play: _CreatedByFpsPlayer spares the plane, while _OwnedByFpsPlayer is what
  // the blast inherits.
  if (_CreatedByFpsPlayer && layer == eng::Layers::layer("PlayerFpsPlane")) return;
  explode();
}

void FallingBomb::explode() {
  if (exploded_) return;
  exploded_ = true;
  // No damage is written to the blast, so it keeps its template's.
  Explosion::Create(_ExplosionEffectTemplate.get(), transform(), _OwnedByFpsPlayer);
  eng::destroy(&object());
}

void FallingBomb::describe(eng::Binder<FallingBomb>& b) {
  using F = FallingBomb;
  b.base<eng::Component>()
      .field("_ExplodeOnHitLayermask", &F::_ExplodeOnHitLayermask)
      .field("_ExplosionEffectTemplate", &F::_ExplosionEffectTemplate)
      .field("_CreatedByFpsPlayer", &F::_CreatedByFpsPlayer)
      .field("_CapsuleCollider", &F::_CapsuleCollider)
      .field("_Rb", &F::_Rb)
      .field("_OwnedByFpsPlayer", &F::_OwnedByFpsPlayer)
      .method("ActivateCollider", &F::ActivateCollider)
      .method("AutoDestroy", &F::AutoDestroy);
}

}  // namespace game
