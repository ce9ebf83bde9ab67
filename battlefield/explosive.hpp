#pragma once
// Explosive: something that blows up once, by a collision, by a neighbouring blast or by first-person fire.
// ExplosiveOnCollision sets one off at its first contact with a layer of its mask.
#include "engine/physics/physics_types.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class Explosion;

class Explosive : public eng::Component {
 public:
  eng::Ref<Explosion> _Explosion;            // the blast template
  eng::Ref<eng::Object> _ParentDestroyLink;  // removed instead of this object, when set
  int _Damage = 750;
  bool _IsOwnedByFpsPlayer = false;

  // Makes the blast here with this explosive's damage and owner, then removes the explosive. Runs once:
  // destruction waits for the end of the frame, and two orders in one frame must still make one blast.
  void Explode();
  // Explode by name after `_Time` seconds (dies with the object if it goes first).
  void OrderExplosion(float _Time);

  bool hasExploded() const { return exploded_; }

  static void describe(eng::Binder<Explosive>& b);

 private:
  bool exploded_ = false;
};

class ExplosiveOnCollision : public eng::Component, public eng::PhysicsListener {
 public:
  eng::Ref<Explosive> _Explosive;
  eng::LayerMask _ExplodeOnHitLayermask = 0;
  bool _Exploded = false;

  void onContact(eng::Contact& contact) override;

  static void describe(eng::Binder<ExplosiveOnCollision>& b);
};

}  // namespace game
