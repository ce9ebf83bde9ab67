#pragma once
// TankDamageableObject: a prop a tank drives through. With a body it is knocked over by the physics;
// without one it is replaced, once, by its destroyed template.
#include "engine/physics/physics_types.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class TankDamageableObject : public eng::Component, public eng::PhysicsListener {
 public:
  eng::Ref<eng::Object> _DestroyedTemplate;
  bool _Instantiated = false;

  void onTriggerEnter(eng::Collider& other) override;

  static void describe(eng::Binder<TankDamageableObject>& b);
};

}  // namespace game
