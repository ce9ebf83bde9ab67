/*
 * Wears down a prop's health and swaps the prop for its explosion and wreck when none is left.
 * Damage arrives directly through TakeDamage or through a collider that scales it first, and both
 * paths end in Die.
 */
#include "battlefield/damageable_object.hpp"

#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {

void DamageableObject::TakeDamage(int pDamage) {
  _Health -= pDamage;
  // Health of exactly 0 already kills. Later hits keep lowering it and call Die again, which its
  // flag turns into a no-op.
  if (_Health <= 0) Die();
}

void DamageableObject::Die() {
  if (_Died) return;
  _Died = true;
  eng::Object* victim = _ObjectToDestroy.get();
  // Without a separate object to destroy, the component's own object goes.
  if (!victim) victim = &object();
  const eng::Vec3 at = victim->transform().position();
  const eng::Quat rotation = victim->transform().rotation();
  if (const eng::Object* blast = _ExplosionTemplate.get()) eng::instantiate(*blast, at, rotation);
  if (const eng::Object* wreck = _DeadTemplate.get()) eng::instantiate(*wreck, at, rotation);
  eng::destroy(victim);
}

void DamageableObject::describe(eng::Binder<DamageableObject>& b) {
  using D = DamageableObject;
  b.base<eng::Component>()
      .field("_ExplosionTemplate", &D::_ExplosionTemplate)
      .field("_DeadTemplate", &D::_DeadTemplate)
      .field("_Health", &D::_Health)
      .field("_ObjectToDestroy", &D::_ObjectToDestroy)
      .field("_Died", &D::_Died)
      .method<int>("TakeDamage", &D::TakeDamage)
      .method("Die", &D::Die);
}

// Subtracts from the prop's health itself instead of calling TakeDamage, so a rule added there
// would not apply here. With a multiplier of 2, a hit of 10 takes 30 health to 10.
void DamagableCollider::OnHit(int pDamage) {
  DamageableObject* prop = _DamageableObject.get();
  if (!prop) return;
  prop->_Health -= pDamage * _Multiplier;
  if (prop->_Health <= 0) prop->Die();
}

void DamagableCollider::describe(eng::Binder<DamagableCollider>& b) {
  b.base<eng::Component>()
      .field("_DamageableObject", &DamagableCollider::_DamageableObject)
      .field("_Multiplier", &DamagableCollider::_Multiplier);
}

}  // namespace game
