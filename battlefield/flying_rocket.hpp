#pragma once
// FlyingRocket: an anti-tank rocket. Its flying body carries the explosive and the collision trigger that
// set it off; the rocket itself only launches the body and keeps its nose along the flight.
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class RigidBody;
}  // namespace eng

namespace game {

class Explosive;

class FlyingRocket : public eng::Component {
 public:
  int _RocketDamage = 1000;
  float _RocketSpeed = 10;
  eng::Ref<eng::RigidBody> _RocketChild;
  eng::Ref<Explosive> _Explosive;

  // The blast always has _RocketDamage: the shooter's pDamage does not reach it.
  void InitRocket(int pDamage, const eng::Quat& pRotation);

  void onFrame() override;

  static void describe(eng::Binder<FlyingRocket>& b);
};

}  // namespace game
