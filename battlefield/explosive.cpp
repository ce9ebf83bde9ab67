/*
 * Sets explosives off. A contact on an accepted layer, or an order that has run its time, ends in
 * Explode, which makes the blast and removes the object. Each class has its own latch, so repeated
 * contacts and repeated orders both come down to one blast.
 */
#include "battlefield/explosive.hpp"

#include "battlefield/explosion.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/physics/collider.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {

void Explosive::Explode() {
  if (exploded_) return;
  exploded_ = true;
  // The damage is written after the copy is made and so replaces the template's. Without a
  // template there is no blast, yet the explosive is still removed.
  if (Explosion* blast = Explosion::Create(_Explosion.get(), transform(), _IsOwnedByFpsPlayer))
    blast->_ExplosionDamage = _Damage;
  eng::Object* link = _ParentDestroyLink.get();
  eng::destroy(link ? link : &object());
}

void Explosive::OrderExplosion(float _Time) { schedule("Explode", &Explosive::Explode, _Time); }

void Explosive::describe(eng::Binder<Explosive>& b) {
  using E = Explosive;
  b.base<eng::Component>()
      .field("_Explosion", &E::_Explosion)
      .field("_ParentDestroyLink", &E::_ParentDestroyLink)
      .field("_Damage", &E::_Damage)
      .field("_IsOwnedByFpsPlayer", &E::_IsOwnedByFpsPlayer)
      .method("Explode", &E::Explode)
      .method<float>("OrderExplosion", &E::OrderExplosion);
}

void ExplosiveOnCollision::onContact(eng::Contact& contact) {
  if (_Exploded || !contact.node) return;
  // Layer 3 passes when bit 3 of the mask (value 8) is set; a mask of 0 accepts nothing.
  if (((_ExplodeOnHitLayermask >> contact.node->layer()) & 1u) == 0) return;
  _Exploded = true;
  if (Explosive* explosive = _Explosive.get()) explosive->Explode();
}

void ExplosiveOnCollision::describe(eng::Binder<ExplosiveOnCollision>& b) {
  using E = ExplosiveOnCollision;
  b.base<eng::Component>()
      .field("_Explosive", &E::_Explosive)
      .field("_ExplodeOnHitLayermask", &E::_ExplodeOnHitLayermask)
      .field("_Exploded", &E::_Exploded);
}

}  // namespace game
