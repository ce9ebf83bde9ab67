/*
 * Carries out what weapon clips ask for at set moments: clearing animator flags, throwing the
 * grenade, playing a reload sound, telling the controller that an action has ended, and showing or
 * hiding weapon parts. Both components expose their methods by name in describe. Neither tracks
 * the progress of an action: a call works from the references set on the component, so the order
 * of steps lies with the clips.
 */
#include "control/fps_gun_animations.hpp"

#include "battlefield/throwed_grenade.hpp"
#include "control/fps_controller.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"

namespace game {

namespace {

// An animator without the named parameter is left untouched, so the same event can serve arms that
// lack that state.
void clearIfPresent(eng::Animator* animator, const char* name) {
  if (animator && animator->hasParameter(name)) animator->setBool(name, false);
}

// An unset reference is skipped, so a weapon without the part can share the same clip events.
void show(const eng::Ref<eng::Object>& thing, bool on) {
  if (eng::Object* o = thing.get()) o->setActive(on);
}

}  // namespace

void FpsGunAnimations::StopHitAnimation() {
  if (eng::Animator* animator = _Animator.get()) animator->setBool("hit", false);
}

void FpsGunAnimations::StopStartUpAnimation() { clearIfPresent(_Animator.get(), "startUp"); }

void FpsGunAnimations::StopThrowingGrenade() { clearIfPresent(_Animator.get(), "grenade"); }

void FpsGunAnimations::ThrowGrenadeFps() {
  const eng::Object* from = _GrenadeThrowTransform.get();
  // Both the template and the throw point are needed, the second because it gives the new grenade
  // its position and rotation.
  if (!GrenadeTemplate || !from) return;
  eng::Object* grenade =
      eng::instantiate(*GrenadeTemplate, from->transform().position(), from->transform().rotation());
  if (!grenade) return;
  if (ThrowedGrenade* thrown = grenade->getComponent<ThrowedGrenade>())
    thrown->ThrowFPSgrenade(_GrenadeDirectionTransform.get());
  // Parented last, after the throw has been started from the spawn pose. A grenade without a
  // ThrowedGrenade component is parented too.
  if (eng::Object* parent = _GrenadeParentObject.get()) grenade->transform().setParent(&parent->transform());
}

// The index is tested as a signed int before the cast to size_t, which would turn -1 into a huge
// value. With three sounds, 0 to 2 play, while 3 and -1 do nothing.
void FpsGunAnimations::PlayReloadSound(int pSoundIndex) {
  if (pSoundIndex < 0 || pSoundIndex >= static_cast<int>(_ReloadingSounds.size()) || !_ReloadingSoundTemplate)
    return;
  eng::Object* sound =
      eng::instantiate(*_ReloadingSoundTemplate, transform().position(), transform().rotation());
  eng::AudioSource* source = sound ? sound->getComponent<eng::AudioSource>() : nullptr;
  if (!source) return;
  // The clip goes on the new copy's own source, so the template is unchanged and a second reload
  // sound does not replace the first. It must be set before play.
  source->clip = _ReloadingSounds[static_cast<size_t>(pSoundIndex)];
  source->play();
}

void FpsGunAnimations::describe(eng::Binder<FpsGunAnimations>& b) {
  using G = FpsGunAnimations;
  b.base<eng::Component>()
      .field("_Animator", &G::_Animator)
      .field("GrenadeTemplate", &G::GrenadeTemplate)
      .field("_GrenadeThrowTransform", &G::_GrenadeThrowTransform)
      .field("_GrenadeDirectionTransform", &G::_GrenadeDirectionTransform)
      .field("_ReloadingSounds", &G::_ReloadingSounds)
      .field("_ReloadingSoundTemplate", &G::_ReloadingSoundTemplate)
      .field("_GrenadeParentObject", &G::_GrenadeParentObject)
      .method("StopHitAnimation", &G::StopHitAnimation)
      .method("StopStartUpAnimation", &G::StopStartUpAnimation)
      .method("StopThrowingGrenade", &G::StopThrowingGrenade)
      .method("ThrowGrenadeFps", &G::ThrowGrenadeFps)
      .method("PlayReloadSound", &G::PlayReloadSound);
}

// The three relays look up the controller at each call, so an event that arrives with none set is
// dropped.
void FpsReloadingEnd::EndReloading() {
  if (FpsController* c = _FpsController.get()) c->EndReloading();
}
void FpsReloadingEnd::EndChangeMagazine() {
  if (FpsController* c = _FpsController.get()) c->EndChangeMagazine();
}
void FpsReloadingEnd::EndShoot() {
  if (FpsController* c = _FpsController.get()) c->EndShoot();
}
// The bullet stack and the magazine are switched separately: showing one does not hide the other,
// so a clip that swaps them needs two events.
void FpsReloadingEnd::ActiveBulletsStack() { show(_BulletsStack, true); }
void FpsReloadingEnd::DeactiveBulletsStack() { show(_BulletsStack, false); }
void FpsReloadingEnd::ActiveMagazine() { show(_Magazine, true); }
void FpsReloadingEnd::DeactiveMagazine() { show(_Magazine, false); }
void FpsReloadingEnd::ActivateEditableObject(int pIndex) { showEditable(pIndex, true); }
void FpsReloadingEnd::DeactivateEditableObject(int pIndex) { showEditable(pIndex, false); }

// Gives both editable-object events the same bounds rule: with two objects, 0 and 1 are accepted,
// 2 and -1 ignored. An entry within range may still be unset, which show allows for.
void FpsReloadingEnd::showEditable(int index, bool on) {
  if (index < 0 || index >= static_cast<int>(_EditableObjects.size())) return;
  show(_EditableObjects[static_cast<size_t>(index)], on);
}

void FpsReloadingEnd::describe(eng::Binder<FpsReloadingEnd>& b) {
  using R = FpsReloadingEnd;
  b.base<eng::Component>()
      .field("_FpsController", &R::_FpsController)
      .field("_BulletsStack", &R::_BulletsStack)
      .field("_Magazine", &R::_Magazine)
      .field("_EditableObjects", &R::_EditableObjects)
      .method("EndReloading", &R::EndReloading)
      .method("EndChangeMagazine", &R::EndChangeMagazine)
      .method("EndShoot", &R::EndShoot)
      .method("ActiveBulletsStack", &R::ActiveBulletsStack)
      .method("DeactiveBulletsStack", &R::DeactiveBulletsStack)
      .method("ActivateEditableObject", &R::ActivateEditableObject)
      .method("DeactivateEditableObject", &R::DeactivateEditableObject)
      .method("ActiveMagazine", &R::ActiveMagazine)
      .method("DeactiveMagazine", &R::DeactiveMagazine);
}

}  // namespace game
