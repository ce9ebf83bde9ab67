#pragma once
// The audio of one runtime: its sources and listeners in creation order, the mixer, and the device that
// the state goes to at the end of every frame (before the destruction queue):
//   1. every playing sound moves on by the frame's unscaled time; clips that do not loop end;
//   2. one-shot copies (destroyWhenDone) that play nothing any more are destroyed;
//   3. the device gets the listener, the master gain, the live sources that sound (playing or paused) and
//      the frame's commands.
// Installed on first use by the first source or listener (or by the mixer's look-up).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/runtime/system.hpp"

namespace eng {

class AudioListener;
class AudioSource;

class AudioSystem : public System {
 public:
  AudioSystem();
  ~AudioSystem() override;

  static AudioSystem& of(Runtime& runtime);

  AudioMixer& mixer() { return mixer_; }
  // Not owned; null returns to the built-in NullAudioDevice.
  void setDevice(AudioDevice* device) { external_ = device; }
  AudioDevice& device() { return external_ ? *external_ : null_; }
  NullAudioDevice& nullDevice() { return null_; }

  // The listener sounds are heard from, or null.
  AudioListener* listener() const;
  const std::vector<AudioSource*>& sources() const { return sources_; }

  void add(AudioSource& s);
  void remove(AudioSource& s);
  // The source has something to do at the next end of frame (it was made, or started a sound).
  void wake(AudioSource& s);
  void add(AudioListener& l);
  void remove(AudioListener& l);
  void command(const AudioCommand& c) { commands_.push_back(c); }

  void onEndOfFrame() override;

 private:
  AudioMixer mixer_;
  NullAudioDevice null_;
  AudioDevice* external_ = nullptr;
  std::vector<AudioSource*> sources_;
  // The sources the end of frame looks at: new ones, the ones that sound and the ones it had to skip. A
  // silent source is left alone until it plays again, so a battle of thousands of quiet rifles costs
  // nothing here.
  std::vector<AudioSource*> awake_;
  std::vector<AudioSource*> looking_;   // the frame's awake sources in creation order, scratch
  std::vector<AudioSource*> sounding_;  // this frame's playing or paused sources, scratch
  std::uint64_t added_ = 0;
  std::vector<AudioListener*> listeners_;
  std::vector<AudioCommand> commands_;
  AudioFrame frame_;
  bool hasListenerPrevious_ = false;
  Vec3 listenerPrevious_{0, 0, 0};
};

}  // namespace eng
