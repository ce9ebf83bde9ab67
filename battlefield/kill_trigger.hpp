#pragma once
// KillTrigger: lets a tank or the car run units over. Foes die at once (friends too with _KillAlly); the
// car's hit sound plays whoever was hit.
#include "engine/physics/physics_types.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class RealisticCarController;
class SoldierWW1;

class KillTrigger : public eng::Component, public eng::PhysicsListener {
 public:
  bool _KillAlly = false;
  bool _KillEnemy = true;
  eng::Ref<RealisticCarController> _RealisticCarController;
  eng::Ref<SoldierWW1> _MySoldier;  // the vehicle's own unit: its side tells friend from foe

  // Without _MySoldier nobody can be told friend or foe: no damage, a warning, the sound still plays.
  void onTriggerEnter(eng::Collider& other) override;

  static void describe(eng::Binder<KillTrigger>& b);
};

}  // namespace game
