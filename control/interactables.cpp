/*
 * Swaps the first-person soldier for a gun or car he can use. Both Interact methods first call
 * seatSoldier, which takes him out of the battle and switches off his object, then make the usable
 * copy at a given node, and last put the static one away. If no controller is found they stop
 * before changing anything. The label calls go to the shared overlay with a different index for
 * each kind.
 */
#include "control/interactables.hpp"

#include "control/fps_canvas_update_buttons.hpp"
#include "control/fps_car.hpp"
#include "control/fps_controller.hpp"
#include "core/game_controller.hpp"
#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/runtime/runtime.hpp"
#include "units/soldier_ww1.hpp"

namespace game {

namespace {

// The soldier leaves the battle while seated: his side neither counts nor targets him, and his body waits
// inactive for the way back. Returns the active first-person controller, or null when there is none.
FpsController* seatSoldier(bool remember) {
  FpsController* controller = eng::findObjectOfType<FpsController>();
  if (!controller) return nullptr;
  // Done while the controller is still active. Only the car asks for this; the gun passes false.
  if (remember)
    if (GameController* hub = GameController::_I.get()) hub->_ActualFpsInstance = controller;
  // A controller without a soldier component is only logged, and the seating goes on.
  if (SoldierWW1* soldier = controller->getComponent<SoldierWW1>())
    soldier->UnregisterSoldier();
  else
    eng::log::info("VELKY SPATNY : Soldier se nenasel,neni koho odregistrovat");
  // The object is switched off, not destroyed, so the returned pointer stays usable: the car reads
  // its driver template from it afterwards.
  controller->object().setActive(false);
  return controller;
}

void stopBody(const eng::Ref<eng::RigidBody>& rb) {
  if (eng::RigidBody* body = rb.get()) body->setVelocity({0, 0, 0});
}

// The index picks the overlay's entry: 0 for the gun, 1 for the car. Without an overlay nothing
// happens.
void labelButton(int index) {
  if (FpsCanvasUpdateButtons* overlay = FpsCanvasUpdateButtons::_I.get())
    overlay->SetInteractButtonTextAndSprite(index);
}

}  // namespace

// --- Machine gun --------------------------------------------------------------------------------------

void Mg42interactable::onEnable() {
  eng::Object* upper = _Mg42UpperTransform.get();
  // Each enable puts the swivelling part back in its rest pose, so it does not keep the direction
  // it was left in. Both nodes must be set.
  if (const eng::Object* rest = _Mg42ResetTransform.get(); upper && rest)
    upper->transform().setPose(rest->transform().position(), rest->transform().rotation());
  stopBody(_Rb);
}

void Mg42interactable::Interact() {
  // Without a soldier to seat, the static gun stays in place and no first-person gun is made.
  if (!seatSoldier(false)) return;
  if (const eng::Object* gun = _MgFpsToInstantiateTemplate.get()) {
    // Falls back to this object's own pose when no node is set.
    const eng::Object* at = _TransformToInstantiate.get();
    const eng::Transform& pose = at ? at->transform() : transform();
    eng::instantiate(*gun, pose.position(), pose.rotation());
  }
  eng::Object* emplacement = _ObjectToDeactivate.get();
  if (emplacement) emplacement->setActive(false);
  // Stored even when the reference is empty, so the hub does not keep an emplacement from an
  // earlier use.
  if (GameController* hub = GameController::_I.get()) hub->_InteractingMg42 = emplacement;
}

void Mg42interactable::SetInteractImageAndText() { labelButton(0); }

void Mg42interactable::describe(eng::Binder<Mg42interactable>& b) {
  using M = Mg42interactable;
  b.base<eng::Component>()
      .field("_MgFpsToInstantiateTemplate", &M::_MgFpsToInstantiateTemplate)
      .field("_TransformToInstantiate", &M::_TransformToInstantiate)
      .field("_ObjectToDeactivate", &M::_ObjectToDeactivate)
      .field("_Mg42UpperTransform", &M::_Mg42UpperTransform)
      .field("_Mg42ResetTransform", &M::_Mg42ResetTransform)
      .field("_Rb", &M::_Rb)
      .method("Interact", &M::Interact)
      .method("SetInteractImageAndText", &M::SetInteractImageAndText);
}

// --- Car ----------------------------------------------------------------------------------------------

void DrivableCarInteractable::onEnable() { stopBody(_Rb); }

void DrivableCarInteractable::Interact() {
  // True makes the hub remember the controller in _ActualFpsInstance.
  FpsController* controller = seatSoldier(true);
  if (!controller) return;
  if (const FpsCar* carTemplate = _DrivableCarInstantiateTemplate.get()) {
    const eng::Object* at = _TransformToInstantiate.get();
    const eng::Transform& pose = at ? at->transform() : transform();
    FpsCar* car = eng::instantiate(*carTemplate, pose.position(), pose.rotation());
    // If the car could not be made or has no seat node, seat is null and the driver figure is
    // skipped; the soldier is already seated by then.
    eng::Object* seat = car ? car->_DriverSeatTransform.get() : nullptr;
    if (const eng::Object* driver = controller->_CarDriverTemplate.get(); driver && seat) {
      eng::Object* figure =
          eng::instantiate(*driver, seat->transform().position(), seat->transform().rotation(), seat);
      // The figure is a child of the seat, so its local scale is set back to the template's own
      // once it is parented.
      if (figure) figure->transform().setLocalScale(driver->transform().localScale());
    }
  }
  // Removed last, once the new car and driver have been placed. Unlike the gun's emplacement,
  // which is only hidden, it cannot be switched on again.
  if (eng::Object* parked = _ObjectToDeactivate.get()) eng::destroy(parked);
}

void DrivableCarInteractable::SetInteractImageAndText() { labelButton(1); }

void DrivableCarInteractable::describe(eng::Binder<DrivableCarInteractable>& b) {
  using D = DrivableCarInteractable;
  b.base<eng::Component>()
      .field("_DrivableCarInstantiateTemplate", &D::_DrivableCarInstantiateTemplate)
      .field("_TransformToInstantiate", &D::_TransformToInstantiate)
      .field("_ObjectToDeactivate", &D::_ObjectToDeactivate)
      .field("_Rb", &D::_Rb)
      .method("Interact", &D::Interact)
      .method("SetInteractImageAndText", &D::SetInteractImageAndText);
}

}  // namespace game
