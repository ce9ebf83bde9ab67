/*
 * Does a runtime's end-of-frame work for sound: the awake sources are advanced in creation order
 * and woken again only if they still have work, then the listener, the sounding sources and the
 * queued commands go to the device as one AudioFrame. Sources and listeners are held by bare
 * pointer, so each must be removed before it dies. The frame and the scratch lists are members, so
 * their storage is reused.
 */
#include "engine/audio/audio_system.hpp"

#include <algorithm>

#include "engine/audio/audio_source.hpp"
#include "engine/base/prefetch.hpp"
#include "engine/runtime/runtime.hpp"

namespace eng {

AudioSystem::AudioSystem() = default;
AudioSystem::~AudioSystem() = default;

AudioSystem& AudioSystem::of(Runtime& runtime) {
  if (AudioSystem* s = runtime.findSystem<AudioSystem>()) return *s;
  return runtime.addSystem<AudioSystem>();
}

void AudioSystem::add(AudioSource& s) {
  // Stamps only rise, so sorting by them restores creation order however the sources were woken.
  s.addedAt_ = ++added_;
  sources_.push_back(&s);
  wake(s);
}
void AudioSystem::remove(AudioSource& s) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), &s), sources_.end());
  // The awake list holds the same bare pointer and must let go of it too.
  if (s.awake_) {
    awake_.erase(std::remove(awake_.begin(), awake_.end(), &s), awake_.end());
    s.awake_ = false;
  }
}
void AudioSystem::wake(AudioSource& s) {
  // The flag keeps a source on the list once; a second entry would advance its sounds twice in a
  // frame.
  if (s.awake_) return;
  s.awake_ = true;
  awake_.push_back(&s);
}
void AudioSystem::add(AudioListener& l) { listeners_.push_back(&l); }
void AudioSystem::remove(AudioListener& l) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &l), listeners_.end());
}

AudioListener* AudioSystem::listener() const {
  for (AudioListener* l : listeners_)
    if (l->isActiveAndEnabled() && !l->isDestroying()) return l;
  return nullptr;
}

void AudioSystem::onEndOfFrame() {
  const TimeState& t = runtime().timeState();
  const float dt = t.unscaledDeltaTime;
  // In creation order, as every source was looked at before. A destroy below changes nothing in the
  // lists now; each source leaves the awake list here and joins it again while it has work.
  std::vector<AudioSource*>& sources = looking_;
  // Works on a copy, because wake() appends to awake_ while the loop below runs.
  sources.assign(awake_.begin(), awake_.end());
  std::sort(sources.begin(), sources.end(),
            [](const AudioSource* a, const AudioSource* b) { return a->addedAt_ < b->addedAt_; });
  // Cleared before the loop, or wake() would take the sources for listed ones and not add them
  // again.
  for (AudioSource* s : sources) s->awake_ = false;
  awake_.clear();
  std::vector<AudioSource*>& sounding = sounding_;
  sounding.clear();
  for (size_t i = 0; i < sources.size(); ++i) {
    if (i + 1 < sources.size()) prefetch(sources[i + 1], 2);
    AudioSource* s = sources[i];
    if (!s->isActiveAndEnabled() || s->isDestroying()) {
      // Skipped as before; one with a sound keeps its place (a silent one is woken when enabled).
      if (s->playing_ || s->paused_ || !s->oneShots_.empty()) wake(*s);
      continue;
    }
    // Comes before the destroyWhenDone test, so a copy whose clip ends in this frame is destroyed
    // in this frame.
    s->advance(dt, t.frameCount);
    if (s->destroyWhenDone && !s->isPlaying() && !s->isPaused() && !s->object().isDestroying())
      runtime().destroy(&s->object());
    if (s->isPlaying() || s->isPaused()) {
      sounding.push_back(s);
      wake(*s);
    } else {
      s->hasPrevious_ = false;  // silent: nothing to place, and its motion starts over when it sounds again
    }
  }

  frame_.frame = t.frameCount;
  frame_.masterGain = mixer_.gain();
  frame_.listener = AudioListenerState{};
  if (AudioListener* l = listener()) {
    const Vec3 p = l->transform().position();
    frame_.listener.present = true;
    frame_.listener.position = p;
    frame_.listener.rotation = l->transform().rotation();
    // Needs a position from the frame before: a listener's first frame and a zero dt give zero
    // velocity. A move of 0.5 in 0.02 s gives 25.
    frame_.listener.velocity = hasListenerPrevious_ && dt > 0 ? (p - listenerPrevious_) / dt : Vec3(0, 0, 0);
    listenerPrevious_ = p;
    hasListenerPrevious_ = true;
  } else {
    hasListenerPrevious_ = false;
  }
  frame_.sources.clear();
  for (AudioSource* s : sounding) {
    // Asked again because a destroy in the loop above can reach an object whose source was already
    // put on this list.
    if (s->isDestroying() || s->object().isDestroying()) continue;
    AudioSourceState st;
    const Vec3 p = s->transform().position();
    st.id = s->id();
    st.clip = s->clip.get();
    st.position = p;
    st.velocity = s->hasPrevious_ && dt > 0 ? (p - s->previous_) / dt : Vec3(0, 0, 0);
    s->previous_ = p;
    s->hasPrevious_ = true;
    st.volume = std::clamp(s->volume, 0.0f, 1.0f);
    st.pitch = s->pitch;
    st.loop = s->loop;
    st.mute = s->mute;
    st.spatialBlend = std::clamp(s->spatialBlend, 0.0f, 1.0f);
    st.dopplerLevel = std::max(0.0f, s->dopplerLevel);
    st.minDistance = std::max(0.0f, s->minDistance);
    // Never below the minimum: 10 and 5 become 10 and 10.
    st.maxDistance = std::max(st.minDistance, s->maxDistance);
    st.playing = s->playing_ && !s->paused_;
    st.paused = s->paused_;
    st.time = s->time();
    frame_.sources.push_back(st);
  }
  // Swapping avoids a copy and leaves commands_ free, so a command given during submit() waits for
  // the next frame.
  frame_.commands.swap(commands_);
  commands_.clear();
  device().submit(frame_);
  frame_.commands.clear();
}

}  // namespace eng
