/*
 * Measures sounds from their file bytes and writes small WAV files. The WAV reader walks the
 * chunks itself and works out frames and length from the header numbers, without touching the
 * samples; the Ogg reader lets an AudioDecoder open the bytes and copies its figures. Both load
 * functions read the whole file into memory, hand it to the matching parser, and only on success
 * add the name and path. Failures come back as an empty optional, with the reason stored if the
 * caller passed a string for it.
 */
#include "engine/audio/audio_clip.hpp"

#include "engine/audio/audio_decode.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace eng {

// Out-of-range arguments are raised to the lowest usable value, and the frame count is derived
// from the corrected ones: 0.5 s at 44100 gives 22050 frames, a negative length gives 0.
AudioClip::AudioClip(std::string name, float lengthSeconds, int channels, int frequency)
    : name_(std::move(name)),
      length_(std::max(0.0f, lengthSeconds)),
      channels_(std::max(1, channels)),
      frequency_(std::max(1, frequency)) {
  frames_ = static_cast<std::int64_t>(std::llround(static_cast<double>(length_) * frequency_));
}

namespace {

// Puts little-endian bytes together one by one, so neither the host's byte order nor the alignment
// of p matters. The caller must have checked that four bytes are there.
std::uint32_t u32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

std::optional<AudioClip> AudioClip::fromWav(const std::uint8_t* data, std::size_t size, std::string* error) {
  if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
    setError(error, "WAV: not a RIFF/WAVE file");
    return std::nullopt;
  }
  bool haveFormat = false;
  std::uint16_t formatTag = 0, channels = 0, blockAlign = 0, bits = 0;
  std::uint32_t rate = 0;
  std::optional<std::uint64_t> dataBytes;
  std::size_t pos = 12;
  while (pos + 8 <= size) {
    const std::uint8_t* chunk = data + pos;
    // Held in 64 bits so that adding a size near 4 GiB to the position below cannot wrap around.
    const std::uint64_t declared = u32(chunk + 4);
    const std::size_t body = pos + 8;
    const std::uint64_t available = size - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (declared < 16 || available < 16) {
        setError(error, "WAV: format chunk too short");
        return std::nullopt;
      }
      formatTag = u16(data + body);
      channels = u16(data + body + 2);
      rate = u32(data + body + 4);
      blockAlign = u16(data + body + 12);
      bits = u16(data + body + 14);
      // 0xFFFE marks the extensible layout, where the real format tag opens the sub-format field
      // at offset 24. If the chunk is too short for that field, the tag stays 0xFFFE and is
      // refused below.
      if (formatTag == 0xFFFE && declared >= 40 && available >= 40) formatTag = u16(data + body + 24);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // With the format known the walk can stop here. If the data chunk comes first, the walk goes
      // on past it to look for the format.
      dataBytes = std::min(declared, available);
      if (haveFormat) break;
    }
    // Chunks are padded to an even size.
    const std::uint64_t next = static_cast<std::uint64_t>(body) + declared + (declared & 1u);
    if (next > size) break;
    pos = static_cast<std::size_t>(next);
  }
  if (!haveFormat) {
    setError(error, "WAV: no format chunk");
    return std::nullopt;
  }
  if (formatTag != 1 && formatTag != 3) {
    setError(error, "WAV: unsupported sample format " + std::to_string(formatTag));
    return std::nullopt;
  }
  // Block size and rate are divisors below, so zeros must be turned away first.
  if (channels == 0 || rate == 0 || blockAlign == 0 || bits == 0) {
    setError(error, "WAV: format chunk holds zero channels, rate, block size or sample size");
    return std::nullopt;
  }
  if (!dataBytes) {
    setError(error, "WAV: no data chunk");
    return std::nullopt;
  }
  AudioClip clip;
  clip.channels_ = channels;
  clip.frequency_ = static_cast<int>(std::min<std::uint32_t>(rate, 0x7FFFFFFF));
  clip.bitsPerSample_ = bits;
  // An incomplete block at the end is dropped. For example, 176400 bytes in blocks of 4 are 44100
  // frames, which at a rate of 44100 last 1 s.
  clip.frames_ = static_cast<std::int64_t>(*dataBytes / blockAlign);
  clip.length_ = static_cast<float>(static_cast<double>(clip.frames_) / rate);
  return clip;
}

std::optional<AudioClip> AudioClip::fromWav(const std::vector<std::uint8_t>& bytes, std::string* error) {
  return fromWav(bytes.data(), bytes.size(), error);
}

std::optional<AudioClip> AudioClip::loadWav(const std::filesystem::path& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    setError(error, "WAV: cannot open " + path.string());
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Collected locally so the path can be appended, and so it works when the caller passed no
  // string.
  std::string why;
  auto clip = fromWav(bytes, &why);
  if (!clip) {
    setError(error, why + " (" + path.string() + ")");
    return std::nullopt;
  }
  clip->name_ = path.stem().string();
  clip->path_ = path;
  return clip;
}

std::optional<AudioClip> AudioClip::fromOgg(const std::uint8_t* data, std::size_t size, std::string* error) {
  std::string why;
  // The decoder reads straight from data, which therefore has to stay valid until this function
  // returns.
  auto d = AudioDecoder::open(data, size, &why);
  // The decoder opens WAV bytes as well, so a successful open is not enough.
  if (!d || !d->isOggVorbis()) {
    setError(error, "Ogg: " + (d ? std::string("not an Ogg Vorbis file") : why));
    return std::nullopt;
  }
  AudioClip clip;
  clip.channels_ = d->channels();
  clip.frequency_ = d->frequency();
  clip.bitsPerSample_ = 16;
  clip.frames_ = d->frames();
  // The decoder refuses rates below 1 when it opens, so this never divides by zero.
  clip.length_ = static_cast<float>(static_cast<double>(clip.frames_) / clip.frequency_);
  clip.streamed_ = true;
  return clip;
}

std::optional<AudioClip> AudioClip::loadOgg(const std::filesystem::path& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    setError(error, "Ogg: cannot open " + path.string());
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string why;
  auto clip = fromOgg(bytes.data(), bytes.size(), &why);
  if (!clip) {
    setError(error, why + " (" + path.string() + ")");
    return std::nullopt;
  }
  clip->name_ = path.stem().string();
  clip->path_ = path;
  return clip;
}

namespace wav {

// Samples that do not fill a whole frame are left out: 5 samples in 2 channels give 2 frames.
// Raising channels to at least 1 also protects the division.
std::vector<std::uint8_t> encodePcm16(const std::vector<float>& interleaved, int channels, int frequency) {
  channels = std::max(1, channels);
  frequency = std::max(1, frequency);
  const std::uint32_t frames = static_cast<std::uint32_t>(interleaved.size() / channels);
  const std::uint32_t dataBytes = frames * channels * 2u;
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&](std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
  };
  tag("RIFF");
  // The RIFF size leaves out its own first 8 bytes: the header is 44 bytes long, so 36 of them
  // count along with the samples.
  put32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(1);
  put16(static_cast<std::uint16_t>(channels));
  put32(static_cast<std::uint32_t>(frequency));
  put32(static_cast<std::uint32_t>(frequency) * channels * 2u);
  put16(static_cast<std::uint16_t>(channels * 2));
  put16(16);
  tag("data");
  put32(dataBytes);
  for (std::uint32_t i = 0; i < frames * static_cast<std::uint32_t>(channels); ++i) {
    const float v = std::clamp(interleaved[i], -1.0f, 1.0f);
    // Scaling by 32767 keeps both ends in range: 1 becomes 32767, -1 becomes -32767, and 0.5
    // rounds to 16384. The cast to unsigned keeps the bit pattern for put16.
    put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767.0f))));
  }
  return out;
}

}  // namespace wav
}  // namespace eng
