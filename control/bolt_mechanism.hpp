#pragma once
// BoltMechanism: a part of a weapon that is knocked back by each shot and springs back to rest, a rifle's
// bolt or a field gun's recoiling barrel. A shot snaps it to the pressed pose; every frame it eases back
// toward the released pose, by a fraction that grows with _SpringStrength and the frame time.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class BoltMechanism : public eng::Component {
 public:
  eng::Ref<eng::Object> _BoltPressedTransform;
  eng::Ref<eng::Object> _ReleasedTransform;
  float _SpringStrength = 15;
  bool _AffectRotation = true;

  void TriggerSpring();

  void onFrame() override;

  static void describe(eng::Binder<BoltMechanism>& b);
};

}  // namespace game
