#pragma once
// Voiceover: the component on every voice template. Its copy holds one line until the copy's object goes
// (the template itself decides how long it lives); it plays the line once, _DelayInSeconds of game time
// after it was made.
#include "engine/audio/audio_clip.hpp"
#include "engine/content/asset.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
class AudioSource;
template <class T>
class Binder;
}  // namespace eng

namespace game {

class Voiceover : public eng::Component {
 public:
  eng::Ref<eng::AudioSource> _As;  // the source on this object; the one set in content when it has none
  eng::Asset<eng::AudioClip> _EnglishAudio;
  float _DelayInSeconds = 0;
  float _Timer = 0;
  bool _AudioPlayed = false;

  void onCreate() override;
  void onFrame() override;

  static void describe(eng::Binder<Voiceover>& b);
};

}  // namespace game
