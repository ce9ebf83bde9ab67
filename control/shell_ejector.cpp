/*
 * Both public calls go through eject, which makes the object, aims the working node and then
 * pushes the new body along that node's forward. The template and the spawn node are required; the
 * other references are optional and only reduce what happens. Random draws come from the shared
 * generator.
 */
#include "control/shell_ejector.hpp"

#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/physics/rigid_body.hpp"

namespace game {

void ShellEjector::EjectShell() { eject(_ShellTemplate); }
void ShellEjector::EjectNoAmmoClip() { eject(_NoAmmoClip); }

void ShellEjector::eject(const eng::Ref<eng::Object>& what) {
  eng::Object* from = _EjectInstantiateTransform.get();
  if (!what || !from) return;
  eng::Object* made =
      eng::instantiate(*what, from->transform().position(), from->transform().rotation(), from);
  // An object without a rigid body clears the reference, so the push below cannot reach the
  // previously ejected one.
  _Rigidbody = made ? made->getComponent<eng::RigidBody>() : nullptr;

  eng::Object* aim = _ActualDiretionTransform.get();
  const eng::Object* direction = _EjectDirectionTransform.get();
  if (aim && direction) {
    // The node is reset to the plain direction first; otherwise the spread of each ejection would
    // add to the last.
    aim->transform().setForward(direction->transform().forward());
    eng::Random& random = eng::Random::shared();
    // Pitch and yaw are drawn separately: a spread of 5 gives each an angle from -5 to 5 degrees.
    const float a = random.rangeClosed(-_AngleSpread, _AngleSpread);
    const float b = random.rangeClosed(-_AngleSpread, _AngleSpread);
    aim->transform().rotate(eng::Vec3(a, b, 0), eng::Space::Self);
  }
  // Drawn before the body is checked, so a missing body does not change the number of shared
  // draws.
  _EjectStrength = eng::Random::shared().rangeClosed(_EjectStrengthMin, _EjectStrengthMax);
  if (eng::RigidBody* body = _Rigidbody.get(); body && aim)
    body->addForce(aim->transform().forward() * _EjectStrength, eng::ForceMode::Impulse);
}

void ShellEjector::describe(eng::Binder<ShellEjector>& b) {
  using S = ShellEjector;
  b.base<eng::Component>()
      .field("_ShellTemplate", &S::_ShellTemplate)
      .field("_Rigidbody", &S::_Rigidbody)
      .field("_EjectInstantiateTransform", &S::_EjectInstantiateTransform)
      .field("_EjectDirectionTransform", &S::_EjectDirectionTransform)
      .field("_ActualDiretionTransform", &S::_ActualDiretionTransform)
      .field("_NoAmmoClip", &S::_NoAmmoClip)
      .field("_AngleSpread", &S::_AngleSpread)
      .field("_EjectStrengthMin", &S::_EjectStrengthMin)
      .field("_EjectStrengthMax", &S::_EjectStrengthMax)
      .field("_EjectStrength", &S::_EjectStrength);
}

}  // namespace game
