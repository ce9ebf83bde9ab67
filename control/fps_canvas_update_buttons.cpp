/*
 * Switches parts of the first-person overlay on and off and turns held pedal buttons into steering
 * for a driven car. Enabling it puts back the default layout, clears the pedals and picks the
 * weapon and grenade images from SavedValues. The pedal handlers just set flags; onFrame combines
 * them and writes the axes to the car held in _RealisticCarController. FpsCar::onStart hands that
 * car over, and LeaveCar ends the drive by moving the soldier to an exit point, bringing back the
 * parked car and destroying the drivable one. References are tested before use, so a scene may
 * leave parts of the overlay unset.
 */
#include "control/fps_canvas_update_buttons.hpp"

#include "control/crosshair.hpp"
#include "control/fps_car.hpp"
#include "control/fps_controller.hpp"
#include "core/enums/global_enums.hpp"
#include "core/game_controller.hpp"
#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/render/render_assets.hpp"
#include "engine/render/sprite.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_group.hpp"
#include "frontend/audio_manager.hpp"
#include "frontend/localization_text.hpp"
#include "control/realistic_car_controller.hpp"
#include "units/soldier_ww1.hpp"

namespace game {

namespace {

// Works on the whole object, and an unset or destroyed reference is skipped.
void show(const eng::Ref<eng::Object>& object, bool shown) {
  if (eng::Object* o = object.get()) o->setActive(shown);
}

// Switches the image component and leaves its object active, unlike show, so the rest of a
// button's object is not touched.
void enableImage(const eng::Ref<eng::UiImage>& image, bool enabled) {
  if (eng::UiImage* i = image.get()) i->setEnabled(enabled);
}

// An unset object counts as not shown, so a scene without a car or machine gun layout reports
// false for it.
bool shown(const eng::Ref<eng::Object>& object) {
  const eng::Object* o = object.get();
  return o && o->activeSelf();
}

// Hiding and showing again restarts whatever runs when the marker is enabled (its fade).
void flash(const eng::Ref<eng::Object>& marker) {
  show(marker, false);
  show(marker, true);
}

}  // namespace

// Other classes reach the overlay through _I and skip their overlay work while it is still empty,
// so code that runs before this start must not count on it.
void FpsCanvasUpdateButtons::onStart() { _I = this; }

// Every enable starts from the same state, whatever the last view left behind, such as a machine
// gun layout, a lit marker or a held pedal.
void FpsCanvasUpdateButtons::onEnable() {
  show(_BombardingButton, true);
  show(_ArtilleryStateButton, true);
  ActivateUnderwaterScreenEffect(false);
  show(_DefaultLayout, true);
  show(_Mg42Layout, false);
  show(_CarDrivingLayout, false);
  show(_InteractButton, false);
  show(_TankReticle, false);
  // A release is ignored once the car is gone, so a pedal held at that moment would stay set
  // without this reset.
  ResetCarPresses();
  show(_CrossHairHitEffect, false);
  show(_HeadshotHitEffect, false);
  // FpsCar::onEnable fades the crosshair through this same alpha, so it is put back to 1 here. The
  // object itself is activated only outside first-person levels; in those its active state is left
  // alone.
  if (Crosshair* crosshair = _Crosshair.get()) {
    if (!_IsFpsLevel) crosshair->object().setActive(true);
    if (eng::UiGroup* group = crosshair->_CanvasGroup.get()) group->alpha = 1;
  }
  // Both calls read SavedValues afresh, so a weapon or side changed while the overlay was off
  // shows up now.
  UpdateButtons();
  UpdateGrenadeIcons();
}

// The crouch button is not among these images: it depends on the kind of unit, not on the weapon,
// and goes through ActivateCrouchButton.
void FpsCanvasUpdateButtons::ResetButtons() {
  enableImage(_AimingButton, false);
  enableImage(_FireButton, false);
  enableImage(_FireballIcon, false);
  enableImage(_AimingIcon, false);
}

void FpsCanvasUpdateButtons::UpdateButtons() {
  // Starting with the four images off means each case below names just what it needs, and nothing
  // remains from the previous weapon.
  ResetButtons();
  using W = GlobalEnums::Weapons;
  // The saved index is a plain number, so a value outside the enumeration can arrive here; it ends
  // in the default case with the images off.
  switch (static_cast<W>(SavedValues::_FpsWeaponIndex)) {
    // These three get both buttons with their icons, so the four images are on.
    case W::Rifle:
    case W::Pistol:
    case W::Cannon:
      enableImage(_FireButton, true);
      enableImage(_AimingButton, true);
      enableImage(_FireballIcon, true);
      enableImage(_AimingIcon, true);
      break;
    case W::Sword:
    case W::Spontoon: enableImage(_FireButton, true); break;
    // Both buttons work here, but the fireball and aiming icons stay off.
    case W::Monoculare:
    case W::Drum:
      enableImage(_AimingButton, true);
      enableImage(_FireButton, true);
      break;
    default: break;  // None, and anything outside the enumeration, has no buttons
  }
}

// At most one of the three icons is left on, since they are cleared first and one is chosen after.
void FpsCanvasUpdateButtons::UpdateGrenadeIcons() {
  enableImage(_GrenadeIconGB, false);
  enableImage(_GrenadeIconSOVIET, false);
  enableImage(_GrenadeIconGER, false);
  // Sandbox scenes keep their own side setting. A side other than 0 gives the German icon,
  // whatever _IsSovietAtTheMoment says; with side 0 that flag picks the Soviet or the British
  // icon, so it has to be set before this call, as FpsController::onCreate does.
  const int side = _IsSandbox ? SavedValues::_FactionSandbox : SavedValues::_Faction;
  if (side != 0)
    enableImage(_GrenadeIconGER, true);
  else
    enableImage(_IsSovietAtTheMoment ? _GrenadeIconSOVIET : _GrenadeIconGB, true);
}

void FpsCanvasUpdateButtons::ActivateUnderwaterScreenEffect(bool pActivate) { show(_UnderwaterScreenEffect, pActivate); }

void FpsCanvasUpdateButtons::ActivateCrouchButton(bool pActivate) {
  // The whole object goes, not just its image, so nothing of the button remains on screen.
  if (eng::UiImage* button = _CrouchButton.get()) button->object().setActive(pActivate);
}

void FpsCanvasUpdateButtons::ActivateInteractButton(bool pActivate) { show(_InteractButton, pActivate); }

void FpsCanvasUpdateButtons::ActivateDefaultLayout() {
  // The interact button is hidden here because it may still be up from the machine gun or car the
  // player has just left. The other two layout switches do not touch it.
  show(_InteractButton, false);
  show(_DefaultLayout, true);
  show(_CarDrivingLayout, false);
  show(_Mg42Layout, false);
}

void FpsCanvasUpdateButtons::ActivateMg42Layout() {
  show(_DefaultLayout, false);
  show(_CarDrivingLayout, false);
  show(_Mg42Layout, true);
}

void FpsCanvasUpdateButtons::ActivateCarDrivingLayout() {
  // Pedal flags from an earlier drive are cleared before the layout appears, so a new car starts
  // with both axes at 0.
  ResetCarPresses();
  show(_DefaultLayout, false);
  show(_Mg42Layout, false);
  show(_CarDrivingLayout, true);
}

bool FpsCanvasUpdateButtons::inCarLayout() const { return shown(_CarDrivingLayout); }
bool FpsCanvasUpdateButtons::inMg42Layout() const { return shown(_Mg42Layout); }

void FpsCanvasUpdateButtons::FpsEnemyHit() { flash(_CrossHairHitEffect); }
void FpsCanvasUpdateButtons::FpsHeadshotHit() { flash(_HeadshotHitEffect); }

void FpsCanvasUpdateButtons::SetInteractButtonTextAndSprite(int pIndex) {
  // Text and picture are looked up separately. With two words and one sprite, index 1 changes the
  // text and keeps the old picture; a negative index changes neither.
  if (pIndex < 0) return;
  const auto index = static_cast<size_t>(pIndex);
  if (index < _InteractLocalizedWords.size())
    if (const LocalizationText* word = _InteractLocalizedWords[index].get())
      if (eng::UiText* text = _InteractButtonText.get()) text->text = word->GetLocalizedWord();
  if (index < _InteractSprites.size())
    if (eng::UiImage* image = _InteractButtonImage.get()) image->sprite = _InteractSprites[index];
}

void FpsCanvasUpdateButtons::PressInteractButton() {
  // The press goes to the controller the hub names as current; FpsController::PressInteract then
  // decides whether the soldier is free to act.
  const GameController* hub = GameController::_I.get();
  if (FpsController* controller = hub ? hub->_ActualFpsInstance.get() : nullptr) controller->PressInteract();
}

// --- Pedals -------------------------------------------------------------------------------------------

void FpsCanvasUpdateButtons::CarControlPressLeft() {
  // A press counts only while a car is held, so touches made without one leave no flag behind for
  // the next drive.
  if (_RealisticCarController) _LeftPressed = true;
}
void FpsCanvasUpdateButtons::CarControlPressRight() {
  if (_RealisticCarController) _RightPressed = true;
}
void FpsCanvasUpdateButtons::CarControlPressUp() {
  if (_RealisticCarController) _UpPressed = true;
}
void FpsCanvasUpdateButtons::CarControlPressDown() {
  if (_RealisticCarController) _DownPressed = true;
}
void FpsCanvasUpdateButtons::CarControlReleaseLeft() {
  if (_RealisticCarController) _LeftPressed = false;
}
void FpsCanvasUpdateButtons::CarControlReleaseRight() {
  if (_RealisticCarController) _RightPressed = false;
}
void FpsCanvasUpdateButtons::CarControlReleaseUp() {
  if (_RealisticCarController) _UpPressed = false;
}
void FpsCanvasUpdateButtons::CarControlReleaseDown() {
  if (_RealisticCarController) _DownPressed = false;
}

// Needs no car, unlike the release handlers, so it also clears flags that were left set when a car
// vanished.
void FpsCanvasUpdateButtons::ResetCarPresses() {
  _LeftPressed = false;
  _RightPressed = false;
  _UpPressed = false;
  _DownPressed = false;
}

void FpsCanvasUpdateButtons::onFrame() {
  RealisticCarController* car = _RealisticCarController.get();
  if (!car) return;
  // Opposite pedals cancel: left and right together give 0, as does neither, while left alone
  // gives -1 and right alone 1.
  car->_HorAxis = _LeftPressed == _RightPressed ? 0.0f : (_LeftPressed ? -1.0f : 1.0f);
  // Same rule for the other axis: up alone gives 1, down alone -1, both or neither 0.
  car->_VertAxis = _UpPressed == _DownPressed ? 0.0f : (_UpPressed ? 1.0f : -1.0f);
}

// The exit is found before anything is changed, so a blocked car leaves the drive exactly as it
// was. The car is destroyed last because its sound, its exit point and its parked replacement are
// read from it first.
void FpsCanvasUpdateButtons::LeaveCar() {
  RealisticCarController* car = _RealisticCarController.get();
  if (!car) return;
  FpsCar* fpsCar = car->getComponent<FpsCar>();
  // A car without an FpsCar component has no exit points and is treated like a blocked one.
  eng::Object* exit = fpsCar ? fpsCar->TryGetExitPoint() : nullptr;
  if (!exit) return;

  GameController* hub = GameController::_I.get();
  FpsController* body = hub ? hub->_ActualFpsInstance.get() : nullptr;
  if (body) {
    eng::CharacterController* collider = body->controller.get();
    // The character controller is off while the pose is written and comes back on at the final
    // place, so the jump to the exit is not made with it active.
    if (collider) collider->setEnabled(false);
    eng::Transform& at = body->transform();
    at.setPosition(exit->transform().position());
    at.setRotation(exit->transform().rotation());
    // Only the heading of the exit point is kept. A car on a slope may give an exit tilted by 10
    // degrees and facing 90; the soldier ends at (0, 90, 0) and stands upright.
    at.setEulerAngles(eng::Vec3(0, at.eulerAngles().y, 0));
    if (collider) collider->setEnabled(true);
    // Activated after the placement, so whatever runs on enabling sees the new position.
    // FpsController::onEnable also sets the crosshair alpha again, which the car had put to 0.
    body->object().setActive(true);
    if (SoldierWW1* soldier = body->_Soldier.get()) soldier->RegisterSoldier();
  }
  // From here on the steps run even without a body, so the car is still exchanged and the layout
  // restored.
  ActivateDefaultLayout();
  if (fpsCar) fpsCar->InstantiateNonRidableCar();
  // Without a body the sound is made at the exit point instead.
  AudioManager::CreateSoundAt(car->_LeaveCarSound, body ? body->transform() : exit->transform());
  eng::destroy(&car->object());
  // Cleared at once, so onFrame and the pedal handlers stop using this car without depending on
  // when the destruction takes effect.
  _RealisticCarController = nullptr;
}

void FpsCanvasUpdateButtons::describe(eng::Binder<FpsCanvasUpdateButtons>& b) {
  using F = FpsCanvasUpdateButtons;
  // The strings are the names the binder gets, and they do not follow the members: renaming a
  // member leaves its bound name as it was, and a new member has to be added here to be bound.
  b.base<eng::Component>()
      .field("_AimingButton", &F::_AimingButton)
      .field("_CrouchButton", &F::_CrouchButton)
      .field("_FireButton", &F::_FireButton)
      .field("_FireballIcon", &F::_FireballIcon)
      .field("_AimingIcon", &F::_AimingIcon)
      .field("_GrenadeIconGB", &F::_GrenadeIconGB)
      .field("_GrenadeIconSOVIET", &F::_GrenadeIconSOVIET)
      .field("_GrenadeIconGER", &F::_GrenadeIconGER)
      .field("_CrossHairHitEffect", &F::_CrossHairHitEffect)
      .field("_HeadshotHitEffect", &F::_HeadshotHitEffect)
      .field("_Crosshair", &F::_Crosshair)
      .field("_IsSandbox", &F::_IsSandbox)
      .field("_IsFpsLevel", &F::_IsFpsLevel)
      .field("_DefaultLayout", &F::_DefaultLayout)
      .field("_Mg42Layout", &F::_Mg42Layout)
      .field("_CarDrivingLayout", &F::_CarDrivingLayout)
      .field("_InteractButton", &F::_InteractButton)
      .field("_BombardingButton", &F::_BombardingButton)
      .field("_ArtilleryStateButton", &F::_ArtilleryStateButton)
      .field("_RealisticCarController", &F::_RealisticCarController)
      .field("_LeftPressed", &F::_LeftPressed)
      .field("_RightPressed", &F::_RightPressed)
      .field("_UpPressed", &F::_UpPressed)
      .field("_DownPressed", &F::_DownPressed)
      .field("_InteractButtonText", &F::_InteractButtonText)
      .field("_InteractButtonImage", &F::_InteractButtonImage)
      .field("_InteractLocalizedWords", &F::_InteractLocalizedWords)
      .field("_InteractSprites", &F::_InteractSprites)
      .field("_IsSovietAtTheMoment", &F::_IsSovietAtTheMoment)
      .field("_UnderwaterScreenEffect", &F::_UnderwaterScreenEffect)
      .field("_TankReticle", &F::_TankReticle)
      .method("UpdateButtons", &F::UpdateButtons)
      .method("UpdateGrenadeIcons", &F::UpdateGrenadeIcons)
      .method("SetIsSovietAtTheMoment", &F::SetIsSovietAtTheMoment)
      .method("ActivateUnderwaterScreenEffect", &F::ActivateUnderwaterScreenEffect)
      .method("ActivateCrouchButton", &F::ActivateCrouchButton)
      .method("ActivateInteractButton", &F::ActivateInteractButton)
      .method("ActivateDefaultLayout", &F::ActivateDefaultLayout)
      .method("ActivateMg42Layout", &F::ActivateMg42Layout)
      .method("ActivateCarDrivingLayout", &F::ActivateCarDrivingLayout)
      .method("FpsEnemyHit", &F::FpsEnemyHit)
      .method("FpsHeadshotHit", &F::FpsHeadshotHit)
      .method("SetInteractButtonTextAndSprite", &F::SetInteractButtonTextAndSprite)
      .method("PressInteractButton", &F::PressInteractButton)
      .method("CarControlPressLeft", &F::CarControlPressLeft)
      .method("CarControlPressRight", &F::CarControlPressRight)
      .method("CarControlPressUp", &F::CarControlPressUp)
      .method("CarControlPressDown", &F::CarControlPressDown)
      .method("CarControlReleaseLeft", &F::CarControlReleaseLeft)
      .method("CarControlReleaseRight", &F::CarControlReleaseRight)
      .method("CarControlReleaseUp", &F::CarControlReleaseUp)
      .method("CarControlReleaseDown", &F::CarControlReleaseDown)
      .method("ResetCarPresses", &F::ResetCarPresses)
      .method("LeaveCar", &F::LeaveCar);
}

}  // namespace game
