#pragma once
// Explosion: every blast of the game. A sphere trigger that lives for a moment (_DisableTriggerTime) while
// the object with its effects lives longer (_ObjectDestroyTime). Each collider that enters while the trigger
// lives is hit once: its unit takes the full damage (no fall-off), its body is pushed, its explosive is set
// off a little later, and its prop breaks, loses health or is destroyed. The creator sets _ExplosionDamage
// and _IsOwnedByFpsPlayer in the frame it makes the blast; a template's own damage stays when it sets none.
#include "engine/physics/physics_types.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class SphereCollider;
}  // namespace eng

namespace game {

class Explosion : public eng::Component, public eng::PhysicsListener {
 public:
  int _ExplosionDamage = 100;  // to each unit inside
  eng::Ref<eng::SphereCollider> _Trigger;
  float _DisableTriggerTime = 0.3f;
  float _DisableTriggerTimer = 0;
  bool _Disabled = false;
  float _ObjectDestroyTime = 2;
  bool _IsOwnedByFpsPlayer = false;

  void onStart() override;
  void onFrame() override;
  void onTriggerEnter(eng::Collider& other) override;

  static void describe(eng::Binder<Explosion>& b);
  // A copy of `blastTemplate` at `at`'s pose, marked as the player's when `ownedByFpsPlayer`; null without a
  // template. Every bomb, grenade and explosive makes its blast this way.
  static Explosion* Create(const Explosion* blastTemplate, const eng::Transform& at, bool ownedByFpsPlayer);

 private:
  // The push a body gets: the offset itself, unnormalised, scaled so it grows up to 12 m and ends at 24 m.
  static eng::Vec3 pushOf(const eng::Vec3& offset);
};

}  // namespace game
