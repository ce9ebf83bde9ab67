/*
 * Flies a launched shell frame by frame and ends it at a hit. Initialize arms it; until then
 * onFrame leaves it where it is. Each armed frame adds gravity to the velocity, moves the shell,
 * then casts a ray over the stretch just covered, and HandleCollision turns a hit into a blast
 * that carries the shell's damage.
 */
#include "battlefield/artillery_projectile.hpp"

#include "battlefield/explosion.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"

namespace game {

namespace {
constexpr float kStillSquaredSpeed = 1e-10f;  // slower than this the shell keeps its facing
constexpr float kShortestTestedStep = 0.01f;  // a step shorter than this is not tested for hits
}  // namespace

// Back to the unlaunched state, so a shell enabled again waits for a new Initialize instead of
// flying on with its old velocity.
void ArtilleryProjectile::onEnable() {
  isInitialized = false;
  previousPosition = eng::Vec3(0, 0, 0);
  velocity = eng::Vec3(0, 0, 0);
  shooterTransform = nullptr;
  flightTime_ = 0;
}

void ArtilleryProjectile::Initialize(const eng::Vec3& initialVelocity, eng::Object* shooter) {
  velocity = initialVelocity;
  previousPosition = transform().position();
  shooterTransform = shooter;
  isInitialized = true;
  flightTime_ = 0;
}

void ArtilleryProjectile::onFrame() {
  if (!isInitialized) return;
  const float dt = eng::Time::deltaTime();
  flightTime_ += dt;
  // Checked before the move, so the frame that reaches the limit neither moves the shell nor tests
  // for a hit.
  if (flightTime_ >= kLifetime) {
    eng::destroy(&object());
    return;
  }
  eng::PhysicsWorld& physics = eng::PhysicsWorld::of(runtime());
  eng::Transform& t = transform();
  previousPosition = t.position();
  // Velocity first, then position: the path bends a step earlier than the exact parabola.
  velocity.y -= eng::math::magnitude(physics.gravity()) * dt;
  const eng::Vec3 position = previousPosition + velocity * dt;
  t.setPosition(position);
  if (eng::math::sqrMagnitude(velocity) >= kStillSquaredSpeed) t.setRotation(eng::math::lookRotation(velocity));

  const eng::Vec3 step = position - previousPosition;
  const float length = eng::math::magnitude(step);
  if (length <= kShortestTestedStep) return;
  // The whole stretch is tested because a shell at 130 m/s covers 2.6 m in a 0.02 s frame and
  // could pass a thin wall between two positions. The length check above also keeps this division
  // off zero.
  if (const auto hit = physics.raycast(previousPosition, step / length, length, _HittingLayermask))
    HandleCollision(*hit);
}

void ArtilleryProjectile::HandleCollision(const eng::RaycastHit& hit) {
  // Leaving here keeps the shell alive, and the next frame tests its next stretch.
  if (const eng::Object* shooter = shooterTransform.get();
      shooter && hit.node && hit.node->transform().isChildOf(shooter->transform()))
    return;
  if (const eng::Object* blastTemplate = explosionTemplate.get()) {
    if (eng::Object* blast = eng::instantiate(*blastTemplate, hit.point, eng::math::lookRotation(hit.normal))) {
      if (Explosion* explosion = blast->getComponent<Explosion>()) {
        explosion->_ExplosionDamage = _Damage;
        // Only raised, not cleared: otherwise the blast keeps its template's own flag.
        if (_IsOwnedByFpsPlayer) explosion->_IsOwnedByFpsPlayer = true;
      }
    }
  }
  // Without a blast template the shell still ends here: flying on through the ground serves nothing.
  eng::destroy(&object());
}

void ArtilleryProjectile::describe(eng::Binder<ArtilleryProjectile>& b) {
  using P = ArtilleryProjectile;
  b.base<eng::Component>()
      .field("velocity", &P::velocity)
      .field("previousPosition", &P::previousPosition)
      .field("isInitialized", &P::isInitialized)
      .field("shooterTransform", &P::shooterTransform)
      .field("_Damage", &P::_Damage)
      .field("_IsOwnedByFpsPlayer", &P::_IsOwnedByFpsPlayer)
      .field("explosionTemplate", &P::explosionTemplate)
      .field("_HittingLayermask", &P::_HittingLayermask);
}

}  // namespace game
