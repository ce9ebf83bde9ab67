#pragma once
// A sound as the simulation knows it: its length, channel count and rate, read from the file's header (WAV,
// or Ogg Vorbis for music). The samples themselves are decoded by the presentation side from `path`
// (audio_decode.hpp); headless runs only need the length (a one-shot copy lives exactly as long as its clip).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class AudioClip {
 public:
  AudioClip() = default;
  // A clip of a given length with no file behind it (tests, generated sounds).
  AudioClip(std::string name, float lengthSeconds, int channels = 1, int frequency = 44100);

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  // Seconds at pitch 1.
  float length() const { return length_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }  // sample frames per second
  std::int64_t samples() const { return frames_; }  // sample frames (one per channel set)
  int bitsPerSample() const { return bitsPerSample_; }
  // The file the clip came from, empty when it has none.
  const std::filesystem::path& path() const { return path_; }

  // Reads a RIFF/WAVE header (PCM, IEEE float or extensible). A data chunk that claims more bytes than the
  // file holds is measured by what is there. Failure returns nothing and a one-line reason.
  static std::optional<AudioClip> fromWav(const std::uint8_t* data, std::size_t size, std::string* error = nullptr);
  static std::optional<AudioClip> fromWav(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr);
  // Reads the file; the clip is named after the file's stem and keeps the path.
  static std::optional<AudioClip> loadWav(const std::filesystem::path& path, std::string* error = nullptr);
  // Ogg Vorbis: the length from its stream. Such clips are played a block at a time (music).
  static std::optional<AudioClip> fromOgg(const std::uint8_t* data, std::size_t size, std::string* error = nullptr);
  static std::optional<AudioClip> loadOgg(const std::filesystem::path& path, std::string* error = nullptr);
  bool streamed() const { return streamed_; }

 private:
  std::string name_;
  std::filesystem::path path_;
  float length_ = 0;
  int channels_ = 1;
  int frequency_ = 44100;
  int bitsPerSample_ = 16;
  std::int64_t frames_ = 0;
  bool streamed_ = false;
};

namespace wav {
// A 16-bit PCM WAV file of interleaved samples in -1..1 (clamped), for generated content and tests.
std::vector<std::uint8_t> encodePcm16(const std::vector<float>& interleaved, int channels, int frequency);
}  // namespace wav

}  // namespace eng
