#pragma once
// A device that plays nothing and writes one line per sound started, so that a headless battle's
// soundscape can be read: the frame, the clip, where it sounds and how loud.
//   sound frame 812: "rifle_shot" at (12.5, 1.3, -40.2) volume 1
// Sounds with no clip behind them are not heard and not written.
#include <ostream>

#include "engine/audio/audio_device.hpp"

namespace eng {

class AudioLogDevice : public NullAudioDevice {
 public:
  explicit AudioLogDevice(std::ostream& out) : out_(out) {}
  void submit(const AudioFrame& frame) override;

 private:
  std::ostream& out_;
};

}  // namespace eng
