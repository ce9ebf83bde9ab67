#include <gtest/gtest.h>

#include <sstream>

#include "engine/audio/audio_log.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/register.hpp"
#include "engine/runtime/runtime.hpp"

using namespace eng;

// The log names what a player would hear start, and nothing else: a muted source, a sound with no clip
// and one stopped before it began are silent.
TEST(AudioLog, WritesEachSoundStartedWithClipPlaceAndVolume) {
  registerAudioTypes();
  AudioClip shot{"rifle_shot", 0.5f};
  AudioClip bolt{"rifle_bolt", 0.2f};
  std::ostringstream out;
  AudioLogDevice device(out);
  Runtime game;
  AudioSystem::of(game).setDevice(&device);

  auto source = [&](const char* name, Vec3 at) {
    Object* o = game.createObject(name);
    o->transform().setPosition(at);
    auto* s = o->addComponent<AudioSource>();
    s->playOnCreate = false;
    s->volume = 0.5f;
    return s;
  };
  AudioSource* rifle = source("Rifle", {1.5f, 2, -3});
  AudioSource* muted = source("Muted", {0, 0, 0});
  muted->mute = true;
  AudioSource* stopped = source("Stopped", {0, 0, 0});
  stopped->clip = Asset<AudioClip>(&shot);
  game.step(1.0f / 60);

  rifle->playOneShot(&shot, 0.5f);
  rifle->playOneShot(nullptr);
  muted->playOneShot(&shot);
  stopped->play();
  stopped->stop();
  game.step(1.0f / 60);
  rifle->clip = Asset<AudioClip>(&bolt);
  rifle->play();
  game.step(1.0f / 60);

  EXPECT_EQ(out.str(),
            "sound frame 2: \"rifle_shot\" at (1.5, 2, -3) volume 0.25\n"
            "sound frame 3: \"rifle_bolt\" at (1.5, 2, -3) volume 0.5\n");
  EXPECT_EQ(device.frames(), 3);  // it keeps track as the silent device does
  AudioSystem::of(game).setDevice(nullptr);
}
