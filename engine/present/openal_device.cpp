/*
 * Plays the audio system's frames through OpenAL. open() or openLoopback() makes the device and
 * context; after that submit() drives everything: it fixes the listener at the origin, runs the
 * commands in order, then walks the sources to drop finished one-shots, place the voices and top
 * up streams. Voices own their OpenAL source and, for streamed clips, their own queue of blocks,
 * while decoded buffers are shared by all voices of a clip. OpenAL calls act on the current
 * context, so submit(), render() and the destructor make this device's context current first.
 */
#include "engine/present/openal_device.hpp"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_decode.hpp"
#include "engine/base/log.hpp"

namespace eng {

namespace {

ALCdevice* dev(void* p) { return static_cast<ALCdevice*>(p); }

// Music is kept this far ahead of the player in blocks; a frame of the game is far shorter.
constexpr int kStreamBuffers = 3;
// Three blocks hold 24576 frames, about half a second at 48000 Hz. submit() has to come round
// again within that time or a stream runs dry.
constexpr int kStreamBlockFrames = 8192;

// Returns 0 for more than two channels, which callers treat as a clip that cannot be played.
ALenum formatOf(int channels) { return channels == 1 ? AL_FORMAT_MONO16 : channels == 2 ? AL_FORMAT_STEREO16 : 0; }

// Game space is left-handed (+Z forward); OpenAL's is right-handed, facing -Z.
ALfloat* toAl(const Vec3& v, ALfloat out[3]) {
  // Flipping z alone changes the handedness. The array is returned so that the call can stand
  // directly as an argument.
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
  return out;
}

}  // namespace

// Decoder and block queue of one streamed voice. OpenAL refuses to delete a buffer that is still
// queued on a source, so the source must let go of the blocks before this is destroyed. `ended`
// stays set until startVoice() builds a new stream.
struct OpenAlAudioDevice::Stream {
  std::unique_ptr<AudioDecoder> decoder;
  ALuint buffers[kStreamBuffers] = {};
  std::vector<std::int16_t> block;
  ALenum format = 0;
  bool ended = false;
  ~Stream() { alDeleteBuffers(kStreamBuffers, buffers); }
};

// The body runs before the members are destroyed, so the source is gone by the time ~Stream
// deletes its buffers.
OpenAlAudioDevice::Voice::~Voice() {
  if (source) {
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
  }
}
OpenAlAudioDevice::Voice::Voice(Voice&& o) noexcept
    : source(o.source), clip(o.clip), volumeScale(o.volumeScale), stream(std::move(o.stream)) {
  // Leaves the moved-from voice without a source, so its destructor does not delete the one now
  // owned here. Vectors of one-shots rely on this when they grow or close gaps.
  o.source = 0;
}
OpenAlAudioDevice::Voice& OpenAlAudioDevice::Voice::operator=(Voice&& o) noexcept {
  if (this != &o) {
    // Takes over the old source and stream and releases them together, in the destructor's order,
    // when this block ends. Assigning over them directly would leak the source and delete buffers
    // still queued on it.
    Voice gone(std::move(*this));
    source = o.source;
    clip = o.clip;
    volumeScale = o.volumeScale;
    stream = std::move(o.stream);
    o.source = 0;
  }
  return *this;
}

std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::open() {
  // A machine without sound gets our one line, not the library's own complaints (a value set by the user
  // is kept).
  ::setenv("ALSOFT_LOGLEVEL", "0", 0);
  // From here on the unique_ptr cleans up: a failed return runs the destructor, which copes with a
  // missing device or context.
  std::unique_ptr<OpenAlAudioDevice> d(new OpenAlAudioDevice);
  d->device_ = alcOpenDevice(nullptr);
  std::string error;
  if (!d->device_ || !d->makeContext(nullptr, &error)) {
    log::warn("Audio: no sound output (" + (d->device_ ? error : std::string("no device")) +
              "); the game runs silent");
    return nullptr;
  }
  return d;
}

std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::openLoopback(int frequency, std::string* error) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    if (error) *error = "OpenAL has no loopback output";
    return nullptr;
  }
  auto openLoop = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!openLoop || !render) {
    if (error) *error = "OpenAL has no loopback output";
    return nullptr;
  }
  std::unique_ptr<OpenAlAudioDevice> d(new OpenAlAudioDevice);
  d->device_ = openLoop(nullptr);
  d->loopback_ = true;
  d->renderSamples_ = reinterpret_cast<void*>(render);
  // Pairs of name and value, closed by 0. Stereo float is the layout render() sizes its output
  // for.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, frequency, ALC_HRTF_SOFT, ALC_FALSE, 0};
  if (!d->device_ || !d->makeContext(attributes, error)) return nullptr;
  return d;
}

bool OpenAlAudioDevice::makeContext(const int* attributes, std::string* error) {
  context_ = alcCreateContext(dev(device_), attributes);
  if (!context_ || !alcMakeContextCurrent(static_cast<ALCcontext*>(context_))) {
    if (error) *error = "no OpenAL context";
    return false;
  }
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alDopplerFactor(1.0f);
  return true;
}

// Teardown runs from the inside out. Sources go before the buffers they play, since a buffer in
// use cannot be deleted; the context is released before it is destroyed, and the device closes
// last.
OpenAlAudioDevice::~OpenAlAudioDevice() {
  if (context_) alcMakeContextCurrent(static_cast<ALCcontext*>(context_));
  sources_.clear();
  for (auto& [clip, id] : buffers_) alDeleteBuffers(1, &id);
  buffers_.clear();
  if (context_) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
  }
  if (device_) alcCloseDevice(dev(device_));
}

// Decodes a clip on first use and shares the result by the clip's address. Failures are remembered
// too, so a bad clip is neither decoded nor logged again.
unsigned OpenAlAudioDevice::buffer(const AudioClip& clip) {
  if (auto it = buffers_.find(&clip); it != buffers_.end()) return it->second;
  if (unplayable_.count(&clip)) return 0;
  std::string error;
  auto pcm = clip.path().empty() ? std::nullopt : decodeClipFile(clip.path(), &error);
  if (!pcm || !formatOf(pcm->channels)) {
    log::warn("Audio: cannot play the clip " + clip.name() + " (" +
              (clip.path().empty() ? "no file" : pcm ? "more than two channels" : error) + ")");
    unplayable_.insert(&clip);
    return 0;
  }
  ALuint id = 0;
  alGenBuffers(1, &id);
  alBufferData(id, formatOf(pcm->channels), pcm->samples.data(),
               static_cast<ALsizei>(pcm->samples.size() * sizeof(std::int16_t)), pcm->frequency);
  buffers_.emplace(&clip, id);
  return id;
}

// Starts a clip from its beginning on a voice, reusing the voice's source if it has one. Streamed
// clips get a decoder and their first blocks here, and refill() carries on from there; other clips
// play the shared buffer. volumeScale is left as the caller set it. Returns false when the clip
// cannot be played.
bool OpenAlAudioDevice::startVoice(Voice& v, const AudioClip& clip, bool loop) {
  stopVoice(v);
  v.clip = &clip;
  if (!v.source) alGenSources(1, &v.source);
  if (clip.streamed()) {
    std::string error;
    auto decoder = AudioDecoder::open(clip.path(), &error);
    if (!decoder || !formatOf(decoder->channels())) {
      if (unplayable_.insert(&clip).second) log::warn("Audio: cannot play the clip " + clip.name() + " (" + error + ")");
      return false;
    }
    v.stream = std::make_unique<Stream>();
    v.stream->format = formatOf(decoder->channels());
    v.stream->block.resize(static_cast<std::size_t>(kStreamBlockFrames * decoder->channels()));
    v.stream->decoder = std::move(decoder);
    alGenBuffers(kStreamBuffers, v.stream->buffers);
    // OpenAL's own looping would repeat the queued blocks rather than the clip, so refill() loops
    // a stream by rewinding its decoder.
    alSourcei(v.source, AL_LOOPING, AL_FALSE);
    for (ALuint b : v.stream->buffers) {
      const std::int64_t got = v.stream->decoder->read(v.stream->block.data(), kStreamBlockFrames);
      // A clip shorter than three blocks leaves the remaining buffers unqueued.
      if (got <= 0) break;
      alBufferData(b, v.stream->format, v.stream->block.data(),
                   static_cast<ALsizei>(got * v.stream->decoder->channels() * sizeof(std::int16_t)),
                   v.stream->decoder->frequency());
      alSourceQueueBuffers(v.source, 1, &b);
    }
  } else {
    const ALuint b = buffer(clip);
    if (!b) return false;
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(b));
    alSourcei(v.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  }
  // place() gives positions in the listener's own axes, so OpenAL must not apply a listener
  // transform to them.
  alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcePlay(v.source);
  return true;
}

void OpenAlAudioDevice::stopVoice(Voice& v) {
  if (!v.source) return;
  alSourceStop(v.source);
  alSourcei(v.source, AL_BUFFER, 0);  // also unqueues a stream's blocks
  // Only after the blocks are unqueued, or their buffers could not be deleted. The source itself
  // stays with the voice for the next start.
  v.stream.reset();
}

// Takes each block that has been played off the queue, fills it with the next stretch of the clip
// and queues it again at the end.
void OpenAlAudioDevice::refill(Voice& v, bool loop) {
  Stream* s = v.stream.get();
  if (!s || !v.source) return;
  ALint done = 0;
  alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &done);
  while (done-- > 0 && !s->ended) {
    ALuint b = 0;
    alSourceUnqueueBuffers(v.source, 1, &b);
    std::int64_t got = s->decoder->read(s->block.data(), kStreamBlockFrames);
    // The decoder is rewound only once a read gives nothing, so a short last block is queued as it
    // is and the clip's start follows in the next block. If the read after the rewind is empty
    // too, the stream ends instead of trying for ever.
    if (got <= 0 && loop && s->decoder->rewind()) got = s->decoder->read(s->block.data(), kStreamBlockFrames);
    if (got <= 0) {
      s->ended = true;
      break;
    }
    alBufferData(b, s->format, s->block.data(), static_cast<ALsizei>(got * s->decoder->channels() * sizeof(std::int16_t)),
                 s->decoder->frequency());
    alSourceQueueBuffers(v.source, 1, &b);
  }
  // A stream that ran dry for a moment starts again where it was.
  ALint state = 0;
  alGetSourcei(v.source, AL_SOURCE_STATE, &state);
  ALint queued = 0;
  alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
  // Without the check on `ended`, a finished stream whose last blocks are still queued would play
  // them again.
  if (state == AL_STOPPED && queued > 0 && !s->ended) alSourcePlay(v.source);
}

// Works out where the listener hears a source and sets its gain, distance and pitch. The offset is
// shortened by the blend: with minDistance 1, a sound 10 units away at blend 0.5 is put at 5 and
// fades to 1/5. Without a listener the offset is zero and sounds sit on the listener.
void OpenAlAudioDevice::place(Voice& v, const AudioSourceState& s, const AudioListenerState& l) {
  if (!v.source) return;
  const float blend = std::clamp(s.spatialBlend, 0.0f, 1.0f);
  // The conjugate of a unit rotation is its inverse, turning world directions into the listener's
  // axes.
  const Quat toListener = glm::conjugate(l.present ? l.rotation : Quat(1, 0, 0, 0));
  const Vec3 offset = l.present ? math::rotate(toListener, s.position - l.position) : Vec3(0, 0, 0);
  const Vec3 motion = math::rotate(toListener, s.velocity - (l.present ? l.velocity : Vec3(0, 0, 0)));
  const float distance = glm::length(offset);
  // Past its reach a positioned sound is gone; a half-positioned one keeps its unpositioned part.
  float gain = s.mute ? 0.0f : s.volume * v.volumeScale;
  // Measured on the true distance, not the blended one. At volume 0.8 and blend 0.25, a sound past
  // its reach keeps a gain of 0.6.
  if (distance > s.maxDistance) gain *= 1.0f - blend;
  ALfloat p[3], vel[3];
  alSourcefv(v.source, AL_POSITION, toAl(offset * blend, p));
  // Motion is already relative to the listener, whose own OpenAL velocity submit() holds at zero;
  // setting both would count it twice.
  alSourcefv(v.source, AL_VELOCITY, toAl(motion * (blend * s.dopplerLevel), vel));
  alSourcef(v.source, AL_GAIN, gain);
  alSourcef(v.source, AL_REFERENCE_DISTANCE, std::max(1e-3f, s.minDistance));
  alSourcef(v.source, AL_MAX_DISTANCE, std::max(s.minDistance, s.maxDistance));
  alSourcef(v.source, AL_ROLLOFF_FACTOR, 1.0f);
  // OpenAL plays forwards only; a reversed clip is heard at its speed.
  alSourcef(v.source, AL_PITCH, std::max(1e-3f, std::fabs(s.pitch)));
}

void OpenAlAudioDevice::submit(const AudioFrame& frame) {
  alcMakeContextCurrent(static_cast<ALCcontext*>(context_));
  alListenerf(AL_GAIN, std::max(0.0f, frame.masterGain));
  const ALfloat origin[3] = {0, 0, 0};
  // The first three values are the facing direction, the last three the up direction.
  const ALfloat facing[6] = {0, 0, -1, 0, 1, 0};
  alListenerfv(AL_POSITION, origin);
  alListenerfv(AL_VELOCITY, origin);
  alListenerfv(AL_ORIENTATION, facing);

  std::unordered_map<std::uint32_t, const AudioSourceState*> states;
  // These point into the frame and are used only during this call.
  for (const AudioSourceState& s : frame.sources) states[s.id] = &s;

  // Commands run before the placing pass below, so a voice started now gets its position and gain
  // in this same call.
  for (const AudioCommand& c : frame.commands) {
    switch (c.kind) {
      case AudioCommandKind::Play: {
        if (!c.clip) break;
        Source& src = sources_[c.source];
        const auto it = states.find(c.source);
        src.paused = false;
        startVoice(src.main, *c.clip, it != states.end() && it->second->loop);
        break;
      }
      case AudioCommandKind::PlayOneShot: {
        if (!c.clip) break;
        Source& src = sources_[c.source];
        Voice v;
        v.volumeScale = c.volumeScale;
        // If the start fails, the local voice gives back its source as it goes out of scope.
        if (startVoice(v, *c.clip, false)) src.oneShots.push_back(std::move(v));
        break;
      }
      case AudioCommandKind::Stop: {
        auto it = sources_.find(c.source);
        if (it == sources_.end()) break;
        stopVoice(it->second.main);
        it->second.oneShots.clear();
        it->second.paused = false;
        break;
      }
      case AudioCommandKind::Pause:
      case AudioCommandKind::Resume: {
        auto it = sources_.find(c.source);
        if (it == sources_.end()) break;
        Source& src = it->second;
        src.paused = c.kind == AudioCommandKind::Pause;
        auto apply = [&](Voice& v) {
          if (!v.source) return;
          ALint state = 0;
          alGetSourcei(v.source, AL_SOURCE_STATE, &state);
          // Only a playing voice is paused and only a paused one resumed, so Resume does not
          // restart a sound that has already played out.
          if (src.paused && state == AL_PLAYING) alSourcePause(v.source);
          if (!src.paused && state == AL_PAUSED) alSourcePlay(v.source);
        };
        apply(src.main);
        for (Voice& v : src.oneShots) apply(v);
        break;
      }
      case AudioCommandKind::Release:
        // Destroying the entry stops its main voice and one-shots and frees their sources.
        sources_.erase(c.source);
        break;
    }
  }

  for (auto it = sources_.begin(); it != sources_.end();) {
    Source& src = it->second;
    const auto st = states.find(it->first);
    // One-shots that have played out give their OpenAL source back.
    src.oneShots.erase(std::remove_if(src.oneShots.begin(), src.oneShots.end(),
                                      [](Voice& v) {
                                        ALint state = 0;
                                        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
                                        return state == AL_STOPPED && !v.stream;
                                      }),
                       src.oneShots.end());
    if (st != states.end()) {
      const bool loop = st->second->loop;
      if (src.main.source) {
        place(src.main, *st->second, frame.listener);
        // The loop flag can change while a clip plays. For a stream it goes to refill() instead.
        if (!src.main.stream) alSourcei(src.main.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        // refill() restarts a stream that ran dry, which must not happen while the source is
        // paused.
        if (!src.paused) refill(src.main, loop);
      }
      for (Voice& v : src.oneShots) place(v, *st->second, frame.listener);
    }
    ++it;
  }
}

// Mixing moves playback forward by `frames`, and 480 frames give 960 floats. Streams are refilled
// only in submit(), so a long render needs submits in between to keep them fed.
std::vector<float> OpenAlAudioDevice::render(int frames) {
  if (!loopback_ || frames <= 0) return {};
  std::vector<float> out(static_cast<std::size_t>(frames) * 2);
  alcMakeContextCurrent(static_cast<ALCcontext*>(context_));
  reinterpret_cast<LPALCRENDERSAMPLESSOFT>(renderSamples_)(dev(device_), out.data(), frames);
  return out;
}

int OpenAlAudioDevice::voices() const {
  int n = 0;
  for (const auto& [id, s] : sources_) n += (s.main.source && s.main.clip ? 1 : 0) + static_cast<int>(s.oneShots.size());
  return n;
}

}  // namespace eng
