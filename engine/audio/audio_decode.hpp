#pragma once
// The samples of a clip's file, read through libsndfile: WAV (PCM or float) and Ogg Vorbis, as interleaved
// 16-bit PCM. Effects are decoded once whole; music is read a block at a time while it plays. The headless
// game never decodes: it only needs a clip's length (audio_clip.hpp).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {

struct PcmSamples {
  int channels = 1;
  int frequency = 44100;
  std::vector<std::int16_t> samples;  // interleaved
};

class AudioDecoder {
 public:
  // Nothing, and a one-line reason, when the file cannot be read or holds no sound.
  static std::unique_ptr<AudioDecoder> open(const std::filesystem::path& path, std::string* error = nullptr);
  // Over bytes in memory (kept by the caller for the decoder's life).
  static std::unique_ptr<AudioDecoder> open(const std::uint8_t* data, std::size_t size, std::string* error = nullptr);
  ~AudioDecoder();
  AudioDecoder(const AudioDecoder&) = delete;
  AudioDecoder& operator=(const AudioDecoder&) = delete;

  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  std::int64_t frames() const { return frames_; }
  bool isOggVorbis() const { return ogg_; }

  // Up to `frames` frames into `out` (frames × channels values); fewer at the end, 0 past it or on a fault.
  std::int64_t read(std::int16_t* out, std::int64_t frames);
  bool rewind();

  // Everything, from the start. Nothing (and a reason) when the file breaks off before its declared end.
  std::optional<PcmSamples> readAll(std::string* error = nullptr);

 private:
  struct Memory;
  AudioDecoder() = default;
  bool start(std::string* error);
  void* file_ = nullptr;  // SNDFILE
  std::unique_ptr<Memory> memory_;
  int channels_ = 1;
  int frequency_ = 44100;
  std::int64_t frames_ = 0;
  bool ogg_ = false;
};

std::optional<PcmSamples> decodeClipFile(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace eng
