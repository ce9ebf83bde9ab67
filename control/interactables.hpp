#pragma once
// The seats the first-person soldier takes with the interact button.
//
// Mg42interactable: an emplaced machine gun. Interacting puts the soldier's body aside (unregistered from
// his side and inactive, kept for the way back), makes the first-person gun at the gun's node and hides the
// static gun, which the hub remembers in _InteractingMg42 until the player gets up.
//
// DrivableCarInteractable: a parked car. Interacting puts the body aside the same way, makes the drivable
// car in its place with the driver figure in its seat, and removes the parked car; the controls overlay's
// leave button gets him out again.
#include "control/i_interactable.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class RigidBody;
}  // namespace eng

namespace game {

class FpsCar;
class FpsController;

class Mg42interactable : public eng::Component, public IInteractable {
 public:
  eng::Ref<eng::Object> _MgFpsToInstantiateTemplate;  // the first-person gun
  eng::Ref<eng::Object> _TransformToInstantiate;      // where it is made
  eng::Ref<eng::Object> _ObjectToDeactivate;          // the static gun
  eng::Ref<eng::Object> _Mg42UpperTransform;          // the swivelling part and its rest pose
  eng::Ref<eng::Object> _Mg42ResetTransform;
  eng::Ref<eng::RigidBody> _Rb;

  void Interact() override;
  void SetInteractImageAndText() override;

  void onEnable() override;

  static void describe(eng::Binder<Mg42interactable>& b);
};

class DrivableCarInteractable : public eng::Component, public IInteractable {
 public:
  eng::Ref<FpsCar> _DrivableCarInstantiateTemplate;  // the drivable car
  eng::Ref<eng::Object> _TransformToInstantiate;
  eng::Ref<eng::Object> _ObjectToDeactivate;  // the parked car
  eng::Ref<eng::RigidBody> _Rb;

  void Interact() override;
  void SetInteractImageAndText() override;

  void onEnable() override;

  static void describe(eng::Binder<DrivableCarInteractable>& b);
};

}  // namespace game
