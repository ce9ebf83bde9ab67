#pragma once
// BreakableObject: a prop that falls apart once. Its pieces get a body the physics moves, the obstacles that
// kept tanks and walkers away go, and the component itself leaves 10 s later while the pieces stay.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class NavObstacle;
class RigidBody;
}  // namespace eng

namespace game {

class BreakableObject : public eng::Component {
 public:
  bool _BreakableByExplosion = true;
  eng::Ref<eng::Object> _ObjectToAddRigidbody;
  eng::Ref<eng::Object> _TankObstacle;
  eng::Ref<eng::NavObstacle> _NavMeshObstacle;
  float _MassAfterBreak = 10;
  float _DragAfterBreak = 0.4f;
  bool _AlreadyBroken = false;
  eng::Ref<eng::RigidBody> _Rigidbody;

  // Pieces that already carry a body keep it (made loose with the break's mass and drag) instead of a
  // second one.
  void Break();

  static void describe(eng::Binder<BreakableObject>& b);
};

}  // namespace game
