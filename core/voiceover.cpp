#include "core/voiceover.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/time.hpp"

namespace game {

void Voiceover::onCreate() {
  if (eng::AudioSource* own = getComponent<eng::AudioSource>()) _As = own;
  eng::AudioSource* source = _As.get();
  if (!source) return;
  source->clip = _EnglishAudio;
  // The line waits for its delay, whatever the source was told to do when it was made.
  source->stop();
}

void Voiceover::onFrame() {
  if (_AudioPlayed) return;
  _Timer += eng::Time::deltaTime();
  if (_Timer < _DelayInSeconds) return;
  if (eng::AudioSource* source = _As.get()) source->play();
  _AudioPlayed = true;
}

void Voiceover::describe(eng::Binder<Voiceover>& b) {
  using V = Voiceover;
  b.base<eng::Component>()
      .field("_As", &V::_As)
      .field("_EnglishAudio", &V::_EnglishAudio)
      .field("_DelayInSeconds", &V::_DelayInSeconds)
      .field("_Timer", &V::_Timer)
      .field("_AudioPlayed", &V::_AudioPlayed);
}

}  // namespace game
