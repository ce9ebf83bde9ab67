/*
 * Carries a blast from its making to its removal. Create copies a template, onStart books the
 * removal of the whole object, onFrame counts down to the end of the trigger, and onTriggerEnter
 * deals out damage and pushes until then. They share _Disabled: once it is set, both the countdown
 * and the contact handler return at once. An explosive caught in the blast takes over its owner
 * and goes off through a blast of its own, which is how a chain spreads.
 */
#include "battlefield/explosion.hpp"

#include <algorithm>

#include "battlefield/breakable_object.hpp"
#include "battlefield/damageable_object.hpp"
#include "battlefield/destroyable_by_explosion.hpp"
#include "battlefield/explosive.hpp"
#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "units/soldier_ww1.hpp"

namespace game {

namespace {

constexpr float kPushReach = 12;          // the push factor is 12 less half the distance, never below 0
constexpr float kChainDelayMin = 0.04f;   // a neighbouring explosive goes off this much later, at random
constexpr float kChainDelayMax = 0.6f;
constexpr float kBreakPush = 5;           // broken pieces are pushed by the unnormalised offset times this
constexpr int kPropDamageFactor = 10;     // props lose this many times the blast's damage

}  // namespace

// At 4 m the factor is 12 - 2 = 10 and the push 40; at 12 m it is 6 and the push 72. The min holds
// the factor at 0 from 24 m on, so a far body is not pulled inward.
eng::Vec3 Explosion::pushOf(const eng::Vec3& offset) {
  const float distance = eng::math::magnitude(offset);
  return offset * (kPushReach - std::min(0.5f * distance, kPushReach));
}

void Explosion::onStart() {
  // The flag is a bound field, so a template can carry it set; clearing it lets the copy act.
  _Disabled = false;
  eng::destroy(&object(), _ObjectDestroyTime);
}

void Explosion::onFrame() {
  if (_Disabled) return;
  _DisableTriggerTimer += eng::Time::deltaTime();
  if (_DisableTriggerTimer < _DisableTriggerTime) return;
  if (eng::SphereCollider* trigger = _Trigger.get()) eng::destroy(trigger);
  _Disabled = true;
}

void Explosion::onTriggerEnter(eng::Collider& other) {
  // A destroyed trigger lasts until the end of the frame, so the flag turns away contacts that
  // still arrive.
  if (_Disabled || !_Trigger) return;
  eng::Object& hit = other.object();
  const eng::Vec3 centre = transform().position();

  // Only a unit on the collider's own object: a hit zone whose unit sits on a parent is not hurt here.
  if (SoldierWW1* unit = hit.getComponent<SoldierWW1>())
    unit->TakeDamage(_ExplosionDamage,
                     _IsOwnedByFpsPlayer ? GlobalEnums::TypeOfDamage::FromFps : GlobalEnums::TypeOfDamage::FromBomb);

  if (eng::RigidBody* body = hit.getComponent<eng::RigidBody>())
    body->addForce(pushOf(other.transform().position() - centre), eng::ForceMode::Impulse);

  if (Explosive* explosive = hit.getComponent<Explosive>()) {
    // Set before the order, and overwriting the neighbour's own mark either way, so the whole
    // chain counts for whoever began it.
    explosive->_IsOwnedByFpsPlayer = _IsOwnedByFpsPlayer;
    explosive->OrderExplosion(eng::Random::shared().rangeClosed(kChainDelayMin, kChainDelayMax));
  }

  if (BreakableObject* breakable = hit.getComponent<BreakableObject>()) {
    breakable->Break();
    // No fall-off here: pieces 3 m away get a push of 15, pieces 6 m away 30.
    if (eng::RigidBody* pieces = breakable->_Rigidbody.get())
      pieces->addForce((hit.transform().position() - centre) * kBreakPush, eng::ForceMode::Impulse);
  }

  // This lookup climbs to the parents, so a hit zone reaches its prop; a blast of 100 costs it
  // 1000 health.
  if (DamageableObject* prop = hit.getComponentInParent<DamageableObject>())
    prop->TakeDamage(kPropDamageFactor * _ExplosionDamage);

  if (DestroyableByExplosion* destroyable = hit.getComponent<DestroyableByExplosion>()) destroyable->DestroyObject();
}

void Explosion::describe(eng::Binder<Explosion>& b) {
  using E = Explosion;
  b.base<eng::Component>()
      .field("_ExplosionDamage", &E::_ExplosionDamage)
      .field("_Trigger", &E::_Trigger)
      .field("_DisableTriggerTime", &E::_DisableTriggerTime)
      .field("_DisableTriggerTimer", &E::_DisableTriggerTimer)
      .field("_Disabled", &E::_Disabled)
      .field("_ObjectDestroyTime", &E::_ObjectDestroyTime)
      .field("_IsOwnedByFpsPlayer", &E::_IsOwnedByFpsPlayer);
}

Explosion* Explosion::Create(const Explosion* blastTemplate, const eng::Transform& at, bool ownedByFpsPlayer) {
  if (!blastTemplate) return nullptr;
  Explosion* blast = eng::instantiate(*blastTemplate, at.position(), at.rotation());
  // The mark is only added: when the argument is false, the copy keeps the template's value.
  if (blast && ownedByFpsPlayer) blast->_IsOwnedByFpsPlayer = true;
  return blast;
}

}  // namespace game
