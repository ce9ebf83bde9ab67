#include "frontend/audio_manager.hpp"

#include "engine/content/instantiate.hpp"

namespace game {

eng::Object* AudioManager::CreateSoundAt(const eng::Ref<eng::Object>& sound, const eng::Transform& at) {
  const eng::Object* source = sound.get();
  if (!source) return nullptr;
  return eng::instantiate(*source, at.position(), at.rotation());
}

void AudioManager::describe(eng::Binder<AudioManager>& b) {
  b.base<eng::Component>().field("_Click", &AudioManager::_Click);
}

}  // namespace game
