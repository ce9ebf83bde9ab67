/*
 * One timer set at start leads to a single callback, which hands the templates and this
 * component's transform to AudioManager; nothing here schedules it again.
 */
#include "frontend/new_instance_audio_source.hpp"

#include "engine/base/random.hpp"
#include "frontend/audio_manager.hpp"

namespace game {

void NewInstanceAudioSource::onStart() {
  schedule("InstantineNewSoundPrefab", &NewInstanceAudioSource::InstantineNewSoundPrefab, _SecondToNewInstance);
}

void NewInstanceAudioSource::InstantineNewSoundPrefab() {
  AudioManager::CreateSoundAt(_PrefabAudioSource, transform());
  if (_PrefabAudioSourceList.empty()) return;
  // The drawn index must lie below the list's size, so a list of 3 gives 0, 1 or 2. The empty test
  // above has to come first, because an empty list has no index to draw.
  const int index = eng::Random::shared().rangeBelow(0, static_cast<int>(_PrefabAudioSourceList.size()));
  AudioManager::CreateSoundAt(_PrefabAudioSourceList[static_cast<size_t>(index)], transform());
}

void NewInstanceAudioSource::describe(eng::Binder<NewInstanceAudioSource>& b) {
  b.base<eng::Component>()
      .field("_SecondToNewInstance", &NewInstanceAudioSource::_SecondToNewInstance)
      .field("_PrefabAudioSource", &NewInstanceAudioSource::_PrefabAudioSource)
      .field("_PrefabAudioSourceList", &NewInstanceAudioSource::_PrefabAudioSourceList)
      .method("InstantineNewSoundPrefab", &NewInstanceAudioSource::InstantineNewSoundPrefab);
}

}  // namespace game
