/*
 * Launches a grenade with one impulse, then counts frame time until it explodes and removes
 * itself. Throw aims a lob at a target with a random strength, while ThrowFPSgrenade pushes along
 * a given object's view and lets the frame update detach the grenade shortly afterwards. The start
 * step decides by chance whether a warning may be called out, and the frame update asks for it at
 * most once. Both throws need the body assigned beforehand.
 */
#include "battlefield/throwed_grenade.hpp"

#include <algorithm>

#include "battlefield/explosion.hpp"
#include "core/faction_controller.hpp"
#include "core/game_controller.hpp"
#include "core/voiceover_manager.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "units/soldier_ww1_soldier.hpp"
#include "units/spatial_index.hpp"

namespace game {

namespace {

constexpr int kCallOutDraws = 10;       // a draw of 0..9 below this makes the call-out possible: 4 in 10
constexpr int kCallOutBelow = 4;
constexpr float kCallOutTime = 2.5f;
constexpr float kCallOutReach = 17;
constexpr float kMinLob = 1;            // the grenade aims this high above its target, in metres, and as
constexpr float kMaxLob = 20;           // high as the target is far, so ranges past 20 m throw as 20 m
constexpr float kStrengthBelow = 5;     // the drawn strength lies this far around _ThrowStrength
constexpr float kStrengthAbove = 3;
constexpr float kMinImpulse = 40;
constexpr float kMaxImpulse = 500;
constexpr float kFpsImpulse = 405;
constexpr float kFpsReleaseTime = 0.14f;  // the hand lets go after this long
constexpr float kNoDirection = 1e-5f;

// The first infantry of `side` within reach of `at`, in list order.
const SoldierWW1_Soldier* firstInfantryNear(const FactionController* side, const eng::Vec3& at) {
  if (!side) return nullptr;
  const int found = spatial::first(side->_FactionSoldiersWW1, at, kCallOutReach, true, [](const SoldierWW1& u) {
    return u.getComponent<SoldierWW1_Soldier>() != nullptr;
  });
  // The index is valid and the component present, because the search accepted only units that have
  // it.
  return found < 0 ? nullptr : side->_FactionSoldiersWW1[static_cast<size_t>(found)]->getComponent<SoldierWW1_Soldier>();
}

}  // namespace

void ThrowedGrenade::onStart() {
  if (eng::RigidBody* body = _Rb.get()) body->addTorque(_RotationForce, eng::ForceMode::VelocityChange);
  // Marking the call-out as already done is how the other 6 in 10 grenades stay silent.
  if (eng::Random::shared().rangeBelow(0, kCallOutDraws) >= kCallOutBelow) _GrenadeVoiceoverCalledOut = true;
}

void ThrowedGrenade::Throw(eng::Object* pTarget) {
  _Target = pTarget;
  if (!pTarget) {
    eng::log::warn("Není target, autodestrukce zahájena.");
    // Removed directly rather than through explode(), so no explosion is created.
    eng::destroy(&object());
    return;
  }
  const eng::Vec3 from = transform().position();
  const eng::Vec3 target = pTarget->transform().position();
  const float d = std::clamp(eng::math::magnitude(target - from), kMinLob, kMaxLob);
  // Aiming as far above the target as it is away gives about 45 degrees on level ground: a target
  // 10 m off is aimed at 10 m up.
  const eng::Vec3 toAim = target + eng::Vec3(0, d, 0) - from;
  const float length = eng::math::magnitude(toAim);
  // For a target 1 to 20 m straight below, the lift cancels the drop and toAim is zero; the test
  // avoids dividing by it.
  const eng::Vec3 direction = length > kNoDirection ? toAim / length : eng::Vec3(0, 0, 0);
  const float s = eng::Random::shared().rangeClosed(_ThrowStrength - kStrengthBelow, _ThrowStrength + kStrengthAbove);
  eng::RigidBody* body = _Rb.get();
  if (!body) {
    eng::log::error("Rigidbody není přiřazen!");
    return;
  }
  // With _ThrowStrength 10, s lies between 5 and 13, so 10 m gives an impulse of 50 to 130. At 2 m
  // the product is at most 26 and is raised to 40.
  body->addForce(direction * std::clamp(d * s, kMinImpulse, kMaxImpulse), eng::ForceMode::Impulse);
}

void ThrowedGrenade::ThrowFPSgrenade(eng::Object* pTransformDirection) {
  // Two flags because they end at different times: ownership lasts until the explosion, the
  // in-hand state only until release. Both are set before the body check.
  _OwnedByFpsPlayer = true;
  _IsFpsGrenade = true;
  eng::RigidBody* body = _Rb.get();
  if (!body) {
    eng::log::error("Rigidbody není přiřazen!");
    return;
  }
  if (pTransformDirection)
    body->addForce(pTransformDirection->transform().forward() * kFpsImpulse, eng::ForceMode::Impulse);
}

void ThrowedGrenade::onFrame() {
  const float dt = eng::Time::deltaTime();
  if (_IsFpsGrenade) {
    _FpsLeaveParentTimeCounter += dt;
    if (_FpsLeaveParentTimeCounter >= kFpsReleaseTime) {
      transform().detach();
      _IsFpsGrenade = false;
    }
  }
  // The fuse also runs while the grenade is still in the hand.
  _ExplodeTimer += dt;
  if (_ExplodeTimer > kCallOutTime && !_GrenadeVoiceoverCalledOut) {
    FindNearestSoldierToCallOutGrenadeVoiceover();
    // Set even when nobody was in reach, so the search is not repeated each frame.
    _GrenadeVoiceoverCalledOut = true;
  }
  if (_ExplodeTimer >= _TimeToExplode) explode();
}

// Asks for up to one warning per side, from the first infantry in list order rather than the
// nearest. All three language clips are handed over along with the speaker.
void ThrowedGrenade::FindNearestSoldierToCallOutGrenadeVoiceover() {
  const GameController* hub = GameController::_I.get();
  if (!hub) return;
  VoiceoverManager* voices = hub->_VoiceoverManager.get();
  if (!voices) return;
  const eng::Vec3 at = transform().position();
  for (const FactionController* side : {hub->Ally(), hub->Enemy()}) {
    if (const SoldierWW1_Soldier* soldier = firstInfantryNear(side, at))
      voices->RequestVoiceover(voices->_UsGrenadeIncomingVoiceover.get(), voices->_SovietGrenadeIncomingVoiceover.get(),
                               voices->_GerGrenadeIncomingVoiceover.get(), soldier->_Head.get(), soldier);
  }
}

void ThrowedGrenade::explode() {
  // A destroyed object can linger until the frame ends, so the flag ensures a single explosion.
  if (exploded_) return;
  exploded_ = true;
  // Comes before the destroy call because it reads this grenade's transform.
  Explosion::Create(_ExplosionEffectTemplate.get(), transform(), _OwnedByFpsPlayer);
  eng::destroy(&object());
}

void ThrowedGrenade::describe(eng::Binder<ThrowedGrenade>& b) {
  using G = ThrowedGrenade;
  b.base<eng::Component>()
      .field("_Target", &G::_Target)
      .field("_Rb", &G::_Rb)
      .field("_RotationForce", &G::_RotationForce)
      .field("_ThrowStrength", &G::_ThrowStrength)
      .field("_TimeToExplode", &G::_TimeToExplode)
      .field("_ExplodeTimer", &G::_ExplodeTimer)
      .field("_ExplosionEffectTemplate", &G::_ExplosionEffectTemplate)
      .field("_IsFpsGrenade", &G::_IsFpsGrenade)
      .field("_FpsLeaveParentTimeCounter", &G::_FpsLeaveParentTimeCounter)
      .field("_GrenadeVoiceoverCalledOut", &G::_GrenadeVoiceoverCalledOut)
      .field("_OwnedByFpsPlayer", &G::_OwnedByFpsPlayer)
      .method<eng::Object*>("Throw", &G::Throw)
      .method<eng::Object*>("ThrowFPSgrenade", &G::ThrowFPSgrenade)
      .method("FindNearestSoldierToCallOutGrenadeVoiceover", &G::FindNearestSoldierToCallOutGrenadeVoiceover);
}

}  // namespace game
