/*
 * All the work happens once, in onCreate(): find the source, draw a pitch and a clip, set both and
 * play, with the drawn index kept in _RandomClipIndex.
 */
#include "frontend/random_sound.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/base/random.hpp"

namespace game {

void RandomSound::onCreate() {
  if (!_AudioSource) _AudioSource = getComponent<eng::AudioSource>();
  eng::AudioSource* source = _AudioSource.get();
  if (!source || _Clips.empty()) return;
  eng::Random& random = eng::Random::shared();
  const float pitch = random.rangeClosed(_PitchMin, _PitchMax);
  // The upper bound is inclusive, hence the - 1: 4 clips give 0 to 3. The return on an empty list
  // keeps the bound from becoming -1.
  _RandomClipIndex = random.rangeIncl(0, static_cast<int>(_Clips.size()) - 1);
  source->clip = _Clips[static_cast<size_t>(_RandomClipIndex)];
  source->pitch = pitch;
  source->play();
}

void RandomSound::describe(eng::Binder<RandomSound>& b) {
  b.base<eng::Component>()
      .field("_Clips", &RandomSound::_Clips)
      .field("_AudioSource", &RandomSound::_AudioSource)
      .field("_RandomClipIndex", &RandomSound::_RandomClipIndex)
      .field("_PitchMin", &RandomSound::_PitchMin)
      .field("_PitchMax", &RandomSound::_PitchMax);
}

}  // namespace game
