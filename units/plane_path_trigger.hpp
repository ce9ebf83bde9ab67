#pragma once
// PlanePathTrigger: a plane's avoidance volume, on an object of its own tagged "PlanePathTrigger" whose
// layer meets only its own kind. It stays hidden until the battle starts (the hub keeps the list the start
// shows); one that starts during the fight is shown at once. When another plane's volume comes in, its
// plane turns away from the other, to the left when the other is on its right, until the volumes part.
#include "engine/physics/physics_types.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class SoldierWW1_Plane;

class PlanePathTrigger : public eng::Component, public eng::PhysicsListener {
 public:
  eng::Ref<SoldierWW1_Plane> _MyPlane;

  void onStart() override;
  void onTriggerEnter(eng::Collider& other) override;
  void onTriggerExit(eng::Collider& other) override;
  // A plane that goes leaves the hub's list.
  void onDestroy() override;

  static void describe(eng::Binder<PlanePathTrigger>& b);
};

}  // namespace game
