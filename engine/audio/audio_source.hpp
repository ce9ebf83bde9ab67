#pragma once
// Sound sources and the listener. Sounds run on unscaled time: pausing the game through the time scale
// does not hold sounds that are playing. A sound asked for in a frame starts at the end of that frame
// (when the device gets it), and a clip that does not loop ends length / |pitch| seconds later.
//
// One-shot sounds are copies of a template source with destroyWhenDone: the copy's object is destroyed at
// the end of the first frame in which it plays nothing any more (so after its clip, or at once when it has
// nothing to play).
#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/content/asset.hpp"
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"

namespace eng {

template <class T>
class Binder;

class AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  Asset<AudioClip> clip;
  float volume = 1;           // 0..1
  float pitch = 1;            // playback speed; negative plays backwards, 0 holds
  bool loop = false;
  bool playOnCreate = true;   // starts whenever it becomes enabled
  bool mute = false;
  float spatialBlend = 0;     // 0: heard the same wherever it is; 1: fully positioned in the world
  float dopplerLevel = 1;
  float minDistance = 1;
  float maxDistance = 500;
  bool destroyWhenDone = false;

  // From the start of the clip. Ignored (with a warning) on a disabled source or inactive object.
  void play();
  void stop();  // the clip and every one-shot
  void pause();
  void unPause();
  // The clip, or any one-shot, is sounding (paused counts as not playing).
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // Plays a clip over whatever plays, with its own volume; the source's clip is left alone.
  void playOneShot(const AudioClip* clip, float volumeScale = 1);
  // Seconds into the clip.
  float time() const { return static_cast<float>(position_); }
  void setTime(float seconds);

  std::uint32_t id() const { return id_; }

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  static void describe(Binder<AudioSource>& b);

 private:
  friend class AudioSystem;
  struct Voice {
    const AudioClip* clip = nullptr;
    float volumeScale = 1;
    double position = 0;
    int startFrame = 0;
  };
  // End of frame: moves the sounds on by dt of unscaled time.
  void advance(float dt, int frame);
  bool canPlay() const;

  std::uint32_t id_;
  bool playing_ = false;
  bool paused_ = false;
  double position_ = 0;
  int startFrame_ = 0;
  std::vector<Voice> oneShots_;
  bool registered_ = false;
  bool awake_ = false;        // on the system's list for the end of frame
  std::uint64_t addedAt_ = 0;  // its place in the system's creation order
  bool hasPrevious_ = false;
  Vec3 previous_{0, 0, 0};
};

// Where sounds are heard from: the first enabled listener in creation order.
class AudioListener : public Component {
 public:
  void onCreate() override;
  void onDestroy() override;

  static void describe(Binder<AudioListener>& b);

 private:
  bool registered_ = false;
};

}  // namespace eng
