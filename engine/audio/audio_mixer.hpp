#pragma once
// The game's mixer: named exposed parameters in decibels. "volume" is the master level, 0 dB (on) or
// -80 dB (off) in the options; the device receives it as gain 10^(dB/20), so -80 dB is effectively silent.
// One mixer per runtime, kept for the run across scene loads.
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class AudioMixer {
 public:
  AudioMixer();

  // Adds a parameter (or resets an existing one's default and value).
  void expose(std::string name, float defaultValue);
  // False (and nothing set) for a name that is not exposed.
  bool setFloat(std::string_view name, float value);
  bool getFloat(std::string_view name, float& value) const;
  // Back to the exposed default.
  bool clearFloat(std::string_view name);

  // Master gain from "volume".
  float gain() const;
  static float decibelsToGain(float db);

  // The mixer of the current runtime's audio system (added when missing); null without a runtime.
  static AudioMixer* main();

 private:
  struct Param {
    std::string name;
    float value = 0;
    float defaultValue = 0;
  };
  std::vector<Param> params_;
};

}  // namespace eng
