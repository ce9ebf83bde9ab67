#pragma once
// ShellEjector: throws a case out of the weapon for each shot and an empty clip for each magazine change. The
// direction is the ejection node's forward with a random spread, the push a random strength. What a case or
// clip does afterwards (its lifetime) is its template's.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class RigidBody;
}  // namespace eng

namespace game {

class ShellEjector : public eng::Component {
 public:
  eng::Ref<eng::Object> _ShellTemplate;
  eng::Ref<eng::RigidBody> _Rigidbody;  // body of the last ejected object
  eng::Ref<eng::Object> _EjectInstantiateTransform;
  eng::Ref<eng::Object> _EjectDirectionTransform;
  eng::Ref<eng::Object> _ActualDiretionTransform;  // working node, re-aimed for each ejection
  eng::Ref<eng::Object> _NoAmmoClip;
  float _AngleSpread = 0;  // degrees
  float _EjectStrengthMin = 1;
  float _EjectStrengthMax = 5;
  float _EjectStrength = 1;  // the last drawn strength

  void EjectShell();
  void EjectNoAmmoClip();

  static void describe(eng::Binder<ShellEjector>& b);

 private:
  void eject(const eng::Ref<eng::Object>& what);
};

}  // namespace game
