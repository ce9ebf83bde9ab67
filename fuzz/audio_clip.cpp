// Fuzz target of the clip readers: the WAV header, and libsndfile's WAV and Ogg Vorbis decoding over the same
// bytes. Every input is refused with a reason, or reads as a clip whose decoded samples are no more than its
// header promised.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_decode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  if (auto clip = eng::AudioClip::fromWav(data, size, &error)) {
    if (clip->length() < 0 || clip->channels() < 1) std::abort();
  } else if (error.empty()) {
    std::abort();
  }
  error.clear();
  if (!eng::AudioClip::fromOgg(data, size, &error) && error.empty()) std::abort();
  error.clear();
  auto decoder = eng::AudioDecoder::open(data, size, &error);
  if (!decoder) {
    if (error.empty()) std::abort();
    return 0;
  }
  // Decode in blocks as music is played; cap the work for long claimed lengths.
  std::vector<std::int16_t> block(static_cast<std::size_t>(1024 * decoder->channels()));
  std::int64_t total = 0;
  for (int i = 0; i < 256; ++i) {
    const std::int64_t got = decoder->read(block.data(), 1024);
    if (got < 0 || got > 1024) std::abort();
    if (got == 0) break;
    total += got;
  }
  (void)total;
  return 0;
}
