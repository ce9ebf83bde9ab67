/*
 * Turns sound templates into playing copies: both static functions resolve the reference, give
 * null if it is empty, and otherwise instantiate the template at a chosen pose. The three
 * parameterless operations feed one of the manager's own fields through the origin variant, and
 * describe exposes them, with the template fields, by name to content.
 */
#include "frontend/audio_manager.hpp"

#include "engine/content/instantiate.hpp"
#include "engine/math/math.hpp"

namespace game {

// Position and rotation are read once, at the call, so the copy is not tied to the transform and a
// caller that moves on does not drag the sound along.
eng::Object* AudioManager::CreateSoundAt(const eng::Ref<eng::Object>& sound, const eng::Transform& at) {
  const eng::Object* source = sound.get();
  if (!source) return nullptr;
  return eng::instantiate(*source, at.position(), at.rotation());
}

eng::Object* AudioManager::CreateSoundAtOrigin(const eng::Ref<eng::Object>& sound) {
  const eng::Object* source = sound.get();
  if (!source) return nullptr;
  return eng::instantiate(*source, eng::Vec3(0, 0, 0), eng::math::quatXYZW(0, 0, 0, 1));
}

// The returned copy is dropped, so an unset template makes the call silent, and nothing here keeps
// a handle to stop the sound early.
void AudioManager::CreateDeleteSoldierSound() { CreateSoundAtOrigin(_DeleteSoldier); }
void AudioManager::CreateChangeChapterSound() { CreateSoundAtOrigin(_ChangeChapter); }
void AudioManager::CreateClickSound() { CreateSoundAtOrigin(_Click); }

void AudioManager::describe(eng::Binder<AudioManager>& b) {
  b.base<eng::Component>()
      .field("_HitBulletAndDyingScream", &AudioManager::_HitBulletAndDyingScream)
      .field("_Pop", &AudioManager::_Pop)
      .field("_FallBodyOnTheGrass", &AudioManager::_FallBodyOnTheGrass)
      .field("_March", &AudioManager::_March)
      .field("_Walking", &AudioManager::_Walking)
      .field("_CommandFire", &AudioManager::_CommandFire)
      .field("_Cough", &AudioManager::_Cough)
      .field("_Changer", &AudioManager::_Changer)
      .field("_Paper", &AudioManager::_Paper)
      .field("_Click", &AudioManager::_Click)
      .field("_StartBattle", &AudioManager::_StartBattle)
      .field("_ChangeChapter", &AudioManager::_ChangeChapter)
      .field("_DeleteSoldier", &AudioManager::_DeleteSoldier)
      .field("_Explosion", &AudioManager::_Explosion)
      .field("_CannonWheels", &AudioManager::_CannonWheels)
      .field("_TankEngineSound", &AudioManager::_TankEngineSound)
      .field("_HitBulletMetal", &AudioManager::_HitBulletMetal)
      .field("_Drum", &AudioManager::_Drum)
      .method("CreateDeleteSoldierSound", &AudioManager::CreateDeleteSoldierSound)
      .method("CreateChangeChapterSound", &AudioManager::CreateChangeChapterSound)
      .method("CreateClickSound", &AudioManager::CreateClickSound);
}

}  // namespace game
