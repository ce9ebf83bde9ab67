#pragma once
// WireDamage: barbed wire hurts the first-person body for as long as it stays in the wire.
#include "engine/physics/physics_types.hpp"
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class WireDamage : public eng::Component, public eng::PhysicsListener {
 public:
  void onTriggerEnter(eng::Collider& other) override;
  void onTriggerExit(eng::Collider& other) override;

  static void describe(eng::Binder<WireDamage>& b);
};

}  // namespace game
