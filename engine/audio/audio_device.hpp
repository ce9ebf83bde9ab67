#pragma once
// The seam to sound output. At the end of every frame the audio system hands the device the listener, the
// state of every live source and the commands given since the last frame. A visual build plays them
// (OpenAL); headless runs use the NullAudioDevice, which only keeps track.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/math/math.hpp"

namespace eng {

class AudioClip;

struct AudioListenerState {
  bool present = false;
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  Vec3 velocity{0, 0, 0};
};

struct AudioSourceState {
  std::uint32_t id = 0;
  const AudioClip* clip = nullptr;
  Vec3 position{0, 0, 0};
  Vec3 velocity{0, 0, 0};
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool mute = false;
  float spatialBlend = 0;  // 0: plain stereo, relative to the listener; 1: fully positioned
  float dopplerLevel = 1;
  float minDistance = 1;
  float maxDistance = 500;
  bool playing = false;
  bool paused = false;
  float time = 0;  // seconds into the clip
};

enum class AudioCommandKind : std::uint8_t { Play, Stop, Pause, Resume, PlayOneShot, Release };

struct AudioCommand {
  AudioCommandKind kind = AudioCommandKind::Play;
  std::uint32_t source = 0;
  const AudioClip* clip = nullptr;  // the clip played (Play, PlayOneShot)
  float volumeScale = 1;            // PlayOneShot
};

struct AudioFrame {
  int frame = 0;
  float masterGain = 1;  // from the mixer's "volume"
  AudioListenerState listener;
  std::vector<AudioSourceState> sources;  // creation order
  std::vector<AudioCommand> commands;     // in the order they were given
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual void submit(const AudioFrame& frame) = 0;
};

// Keeps the last frame, every command so far and each source's last known position.
class NullAudioDevice : public AudioDevice {
 public:
  void submit(const AudioFrame& frame) override;

  int frames() const { return frames_; }
  const AudioFrame& lastFrame() const { return last_; }
  float masterGain() const { return last_.masterGain; }
  const std::vector<AudioCommand>& commands() const { return commands_; }
  void clearCommands() { commands_.clear(); }
  // Null once the source was released (or when it never was live).
  std::optional<Vec3> sourcePosition(std::uint32_t id) const;
  const AudioSourceState* source(std::uint32_t id) const;

 private:
  int frames_ = 0;
  AudioFrame last_;
  std::vector<AudioCommand> commands_;
  std::unordered_map<std::uint32_t, Vec3> positions_;
};

}  // namespace eng
