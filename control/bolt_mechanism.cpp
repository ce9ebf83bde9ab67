/*
 * Two calls share one transform: TriggerSpring jumps it to the pressed pose, and onFrame then
 * closes a fraction of the remaining gap each time, with no timer or flag between them.
 */
#include "control/bolt_mechanism.hpp"

#include "engine/content/binder.hpp"
#include "engine/math/math.hpp"
#include "engine/runtime/time.hpp"

namespace game {

void BoltMechanism::TriggerSpring() {
  const eng::Object* pressed = _BoltPressedTransform.get();
  if (!pressed) return;
  transform().setPosition(pressed->transform().position());
  if (_AffectRotation) transform().setRotation(pressed->transform().rotation());
}

void BoltMechanism::onFrame() {
  const eng::Object* released = _ReleasedTransform.get();
  if (!released) return;
  // At strength 15 a frame of 1/60 s gives 0.25, a quarter of the gap; a frame of 0.1 s would give
  // 1.5, and the clamp makes that 1 so the part lands on the rest pose instead of passing it.
  const float t = eng::math::clamp01(_SpringStrength * eng::Time::deltaTime());
  eng::Transform& node = transform();
  node.setPosition(eng::math::lerp(node.position(), released->transform().position(), t));
  if (_AffectRotation) node.setRotation(eng::math::slerp(node.rotation(), released->transform().rotation(), t));
}

void BoltMechanism::describe(eng::Binder<BoltMechanism>& b) {
  using B = BoltMechanism;
  b.base<eng::Component>()
      .field("_BoltPressedTransform", &B::_BoltPressedTransform)
      .field("_ReleasedTransform", &B::_ReleasedTransform)
      .field("_SpringStrength", &B::_SpringStrength)
      .field("_AffectRotation", &B::_AffectRotation);
}

}  // namespace game
