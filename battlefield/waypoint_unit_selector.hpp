#pragma once
// WaypointUnitSelector: the start-area trigger around a way's first point. Switched on when a sandbox
// battle starts, it registers the living units of the point's side standing in it on the point's way, and
// removes its object a second later.
#include "engine/physics/physics_types.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class WayPoint;

class WaypointUnitSelector : public eng::Component, public eng::PhysicsListener {
 public:
  eng::Ref<WayPoint> _MyWaypoint;

  static constexpr float kLifetime = 1;

  void onEnable() override;
  void onTriggerEnter(eng::Collider& other) override;

  static void describe(eng::Binder<WaypointUnitSelector>& b);
};

}  // namespace game
