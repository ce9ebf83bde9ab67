#pragma once
// Yperit: a gas cloud. The trigger collider on its object is the gas: an infantry unit or the player's body
// inside it is marked as standing in gas, and the unit's own step wounds it while it wears no mask.
// A unit is inside while any of its colliders (root or hit zones) is; it is let go when the last leaves.
#include <vector>

#include "engine/physics/physics_types.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Collider;
}  // namespace eng

namespace game {

class SoldierWW1;

class Yperit : public eng::Component, public eng::PhysicsListener {
 public:
  void onEnable() override;
  void onStart() override;
  void onTriggerEnter(eng::Collider& other) override;
  void onTriggerExit(eng::Collider& other) override;

  static void describe(eng::Binder<Yperit>& b);

 private:
  struct Inside {
    eng::Ref<SoldierWW1> unit;
    int colliders = 0;
  };
  void markLevelGassed();
  // The unit a collider belongs to that can stand in gas: infantry or the player's body.
  static SoldierWW1* gasUnitOf(eng::Collider& other);
  static void setInGas(SoldierWW1& unit, bool inGas);
  bool ownColliderIsTrigger() const;

  std::vector<Inside> inside_;
};

}  // namespace game
