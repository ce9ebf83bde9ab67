/*
 * Controls a soldier who carries several items and holds one at a time. _ActualWeaponIndex picks
 * the item in _Weapons, and changing it also brings the animator, firing range, shot effects and
 * saved weapon index into line with the new item. The aim button is a toggle whose meaning depends
 * on the item: a monocular is raised, while an animator with a "druming" parameter starts a drum
 * beat. The beat lives in its own object, held through _DrumAudioSource, and is destroyed on the
 * second press or on a change of item.
 */
#include "control/fps_controller_soldier_brin2.hpp"

#include "control/fps_canvas_update_buttons.hpp"
#include "core/game_controller.hpp"
#include "core/saved_values.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/content/binder.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/runtime.hpp"
#include "frontend/audio_manager.hpp"
#include "units/soldier_ww1.hpp"
#include "units/weapons.hpp"

namespace game {

namespace {

bool gameEnded() {
  const GameController* h = GameController::_I.get();
  return h && h->_GameEnded;
}

}  // namespace

// Gives null for an index outside the list as well as for an empty slot, so callers need a single
// check.
Weapons* FpsController_Soldier_Brin2::inHand() const {
  if (_ActualWeaponIndex < 0 || _ActualWeaponIndex >= static_cast<int>(_Weapons.size())) return nullptr;
  return _Weapons[static_cast<size_t>(_ActualWeaponIndex)].get();
}

// This body sets up only its nodes and its first item: no weather, crouch or overlay steps.
void FpsController_Soldier_Brin2::onCreate() {
  myTransform = &object();
  eng::Camera* camera = eng::Camera::mainIn(object());
  // A main camera found through this object comes first; the primary one is the fallback, and both
  // may be missing.
  if (!camera) camera = eng::Camera::primary();
  mainCamera_ = camera;
  cameraTransform = camera ? &camera->object() : nullptr;
  controller = getComponent<eng::CharacterController>();
  // A plane gets its nodes and camera but takes nothing from the item list.
  if (_IsPlane) return;
  if (const Weapons* first = _Weapons.empty() ? nullptr : _Weapons.front().get()) {
    // The first item supplies the saved index and the range, but is not switched on here.
    SavedValues::_FpsWeaponIndex = static_cast<int>(first->_Weapon);
    _FpsRange = first->_FpsRange;
  }
  if (const eng::Animator* animator = _Animator.get()) _HasShootAnimation = animator->hasParameter("shoot");
}

void FpsController_Soldier_Brin2::onFrame() {
  const eng::Input& in = eng::Input::get();
  // With a single item the key does nothing, since the change would only come back to it.
  if (in.keyDown(eng::Key::L) && _Weapons.size() > 1) ChangeWeapon();
  if (in.keyDown(eng::Key::G)) PressThrowGrenade();
  if (gameEnded()) return;
  if (in.virtualButton("fireBtn") || in.keyDown(eng::Key::Space)) PlayerFiring();
  const eng::Camera* camera = MainCamera();
  const float zoom = camera ? camera->fieldOfView / kFieldOfView : 1.0f;
  const eng::Vec2 look = in.virtualAxis("Touchpad") * (SavedValues::_LookSensitivity * zoom);
  PlayerRotation(look.x, look.y);
}

void FpsController_Soldier_Brin2::ResetAllWeapons() {
  for (const eng::Ref<Weapons>& item : _Weapons)
    if (Weapons* w = item.get()) w->object().setActive(false);
}

void FpsController_Soldier_Brin2::ChangeWeapon() {
  // Changing is refused while reloading, so a switch cannot cut the wait short.
  if (!_IsLoaded || _Weapons.empty()) return;
  // The beat belongs to the item being put away and would otherwise play on under the next one.
  if (eng::AudioSource* drum = _DrumAudioSource.get()) eng::destroy(&drum->object());
  _DrumAudioSource = nullptr;
  ResetAllWeapons();
  // Wraps round at the end: with three items, index 2 is followed by 0.
  _ActualWeaponIndex = (_ActualWeaponIndex + 1) % static_cast<int>(_Weapons.size());
  Weapons* item = inHand();
  if (!item) return;
  item->object().setActive(true);
  SavedValues::_FpsWeaponIndex = static_cast<int>(item->_Weapon);
  if (FpsCanvasUpdateButtons* overlay = FpsCanvasUpdateButtons::_I.get()) overlay->UpdateButtons();
  // Lowering the aim here makes the next press of the aim button start aiming with the new item
  // rather than end it.
  _IsAiming = false;
  eng::Animator* animator = _Animator.get();
  if (animator) animator->setController(item->_WeaponAnimator.get());
  _FpsRange = item->_FpsRange;
  if (SoldierWW1* record = _Soldier.get()) {
    // Shots take their flash and sound from the soldier's record, so it is pointed at the new
    // item's.
    record->_ShotParticle = item->_ShotParticle;
    record->_ShotSoundAudioSource1 = item->_GunshootAudio;
  }
  // Asked after the new controller is set, because the parameter has to exist in that one and not
  // in the old.
  if (animator && animator->hasParameter("startUp")) animator->setBool("startUp", true);
}

void FpsController_Soldier_Brin2::AimingButtonPressed() {
  const Weapons* item = inHand();
  if (!item) return;
  const bool monocular = item->_Weapon == GlobalEnums::Weapons::Monoculare;
  eng::Animator* animator = _Animator.get();
  // Worked out afresh at each press, since the controller changes with the item. Without an
  // animator or controller the earlier answer stands.
  if (animator && animator->controller()) _Druming = animator->hasParameter("druming");

  if (_IsAiming) {
    _IsAiming = false;
    if (monocular) {
      if (!_IsPlane) setAnimatorBool("aiming", false);
    } else if (_Druming) {
      if (!_IsPlane) setAnimatorBool("druming", false);
      // Destroying the object rather than the source alone also removes the node parented to the
      // body below.
      if (eng::AudioSource* drum = _DrumAudioSource.get()) eng::destroy(&drum->object());
      _DrumAudioSource = nullptr;
    }
    return;
  }
  _IsAiming = true;
  if (monocular) {
    if (!_IsPlane) setAnimatorBool("aiming", true);
  } else if (_Druming) {
    if (!_IsPlane) setAnimatorBool("druming", true);
    const GameController* h = GameController::_I.get();
    const AudioManager* audio = h ? h->_AudioManager.get() : nullptr;
    // A beat that already exists is kept, so two never overlap.
    if (audio && !_DrumAudioSource)
      if (eng::Object* beat = AudioManager::CreateSoundAt(audio->_Drum, transform())) {
        beat->transform().setParent(&transform());
        _DrumAudioSource = beat->getComponent<eng::AudioSource>();
        // A template without a source is removed at once, as no reference would be left to destroy
        // it by later.
        if (!_DrumAudioSource) eng::destroy(beat);
      }
  }
}

void FpsController_Soldier_Brin2::describe(eng::Binder<FpsController_Soldier_Brin2>& b) {
  using B = FpsController_Soldier_Brin2;
  // The strings registered here stay as they are when a C++ member is renamed.
  b.base<FpsController>()
      .field("_Druming", &B::_Druming)
      .field("_Weapons", &B::_Weapons)
      .field("_ActualWeaponIndex", &B::_ActualWeaponIndex)
      .method("ChangeWeapon", &B::ChangeWeapon)
      .method("ResetAllWeapons", &B::ResetAllWeapons);
}

}  // namespace game
