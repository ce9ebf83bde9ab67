/*
 * Decodes WAV and Ogg Vorbis sound to 16-bit samples through libsndfile, from a file or from bytes
 * in memory. Both open functions create the handle their own way and then pass through start,
 * which checks the format and limits and fills in the figures the other methods rely on. After
 * that a caller can read block by block, rewind, or take everything at once with readAll. Read
 * position belongs to the handle, so all of these calls share it.
 */
#include "engine/audio/audio_decode.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace eng {

namespace {

void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

SNDFILE* sf(void* p) { return static_cast<SNDFILE*>(p); }

// Longer than any clip the game has (an hour of 8 channels at 192 kHz); a header claiming more is damaged.
constexpr std::int64_t kMostSamples = std::int64_t(3600) * 192000 * 8;

}  // namespace

// A view of the caller's bytes, not a copy: they have to outlive the decoder. libsndfile keeps the
// address of this struct for its callbacks, so it lives on the heap and must not move. pos stays
// within 0 and size.
struct AudioDecoder::Memory {
  const std::uint8_t* data = nullptr;
  sf_count_t size = 0;
  sf_count_t pos = 0;
  SF_VIRTUAL_IO io{};
};

std::unique_ptr<AudioDecoder> AudioDecoder::open(const std::filesystem::path& path, std::string* error) {
  std::unique_ptr<AudioDecoder> d(new AudioDecoder);
  SF_INFO info{};
  d->file_ = sf_open(path.c_str(), SFM_READ, &info);
  if (!d->file_) {
    setError(error, "cannot read " + path.string() + ": " + sf_strerror(nullptr));
    return nullptr;
  }
  // On failure the destructor of d closes the handle that is already open.
  if (!d->start(error)) return nullptr;
  return d;
}

std::unique_ptr<AudioDecoder> AudioDecoder::open(const std::uint8_t* data, std::size_t size, std::string* error) {
  std::unique_ptr<AudioDecoder> d(new AudioDecoder);
  d->memory_ = std::make_unique<Memory>();
  Memory& m = *d->memory_;
  m.data = data;
  m.size = static_cast<sf_count_t>(size);
  m.io.get_filelen = [](void* u) { return static_cast<Memory*>(u)->size; };
  m.io.seek = [](sf_count_t offset, int whence, void* u) -> sf_count_t {
    auto* mm = static_cast<Memory*>(u);
    sf_count_t base = whence == SEEK_CUR ? mm->pos : whence == SEEK_END ? mm->size : 0;
    // Seeks beyond either end stop at it: from 90 in 100 bytes, moving on by 20 lands on 100.
    mm->pos = std::clamp<sf_count_t>(base + offset, 0, mm->size);
    return mm->pos;
  };
  m.io.read = [](void* ptr, sf_count_t count, void* u) -> sf_count_t {
    auto* mm = static_cast<Memory*>(u);
    // Gives only what is left, so 20 bytes asked for at 90 of 100 yield 10, and 0 at the end.
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, mm->size - mm->pos);
    if (n > 0) std::memcpy(ptr, mm->data + mm->pos, static_cast<std::size_t>(n));
    mm->pos += n;
    return n;
  };
  m.io.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
  m.io.tell = [](void* u) { return static_cast<Memory*>(u)->pos; };
  SF_INFO info{};
  d->file_ = sf_open_virtual(&m.io, SFM_READ, &info, &m);
  if (!d->file_) {
    setError(error, std::string("not a sound file libsndfile reads: ") + sf_strerror(nullptr));
    return nullptr;
  }
  if (!d->start(error)) return nullptr;
  return d;
}

bool AudioDecoder::start(std::string* error) {
  SF_INFO info{};
  // Asks the handle itself, so the check is the same whichever way it was opened.
  sf_command(sf(file_), SFC_GET_CURRENT_SF_INFO, &info, sizeof info);
  const int major = info.format & SF_FORMAT_TYPEMASK;
  const int sub = info.format & SF_FORMAT_SUBMASK;
  if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX && major != SF_FORMAT_OGG) {
    setError(error, "neither WAV nor Ogg");
    return false;
  }
  if (major == SF_FORMAT_OGG && sub != SF_FORMAT_VORBIS) {
    setError(error, "an Ogg file without Vorbis sound");
    return false;
  }
  // Dividing the limit by the channel count avoids a product that could overflow, and keeps the
  // buffer size in readAll bounded. The channel test comes first, so the divisor is at least 1.
  if (info.channels < 1 || info.channels > 8 || info.samplerate < 1 || info.samplerate > 192000 || info.frames < 0 ||
      info.frames > kMostSamples / info.channels) {
    setError(error, "channels, rate or length out of range");
    return false;
  }
  // Float sources are scaled into 16 bits rather than wrapped.
  sf_command(sf(file_), SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
  channels_ = info.channels;
  frequency_ = info.samplerate;
  frames_ = info.frames;
  ogg_ = major == SF_FORMAT_OGG;
  return true;
}

// Closing comes before the members are destroyed, so the memory callbacks still have their data if
// libsndfile calls them.
AudioDecoder::~AudioDecoder() {
  if (file_) sf_close(sf(file_));
}

// Counts in frames, so out needs room for frames times channels values. The end of the sound and a
// read error both give 0.
std::int64_t AudioDecoder::read(std::int16_t* out, std::int64_t frames) {
  if (frames <= 0) return 0;
  const sf_count_t got = sf_readf_short(sf(file_), out, frames);
  return got > 0 ? got : 0;
}

bool AudioDecoder::rewind() { return sf_seek(sf(file_), 0, SEEK_SET) == 0; }

std::optional<PcmSamples> AudioDecoder::readAll(std::string* error) {
  // Earlier block reads may have moved the position, and the whole sound is wanted.
  if (!rewind()) {
    setError(error, "cannot go back to the start");
    return std::nullopt;
  }
  PcmSamples pcm;
  pcm.channels = channels_;
  pcm.frequency = frequency_;
  pcm.samples.resize(static_cast<std::size_t>(frames_ * channels_));
  // A sound of zero frames skips the read and succeeds with no samples. Otherwise anything short
  // of the announced length is an error, and the part already decoded is thrown away.
  const std::int64_t got = frames_ > 0 ? read(pcm.samples.data(), frames_) : 0;
  if (got < frames_) {
    setError(error, "the sound breaks off after " + std::to_string(got) + " of " + std::to_string(frames_) +
                        " frames");
    return std::nullopt;
  }
  return pcm;
}

std::optional<PcmSamples> decodeClipFile(const std::filesystem::path& path, std::string* error) {
  auto d = AudioDecoder::open(path, error);
  if (!d) return std::nullopt;
  // A separate string lets the path be added to the reason, which readAll does not know.
  std::string why;
  auto pcm = d->readAll(&why);
  if (!pcm) setError(error, why + " (" + path.string() + ")");
  return pcm;
}

}  // namespace eng
