/*
 * Records submitted frames instead of playing them; commands pile up until cleared, and a position
 * outlives its source's silence.
 */
#include "engine/audio/audio_device.hpp"

namespace eng {

void NullAudioDevice::submit(const AudioFrame& frame) {
  ++frames_;
  last_ = frame;
  // Done before the commands are read, so that a Release in the same frame still removes the
  // position.
  for (const AudioSourceState& s : frame.sources) positions_[s.id] = s.position;
  for (const AudioCommand& c : frame.commands) {
    commands_.push_back(c);
    if (c.kind == AudioCommandKind::Release) positions_.erase(c.source);
  }
}

std::optional<Vec3> NullAudioDevice::sourcePosition(std::uint32_t id) const {
  auto it = positions_.find(id);
  if (it == positions_.end()) return std::nullopt;
  return it->second;
}

const AudioSourceState* NullAudioDevice::source(std::uint32_t id) const {
  for (const AudioSourceState& s : last_.sources)
    if (s.id == id) return &s;
  return nullptr;
}

}  // namespace eng
