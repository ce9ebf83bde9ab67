#pragma once
// ThrowedGrenade: a hand grenade, thrown by the AI at a target or by the first-person player along the
// view. It blows up _TimeToExplode after its first frame wherever it lies; 2.5 s in, the nearest infantry
// of each side may shout a warning.
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class RigidBody;
}  // namespace eng

namespace game {

class Explosion;

class ThrowedGrenade : public eng::Component {
 public:
  eng::Ref<eng::Object> _Target;
  eng::Ref<eng::RigidBody> _Rb;
  eng::Vec3 _RotationForce{0, 0, 0};
  float _ThrowStrength = 1;
  float _TimeToExplode = 5;
  float _ExplodeTimer = 0;
  eng::Ref<Explosion> _ExplosionEffectTemplate;
  bool _IsFpsGrenade = false;  // still in the first-person hand
  float _FpsLeaveParentTimeCounter = 0;
  bool _GrenadeVoiceoverCalledOut = false;
  bool _OwnedByFpsPlayer = false;

  void onStart() override;
  void onFrame() override;

  void Throw(eng::Object* pTarget);
  // Without a body neither throw can push the grenade: each logs it, and the timer still runs.
  void ThrowFPSgrenade(eng::Object* pTransformDirection);
  void FindNearestSoldierToCallOutGrenadeVoiceover();

  bool hasExploded() const { return exploded_; }

  static void describe(eng::Binder<ThrowedGrenade>& b);

 private:
  void explode();
  bool exploded_ = false;
};

}  // namespace game
