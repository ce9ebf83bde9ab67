#pragma once
// ArtilleryProjectile: a field gun's shell. It flies under gravity on its own velocity (no physics body),
// tests each frame's path with a ray and blows up at the first thing it meets outside the gun that fired it.
// A shell that meets nothing is removed, without a blast, once it has flown kLifetime seconds.
#include "engine/math/math.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
struct RaycastHit;
}  // namespace eng

namespace game {

class ArtilleryProjectile : public eng::Component {
 public:
  // The longest shot a gun lays (130 m/s at 45 degrees) lands within 19 s, the first-person gun's steepest
  // within 23 s: a shell still in the air after this long has missed the ground and would fall for ever.
  static constexpr float kLifetime = 30;

  eng::Vec3 velocity{0, 0, 0};
  eng::Vec3 previousPosition{0, 0, 0};
  bool isInitialized = false;
  // The gun that fired; its own colliders do not stop the shell. Once the gun is gone, nothing is skipped.
  eng::Ref<eng::Object> shooterTransform;
  int _Damage = 2000;
  bool _IsOwnedByFpsPlayer = false;
  eng::Ref<eng::Object> explosionTemplate;  // carries an Explosion, which gets _Damage and the owner flag
  eng::LayerMask _HittingLayermask = 0;

  // Launches the shell from where it is now.
  void Initialize(const eng::Vec3& initialVelocity, eng::Object* shooter);
  void HandleCollision(const eng::RaycastHit& hit);

  float flightTime() const { return flightTime_; }

  void onEnable() override;
  void onFrame() override;

  static void describe(eng::Binder<ArtilleryProjectile>& b);

 private:
  float flightTime_ = 0;  // game seconds since Initialize
};

}  // namespace game
