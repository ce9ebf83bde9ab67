#pragma once
// TankGyro: keeps a tank's body from rolling over. Each physics step it looks a little ahead along the
// body's spin and pushes the foreseen up direction back toward the world's, so a roll is damped before it
// builds up. It does nothing in the build phase, when bodies are being placed.
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class RigidBody;
}  // namespace eng

namespace game {

class TankGyro : public eng::Component {
 public:
  float stability = 0.3f;  // how far ahead the spin is foreseen
  float speed = 2;         // strength of the correction
  eng::Ref<eng::RigidBody> rb;  // the body on the same object, taken at start

  // The acceleration that turns `up`, foreseen along `angularVelocity` (rad/s), back toward the world's up
  // over one physics step of `step` seconds; zero for a body that hardly spins.
  eng::Vec3 correctiveTorque(const eng::Vec3& up, const eng::Vec3& angularVelocity, float step) const;

  void onStart() override;
  void onPhysicsStep() override;

  static void describe(eng::Binder<TankGyro>& b);
};

}  // namespace game
