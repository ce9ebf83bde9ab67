#pragma once
// RandomSound: when its object is created, the source on the same object plays a clip drawn from _Clips
// at a pitch drawn from [_PitchMin, _PitchMax]. Nothing plays without clips.
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/content/asset.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
class AudioSource;
}

namespace game {

class RandomSound : public eng::Component {
 public:
  std::vector<eng::Asset<eng::AudioClip>> _Clips;
  eng::Ref<eng::AudioSource> _AudioSource;  // the source on this object when not set
  int _RandomClipIndex = 0;
  float _PitchMin = 1;
  float _PitchMax = 1;

  void onCreate() override;

  static void describe(eng::Binder<RandomSound>& b);
};

}  // namespace game
