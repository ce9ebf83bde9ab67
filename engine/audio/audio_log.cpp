/*
 * Turns each Play or PlayOneShot command into a line of text, taking place and volume from the
 * source's state in the same frame, then hands the frame to the base class so that its records
 * stay complete.
 */
#include "engine/audio/audio_log.hpp"

#include <cstdio>
#include <string>
#include <unordered_map>

#include "engine/audio/audio_clip.hpp"

namespace eng {

namespace {

std::string number(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", static_cast<double>(v));
  return buf;
}

}  // namespace

void AudioLogDevice::submit(const AudioFrame& frame) {
  std::unordered_map<std::uint32_t, const AudioSourceState*> byId;
  for (const AudioSourceState& s : frame.sources) byId[s.id] = &s;
  for (const AudioCommand& c : frame.commands) {
    if ((c.kind != AudioCommandKind::Play && c.kind != AudioCommandKind::PlayOneShot) || !c.clip) continue;
    auto it = byId.find(c.source);
    // A sound stopped in the frame it was asked for never starts.
    if (it == byId.end()) continue;
    const AudioSourceState& s = *it->second;
    if (s.mute) continue;
    // The audio system clamps the source's volume to 0..1 but not the scale: 0.5 with a scale of 3
    // prints 1.5.
    const float volume = s.volume * (c.kind == AudioCommandKind::PlayOneShot ? c.volumeScale : 1.0f);
    out_ << "sound frame " << frame.frame << ": \"" << c.clip->name() << "\" at (" << number(s.position.x) << ", "
         << number(s.position.y) << ", " << number(s.position.z) << ") volume " << number(volume) << '\n';
  }
  NullAudioDevice::submit(frame);
}

}  // namespace eng
