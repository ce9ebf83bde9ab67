/*
 * Turns an intact prop into loose physics debris in a single pass: the pieces are handed to the
 * physics, the obstacles are removed and the component's own removal is scheduled. Each reference
 * may be empty, in which case only its step is skipped.
 */
#include "battlefield/breakable_object.hpp"

#include "engine/content/binder.hpp"
#include "engine/nav/nav_obstacle.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {

namespace {
constexpr float kComponentLifetimeAfterBreak = 10;
}

void BreakableObject::Break() {
  // Set before any work, so a repeated call neither resets the mass and drag of pieces already
  // moving nor schedules a second removal.
  if (_AlreadyBroken) return;
  _AlreadyBroken = true;
  if (eng::Object* pieces = _ObjectToAddRigidbody.get()) {
    eng::RigidBody* body = pieces->getComponent<eng::RigidBody>();
    if (!body) body = pieces->addComponent<eng::RigidBody>();
    body->setKinematic(false);
    body->setMass(_MassAfterBreak);
    body->setDrag(_DragAfterBreak);
    body->setAngularDrag(_DragAfterBreak);
    _Rigidbody = body;
  }
  // The tank obstacle goes as a whole object, while below only the navigation component is
  // destroyed and the object carrying it stays.
  if (eng::Object* obstacle = _TankObstacle.get()) eng::destroy(obstacle);
  if (eng::NavObstacle* obstacle = _NavMeshObstacle.get()) eng::destroy(obstacle);
  eng::destroy(this, kComponentLifetimeAfterBreak);
}

void BreakableObject::describe(eng::Binder<BreakableObject>& b) {
  using B = BreakableObject;
  b.base<eng::Component>()
      .field("_BreakableByExplosion", &B::_BreakableByExplosion)
      .field("_ObjectToAddRigidbody", &B::_ObjectToAddRigidbody)
      .field("_TankObstacle", &B::_TankObstacle)
      .field("_NavMeshObstacle", &B::_NavMeshObstacle)
      .field("_MassAfterBreak", &B::_MassAfterBreak)
      .field("_DragAfterBreak", &B::_DragAfterBreak)
      .field("_AlreadyBroken", &B::_AlreadyBroken)
      .field("_Rigidbody", &B::_Rigidbody)
      .method("Break", &B::Break);
}

}  // namespace game
