#pragma once
// Components the first-person weapon animations call back into through their events:
// - FpsGunAnimations: the arms' own events (hit and start-up ends, the grenade throw and its end, reload
//   sounds).
// - FpsReloadingEnd: relays of the reload, magazine-change and shot ends to the first-person controller, and
//   the parts of the weapon the clips show and hide (bullet stack, magazine, further content objects).
// Animation events pass content indices unchecked: one outside its list does nothing.
#include <vector>

#include "engine/content/asset.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Animator;
class AudioClip;
}  // namespace eng

namespace game {

class FpsController;

class FpsGunAnimations : public eng::Component {
 public:
  eng::Ref<eng::Animator> _Animator;
  eng::Ref<eng::Object> GrenadeTemplate;
  eng::Ref<eng::Object> _GrenadeThrowTransform;
  eng::Ref<eng::Object> _GrenadeDirectionTransform;
  std::vector<eng::Asset<eng::AudioClip>> _ReloadingSounds;
  eng::Ref<eng::Object> _ReloadingSoundTemplate;  // carries an audio source
  eng::Ref<eng::Object> _GrenadeParentObject;

  void StopHitAnimation();
  void StopStartUpAnimation();
  void StopThrowingGrenade();
  void ThrowGrenadeFps();
  void PlayReloadSound(int pSoundIndex);

  static void describe(eng::Binder<FpsGunAnimations>& b);
};

class FpsReloadingEnd : public eng::Component {
 public:
  eng::Ref<FpsController> _FpsController;
  eng::Ref<eng::Object> _BulletsStack;
  eng::Ref<eng::Object> _Magazine;
  std::vector<eng::Ref<eng::Object>> _EditableObjects;

  void EndReloading();
  void EndChangeMagazine();
  void EndShoot();
  void ActiveBulletsStack();
  void DeactiveBulletsStack();
  void ActivateEditableObject(int pIndex);
  void DeactivateEditableObject(int pIndex);
  void ActiveMagazine();
  void DeactiveMagazine();

  static void describe(eng::Binder<FpsReloadingEnd>& b);

 private:
  void showEditable(int index, bool show);
};

}  // namespace game
