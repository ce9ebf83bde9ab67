/*
 * Launches a rocket's body with one impulse and then turns it each frame to face its velocity, so
 * the nose follows the arc.
 */
#include "battlefield/flying_rocket.hpp"

#include "battlefield/explosive.hpp"
#include "engine/content/binder.hpp"
#include "engine/physics/rigid_body.hpp"

namespace game {

namespace {
constexpr float kStillSpeed = 1e-5f;  // slower than this the body has no direction to face
}

void FlyingRocket::InitRocket(int pDamage, const eng::Quat& pRotation) {
  (void)pDamage;
  // Explode reads this value when the blast is made, so it has to be set before the rocket can
  // hit; it is set even when there is no body.
  if (Explosive* explosive = _Explosive.get()) explosive->_Damage = _RocketDamage;
  eng::RigidBody* body = _RocketChild.get();
  if (!body) return;
  // The turn comes first because the launch direction is read back from the body's transform.
  body->transform().setRotation(pRotation);
  body->addForce(body->transform().forward() * _RocketSpeed, eng::ForceMode::Impulse);
}

void FlyingRocket::onFrame() {
  eng::RigidBody* body = _RocketChild.get();
  if (!body) return;
  const eng::Vec3 v = body->velocity();
  if (eng::math::magnitude(v) > kStillSpeed)
    body->transform().setRotation(eng::math::lookRotation(v));
  else
    body->transform().setRotation(eng::Quat(1, 0, 0, 0));
}

void FlyingRocket::describe(eng::Binder<FlyingRocket>& b) {
  using F = FlyingRocket;
  b.base<eng::Component>()
      .field("_RocketDamage", &F::_RocketDamage)
      .field("_RocketSpeed", &F::_RocketSpeed)
      .field("_RocketChild", &F::_RocketChild)
      .field("_Explosive", &F::_Explosive);
}

}  // namespace game
