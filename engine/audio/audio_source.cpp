/*
 * Tracks what a sound source plays by clock alone: positions in seconds move on in advance(), at
 * the end of a frame, without reading samples. Starting, stopping, pausing and resuming also queue
 * a command for the device; a clip that runs out queues none. Starting a sound needs a wake() too,
 * since the system advances only the sources on its awake list. Sources and listeners enrol in
 * onCreate and leave in onDestroy.
 */
#include "engine/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.hpp"
#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/runtime.hpp"

namespace eng {

namespace {
// Ids start at 1; 0 is the unset id in the device's structs.
std::uint32_t nextSourceId() {
  static std::uint32_t next = 0;
  return ++next;
}
}  // namespace

AudioSource::AudioSource() : id_(nextSourceId()) {}
AudioSource::~AudioSource() = default;

void AudioSource::describe(Binder<AudioSource>& b) {
  b.base<Component>()
      .field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("loop", &AudioSource::loop)
      .field("playOnCreate", &AudioSource::playOnCreate)
      .field("mute", &AudioSource::mute)
      .field("spatialBlend", &AudioSource::spatialBlend)
      .field("dopplerLevel", &AudioSource::dopplerLevel)
      .field("minDistance", &AudioSource::minDistance)
      .field("maxDistance", &AudioSource::maxDistance)
      .field("destroyWhenDone", &AudioSource::destroyWhenDone);
}

// Before the object is committed its place in the hierarchy is not consulted, so a sound can be
// asked for that early.
bool AudioSource::canPlay() const {
  return enabled() && !isDestroying() && (!object().isCommitted() || object().activeInHierarchy());
}

namespace {
// A sound asked for during a frame starts at that frame's end; one asked for between frames, at the end
// of the next.
int startFrameNow(Runtime& r) { return r.timeState().frameCount + (r.isStepping() ? 0 : 1); }
}  // namespace

void AudioSource::play() {
  if (!canPlay()) {
    log::warn("Can not play a disabled audio source (" + object().name() + ")");
    return;
  }
  if (!clip) return;
  playing_ = true;
  paused_ = false;
  position_ = 0;
  startFrame_ = startFrameNow(runtime());
  AudioSystem& system = AudioSystem::of(runtime());
  system.wake(*this);
  system.command({AudioCommandKind::Play, id_, clip.get(), 1});
}

void AudioSource::stop() {
  // A paused source still has playing_ set or a voice left, so it can be stopped; a silent one
  // queues no command.
  if (!playing_ && oneShots_.empty()) return;
  playing_ = false;
  paused_ = false;
  position_ = 0;
  oneShots_.clear();
  AudioSystem::of(runtime()).command({AudioCommandKind::Stop, id_, nullptr, 1});
}

void AudioSource::pause() {
  if (paused_ || (!playing_ && oneShots_.empty())) return;
  paused_ = true;
  AudioSystem::of(runtime()).command({AudioCommandKind::Pause, id_, nullptr, 1});
}

void AudioSource::unPause() {
  if (!paused_) return;
  paused_ = false;
  AudioSystem::of(runtime()).command({AudioCommandKind::Resume, id_, nullptr, 1});
}

bool AudioSource::isPlaying() const { return !paused_ && (playing_ || !oneShots_.empty()); }

void AudioSource::playOneShot(const AudioClip* c, float volumeScale) {
  if (!c) return;
  if (!canPlay()) {
    log::warn("Can not play a disabled audio source (" + object().name() + ")");
    return;
  }
  // A pause covers the whole source: a voice added to a paused one waits at 0 until the pause is
  // lifted.
  oneShots_.push_back({c, volumeScale, 0.0, startFrameNow(runtime())});
  AudioSystem& system = AudioSystem::of(runtime());
  system.wake(*this);
  system.command({AudioCommandKind::PlayOneShot, id_, c, volumeScale});
}

void AudioSource::setTime(float seconds) {
  // Without a clip the range is 0..0, so the position becomes 0.
  const float len = clip ? clip->length() : 0.0f;
  position_ = std::clamp(seconds, 0.0f, len);
}

void AudioSource::advance(float dt, int frame) {
  if (paused_) return;
  // The sign of the pitch does not matter to the clock: 0.02 s at pitch -1.5 moves on by 0.03 s.
  // At pitch 0 the step is 0 and the sound does not end.
  const double step = static_cast<double>(std::max(0.0f, dt)) * std::fabs(pitch);
  // False once a sound that does not loop has played to its end.
  auto run = [&](double& pos, const AudioClip* c, int start, bool loops) {
    // A sound asked for during frame 10 has start 10: frame 10 leaves it at 0 and frame 11 adds
    // the first step. Asked for between frames 10 and 11 it has start 11 and first moves in frame
    // 12.
    if (start >= frame) return true;  // starts at the end of this frame
    const double len = c ? c->length() : 0.0;
    if (len <= 0) return false;
    pos += step;
    if (pos < len) return true;
    if (!loops) {
      pos = len;
      return false;
    }
    // Keeps the overshoot, so that a loop does not drift: in a 2 s clip, 1.99 plus 0.03 goes on at
    // 0.02.
    pos = std::fmod(pos, len);
    return true;
  };
  if (playing_ && !run(position_, clip.get(), startFrame_, loop)) {
    playing_ = false;
    // Replaces the end position that run() left, so time() reads 0 after a finished clip.
    position_ = 0;
  }
  oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                 [&](Voice& v) { return !run(v.position, v.clip, v.startFrame, false); }),
                  oneShots_.end());
}

void AudioSource::onCreate() {
  AudioSystem::of(runtime()).add(*this);
  registered_ = true;
}

void AudioSource::onEnable() {
  // Woken even with nothing to play, so that the end of frame can still apply destroyWhenDone.
  AudioSystem::of(runtime()).wake(*this);
  if (playOnCreate) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() {
  if (!registered_) return;
  // Looked up with findSystem() rather than of(), which would install an audio system during
  // teardown.
  if (AudioSystem* s = runtime().findSystem<AudioSystem>()) {
    s->remove(*this);
    s->command({AudioCommandKind::Release, id_, nullptr, 1});
  }
  registered_ = false;
}

void AudioListener::onCreate() {
  AudioSystem::of(runtime()).add(*this);
  registered_ = true;
}

void AudioListener::onDestroy() {
  if (!registered_) return;
  if (AudioSystem* s = runtime().findSystem<AudioSystem>()) s->remove(*this);
  registered_ = false;
}

void AudioListener::describe(Binder<AudioListener>& b) { b.base<Component>(); }

}  // namespace eng
