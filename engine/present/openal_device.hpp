#pragma once
// The audio model's sources played through OpenAL Soft. Every frame the audio system hands over the listener,
// the sounding sources and the commands given since the last frame; this device keeps one OpenAL source per
// playing sound (a source's clip, and each one-shot over it) and places them as the listener hears them.
//
// Sources are placed relative to the listener, in its own axes, at spatialBlend of their true offset: 0 sits
// on the listener (plain stereo, no fall-off), 1 is fully positioned. The fall-off is 1/distance from
// minDistance, and nothing is heard past maxDistance. Doppler comes from the velocities the model measures,
// scaled by each source's dopplerLevel. The mixer's master gain is the listener's gain.
//
// Effects are decoded once per clip; streamed clips (Ogg music) are read a block at a time as they play. A
// clip that cannot be read is logged once and stays silent. Nothing here feeds back into the simulation.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/audio/audio_device.hpp"

namespace eng {

class AudioDecoder;

class OpenAlAudioDevice : public AudioDevice {
 public:
  // The system's default output. Null, after one logged line, when there is none: the game then runs silent.
  static std::unique_ptr<OpenAlAudioDevice> open();
  // OpenAL Soft's loopback output at `frequency`, stereo float: nothing reaches a speaker, and render() mixes
  // on demand. Null with a reason when the library lacks it.
  static std::unique_ptr<OpenAlAudioDevice> openLoopback(int frequency, std::string* error = nullptr);
  ~OpenAlAudioDevice() override;
  OpenAlAudioDevice(const OpenAlAudioDevice&) = delete;
  OpenAlAudioDevice& operator=(const OpenAlAudioDevice&) = delete;

  void submit(const AudioFrame& frame) override;

  // Loopback only: mixes the next `frames` frames, interleaved left, right. Empty on a real device.
  std::vector<float> render(int frames);
  // OpenAL sources in use (one per sounding clip or one-shot).
  int voices() const;

 private:
  struct Stream;
  struct Voice {
    unsigned source = 0;
    const AudioClip* clip = nullptr;
    float volumeScale = 1;
    std::unique_ptr<Stream> stream;
    ~Voice();
    Voice() = default;
    Voice(Voice&&) noexcept;
    Voice& operator=(Voice&&) noexcept;
  };
  struct Source {
    Voice main;
    std::vector<Voice> oneShots;
    bool paused = false;
  };

  OpenAlAudioDevice() = default;
  bool makeContext(const int* attributes, std::string* error);
  // The decoded buffer of a clip, 0 when it cannot be played.
  unsigned buffer(const AudioClip& clip);
  bool startVoice(Voice& v, const AudioClip& clip, bool loop);
  void stopVoice(Voice& v);
  void refill(Voice& v, bool loop);
  void place(Voice& v, const AudioSourceState& s, const AudioListenerState& l);

  void* device_ = nullptr;   // ALCdevice
  void* context_ = nullptr;  // ALCcontext
  bool loopback_ = false;
  void* renderSamples_ = nullptr;  // alcRenderSamplesSOFT
  std::unordered_map<const AudioClip*, unsigned> buffers_;
  std::unordered_set<const AudioClip*> unplayable_;
  std::unordered_map<std::uint32_t, Source> sources_;
};

}  // namespace eng
