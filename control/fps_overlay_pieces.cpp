/*
 * Joins small first-person overlay pieces to the controller, the overlay and the physics triggers.
 * Button presses go through FpsAimingButton::controller(), which finds the controller and keeps
 * it; the button's icons and alpha are then read again from game state, not stored in the button.
 * The wound effect jumps to full on a hit and fades by itself frame by frame. The remaining pieces
 * act on start, on a collider entering or leaving, or on a pointer event, and do not depend on one
 * another.
 */
#include "control/fps_overlay_pieces.hpp"

#include <algorithm>

#include "control/fps_canvas_update_buttons.hpp"
#include "control/fps_controller.hpp"
#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "engine/physics/collider.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/ui_group.hpp"

namespace game {

// --- FpsAimingButton ----------------------------------------------------------------------------------

FpsController* FpsAimingButton::controller() {
  // Searches while the reference is empty and keeps what it finds. If there is no controller yet,
  // the result is null and the next call searches again, so callers must accept null.
  if (!_FpsController) _FpsController = eng::findObjectOfType<FpsController>();
  return _FpsController.get();
}

// Reads _FpsController directly and does not search, so controller() has to run first. A count of
// 0 or less gives alpha 0, a count of 1 or more gives 1; without a controller the alpha stays as
// it was.
void FpsAimingButton::updateGrenadeAlpha() {
  const FpsController* c = _FpsController.get();
  if (!_IsGrenadeButton || !c) return;
  if (eng::UiGroup* group = getComponent<eng::UiGroup>()) group->alpha = c->_GrenadeCount <= 0 ? 0.0f : 1.0f;
}

void FpsAimingButton::onEnable() {
  // Called for its side effect: it fills _FpsController, which updateGrenadeAlpha reads next. In
  // the other order, a button whose reference was still empty would skip its first alpha update.
  controller();
  updateGrenadeAlpha();
  if (_IsCrouchButton) UpdateCrouchStatus();
}

// The stance comes from the saved flag, not from the controller, so the icons can be set even when
// no controller exists.
void FpsAimingButton::UpdateCrouchStatus() {
  const bool crouching = SavedValues::_IsFpsCrouching;
  if (eng::Object* standing = _Icon1.get()) standing->setActive(!crouching);
  if (eng::Object* crouched = _Icon2.get()) crouched->setActive(crouching);
}

void FpsAimingButton::PressAimingButton() {
  if (FpsController* c = controller()) c->AimingButtonPressed();
}

void FpsAimingButton::PressCrouchButton() {
  FpsController* c = controller();
  if (!c) return;
  c->PressCrouch();
  // Refreshed after the press, so a stance change made by it shows at once.
  UpdateCrouchStatus();
}

void FpsAimingButton::PressThrowGrenadeButton() {
  FpsController* c = controller();
  if (!c) return;
  c->PressThrowGrenade();
  // Comes after the throw, so if that takes the last grenade the button fades out without waiting
  // for the next enable.
  updateGrenadeAlpha();
}

void FpsAimingButton::PressChangeWeaponButton() { controller(); }

void FpsAimingButton::describe(eng::Binder<FpsAimingButton>& b) {
  using F = FpsAimingButton;
  b.base<eng::Component>()
      .field("_FpsController", &F::_FpsController)
      .field("_IsGrenadeButton", &F::_IsGrenadeButton)
      .field("_IsCrouchButton", &F::_IsCrouchButton)
      .field("_Icon1", &F::_Icon1)
      .field("_Icon2", &F::_Icon2)
      .method("UpdateCrouchStatus", &F::UpdateCrouchStatus)
      .method("PressAimingButton", &F::PressAimingButton)
      .method("PressCrouchButton", &F::PressCrouchButton)
      .method("PressThrowGrenadeButton", &F::PressThrowGrenadeButton)
      .method("PressChangeWeaponButton", &F::PressChangeWeaponButton);
}

// --- FpsCanvasScopeController -------------------------------------------------------------------------

void FpsCanvasScopeController::onStart() {
  // A wound object replaces whatever group content had set, even with null if it carries none.
  // Without a wound object the content's group stays.
  if (const eng::Object* wound = _WoundEffect.get()) _CanvasGroup = wound->getComponent<eng::UiGroup>();
}

void FpsCanvasScopeController::ShowHitVisual() {
  // Sets full alpha instead of adding to it, so a hit during a fade starts the fade again from the
  // top.
  if (eng::UiGroup* group = _CanvasGroup.get()) group->alpha = 1;
}

void FpsCanvasScopeController::onFrame() {
  eng::UiGroup* group = _CanvasGroup.get();
  if (!group || group->alpha <= 0) return;
  // The step scales with frame time, so the fade lasts equally long at different frame rates. The
  // clamp keeps a long frame from going negative: alpha 0.01 less a step of 0.02 gives 0, and
  // later frames then return early until the next hit.
  group->alpha = std::max(0.0f, group->alpha - kFadePerSecond * eng::Time::deltaTime());
}

void FpsCanvasScopeController::describe(eng::Binder<FpsCanvasScopeController>& b) {
  b.base<eng::Component>()
      .field("_WoundEffect", &FpsCanvasScopeController::_WoundEffect)
      .field("_CanvasGroup", &FpsCanvasScopeController::_CanvasGroup)
      .method("ShowHitVisual", &FpsCanvasScopeController::ShowHitVisual);
}

// --- Triggers -----------------------------------------------------------------------------------------

namespace {
bool onWaterLayer(const eng::Collider& other) {
  const int water = eng::Layers::layer("Water");
  // A negative index is taken as no such layer, and then no collider counts as water.
  return water >= 0 && other.object().layer() == water;
}
}  // namespace

void CamWaterActivator::onTriggerEnter(eng::Collider& other) {
  FpsCanvasUpdateButtons* overlay = FpsCanvasUpdateButtons::_I.get();
  if (overlay && onWaterLayer(other)) overlay->ActivateUnderwaterScreenEffect(true);
}

void CamWaterActivator::onTriggerExit(eng::Collider& other) {
  FpsCanvasUpdateButtons* overlay = FpsCanvasUpdateButtons::_I.get();
  if (overlay && onWaterLayer(other)) overlay->ActivateUnderwaterScreenEffect(false);
}

void CamWaterActivator::describe(eng::Binder<CamWaterActivator>& b) { b.base<eng::Component>(); }

void LadderTrigger::onStart() {
  const int ignore = eng::Layers::layer("Ignore Raycast");
  // Replaces the layer set in content; if the layer is not defined, the content's choice stays.
  if (ignore >= 0) object().setLayer(ignore);
}

void LadderTrigger::describe(eng::Binder<LadderTrigger>& b) { b.base<eng::Component>(); }

void FpsLevelSetter::onStart() {
  // Works on the overlay referenced by this component, not on the shared
  // FpsCanvasUpdateButtons::_I, so the field must be filled for the flag to be set.
  if (FpsCanvasUpdateButtons* overlay = _FpsCanvasUpdateButtons.get()) overlay->_IsFpsLevel = true;
}

void FpsLevelSetter::describe(eng::Binder<FpsLevelSetter>& b) {
  b.base<eng::Component>().field("_FpsCanvasUpdateButtons", &FpsLevelSetter::_FpsCanvasUpdateButtons);
}

void FpsCanvasUpdateUi::describe(eng::Binder<FpsCanvasUpdateUi>& b) { b.base<eng::Component>(); }

// --- FpsHoldButton ------------------------------------------------------------------------------------

void FpsHoldButton::onPointerDown(const eng::PointerEvent&) { onPress.invoke(); }
// Down and up are passed on once each, with no repeat while held, so a listener that acts
// continuously must keep its own state between onPress and onRelease.
void FpsHoldButton::onPointerUp(const eng::PointerEvent&) { onRelease.invoke(); }

void FpsHoldButton::describe(eng::Binder<FpsHoldButton>& b) {
  b.base<eng::Component>().field("onPress", &FpsHoldButton::onPress).field("onRelease", &FpsHoldButton::onRelease);
}

}  // namespace game
