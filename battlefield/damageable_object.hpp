#pragma once
// Props with health. A DamageableObject dies once, leaving its explosion and its wreck templates where the
// removed object stood; a DamagableCollider is one of its hit zones, scaling rifle hits by its multiplier.
#include "battlefield/hittable.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class DamageableObject : public eng::Component {
 public:
  eng::Ref<eng::Object> _ExplosionTemplate;
  eng::Ref<eng::Object> _DeadTemplate;
  int _Health = 0;
  eng::Ref<eng::Object> _ObjectToDestroy;  // this object when unset
  bool _Died = false;

  void TakeDamage(int pDamage);
  void Die();

  static void describe(eng::Binder<DamageableObject>& b);
};

class DamagableCollider : public eng::Component, public IHittable {
 public:
  eng::Ref<DamageableObject> _DamageableObject;
  int _Multiplier = 1;

  void OnHit(int pDamage) override;

  static void describe(eng::Binder<DamagableCollider>& b);
};

}  // namespace game
