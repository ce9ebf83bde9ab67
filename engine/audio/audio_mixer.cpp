/*
 * Keeps a short list of named decibel values, each with its default, searched by exact name. The
 * constructor exposes "volume", which gain() turns into the linear factor that the audio system
 * puts into every frame.
 */
#include "engine/audio/audio_mixer.hpp"

#include <cmath>

#include "engine/audio/audio_system.hpp"
#include "engine/runtime/runtime.hpp"

namespace eng {

AudioMixer::AudioMixer() { expose("volume", 0.0f); }

void AudioMixer::expose(std::string name, float defaultValue) {
  for (Param& p : params_)
    if (p.name == name) {
      p.value = p.defaultValue = defaultValue;
      return;
    }
  params_.push_back({std::move(name), defaultValue, defaultValue});
}

bool AudioMixer::setFloat(std::string_view name, float value) {
  for (Param& p : params_)
    if (p.name == name) {
      p.value = value;
      return true;
    }
  return false;
}

bool AudioMixer::getFloat(std::string_view name, float& value) const {
  for (const Param& p : params_)
    if (p.name == name) {
      value = p.value;
      return true;
    }
  return false;
}

bool AudioMixer::clearFloat(std::string_view name) {
  for (Param& p : params_)
    if (p.name == name) {
      p.value = p.defaultValue;
      return true;
    }
  return false;
}

// A step of 20 dB is a factor of ten: -20 dB gives 0.1, -80 dB gives 0.0001.
float AudioMixer::decibelsToGain(float db) { return std::pow(10.0f, db / 20.0f); }

float AudioMixer::gain() const {
  // Stays at 0 dB, a gain of 1, if the look-up fails.
  float db = 0;
  getFloat("volume", db);
  return decibelsToGain(db);
}

AudioMixer* AudioMixer::main() {
  Runtime* r = Runtime::current();
  return r ? &AudioSystem::of(*r).mixer() : nullptr;
}

}  // namespace eng
