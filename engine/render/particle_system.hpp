#pragma once
// A particle effect as state: whether it plays and for how long. Its time runs on game time (or unscaled
// time) in the late phase; a visual build draws particles from that time.
#include <string>

#include "engine/render/drawable.hpp"

namespace eng {

class ParticleSystem : public Drawable {
 public:
  float duration = 5;          // seconds of emission per cycle
  bool loop = true;
  bool playOnCreate = true;    // plays whenever it becomes enabled
  float startDelay = 0;
  float startLifetime = 5;     // how long the last particles live after emission ends
  float simulationSpeed = 1;
  bool useUnscaledTime = false;

  // How the window draws it (nothing here is game state): each particle is a camera-facing quad that grows
  // from startSize to endSize and fades from startColor to endColor over its life, thrown out at
  // startSpeed within a cone of `spread` (0 straight up along the object's up, 1 a half sphere) and pulled
  // by gravityModifier·9.81 m/s² (a negative startSpeed throws them the other way, down for rain). They
  // start at the object, or anywhere in a box of half-size `area` around it in its own frame (weather falls
  // over a field, not from a point); `stretch` draws each one that many seconds of its travel long (rain
  // streaks). With worldAligned the throw and the box follow the world's axes, not the object's (weather
  // hanging from a turning camera still falls straight down). The texture is `texture`, else the material's, else the soft puff (the flash when additive)
  // of the effects folder.
  struct Look {
    int count = 24;
    float startSize = 0.25f, endSize = 0.6f;
    Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 0};
    float startSpeed = 1.5f;
    float spread = 0.3f;
    float gravityModifier = 0;
    bool additive = false;  // glows (flashes, fire) rather than covers (smoke, dust)
    Vec3 area{0, 0, 0};
    float stretch = 0;
    bool worldAligned = false;
    std::string texture;

    static void describe(Binder<Look>& b);
  };
  Look look;

  // Starts from time 0 (this one and, with withChildren, every particle system below it).
  void play(bool withChildren = true);
  // Stops emitting and playing at once.
  void stop(bool withChildren = true);
  void pause(bool withChildren = true);
  // True from play() until stop(), or, without loop, until the last particles died
  // (startDelay + duration + startLifetime).
  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return paused_; }
  bool isEmitting() const;
  // Seconds since play(), by the effect's own clock.
  float time() const { return time_; }

  // Advances the clock; the render system calls it in the late phase.
  void simulate(float dt);

  void onEnable() override;
  void onDisable() override;

  static void describe(Binder<ParticleSystem>& b);

 private:
  friend class RenderSystem;
  bool playing_ = false;
  bool running_ = false;  // on the render system's list of effects that play
  bool paused_ = false;
  float time_ = 0;
};

}  // namespace eng
