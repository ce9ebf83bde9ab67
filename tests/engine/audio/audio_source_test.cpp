/*
 * Steps a runtime in frames of 1/60 s and checks when sources count as playing and what the audio
 * device is told. Calls on a source take effect for the device at the next step, which hands over
 * a frame with the listener, the sounding sources and the master gain, along with commands. The
 * tests therefore step first and read the null device afterwards. The shared clip lasts 0.5 s, or
 * 30 frames.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/register.hpp"
#include "engine/base/log.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/runtime/runtime.hpp"

using namespace eng;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// The types are registered before a test body runs. The clip has a name and a length but no
// samples, and as a member it outlives the runtimes in the bodies that hold its address.
struct AudioTest : ::testing::Test {
  AudioTest() { registerAudioTypes(); }
  AudioClip shot{"shot", 0.5f};
  void frames(Runtime& r, int n) {
    for (int i = 0; i < n; ++i) r.step(kDt);
  }
};

}  // namespace

TEST_F(AudioTest, OneShotCopyPlaysAndIsGoneAfterItsClipDividedByPitch) {
  struct Case {
    float pitch;
    float timeScale;
    int frames;  // of sound, length / |pitch| at 60 a second
  };
  // 0.5 s at pitch 2 is 0.25 s, or 15 frames, and a negative pitch lasts as long as its positive
  // twin. Time scale 0 keeps the full 30, because sound runs on unscaled time.
  for (const Case c : {Case{1, 1, 30}, Case{2, 1, 15}, Case{-2, 1, 15}, Case{1, 0, 30}}) {
    SCOPED_TRACE("pitch " + std::to_string(c.pitch) + " time scale " + std::to_string(c.timeScale));
    // The template lives with the content assets, in a runtime that never steps.
    Runtime assets;
    detail::setAssetRuntime(&assets, true);
    Object* tpl = assets.createObject("Shot sound");
    auto* src = tpl->addComponent<AudioSource>();
    src->clip = Asset<AudioClip>(&shot);
    src->pitch = c.pitch;
    src->destroyWhenDone = true;

    Runtime game;
    game.setTimeScale(c.timeScale);
    // The template belongs to assets, yet the copy is made in game, the runtime created last. The
    // Ref turns false once the copy is destroyed, and played must not be used after that.
    Ref<Object> copy = instantiate(*tpl);
    ASSERT_TRUE(copy);
    ASSERT_EQ(&copy->runtime(), &game);
    AudioSource* played = copy->getComponent<AudioSource>();
    EXPECT_TRUE(played->isPlaying());
    // It starts with the frame after the call and plays c.frames frames.
    frames(game, c.frames);
    EXPECT_TRUE(copy);
    EXPECT_TRUE(played->isPlaying());
    frames(game, 1);
    EXPECT_FALSE(copy);  // pausing the game does not hold a sound
    // Taken back on each pass, since assets ends with the loop body and the next pass marks a new
    // one.
    detail::setAssetRuntime(&assets, false);
    game.makeCurrent();
  }
}

TEST_F(AudioTest, IsPlayingEndsAfterTheClipUnlessLooping) {
  for (bool loop : {false, true}) {
    Runtime r;
    Object* o = r.createObject("Music");
    auto* s = o->addComponent<AudioSource>();
    s->playOnCreate = false;
    s->clip = Asset<AudioClip>(&shot);
    s->loop = loop;
    s->play();
    // One frame more than the clip's 30, so a sound that does not loop is over.
    frames(r, 31);
    EXPECT_EQ(s->isPlaying(), loop);
    // The first of these 37 steps starts the clip at time 0, leaving 36 / 60 = 0.6 s; a loop has
    // wrapped once and stands at 0.1 s.
    frames(r, 6);  // 0.6 s in
    if (loop) {
      EXPECT_NEAR(s->time(), 0.1f, 1e-4f);
    }
    s->playOneShot(&shot);  // plays over the clip (or alone) and counts as playing
    EXPECT_TRUE(s->isPlaying());
    // Ends the one-shot as well as the clip.
    s->stop();
    EXPECT_FALSE(s->isPlaying());
  }
}

TEST_F(AudioTest, MixerVolumeReachesTheDeviceAsGain) {
  Runtime r;
  AudioMixer* mixer = AudioMixer::main();
  ASSERT_NE(mixer, nullptr);
  NullAudioDevice& device = AudioSystem::of(r).nullDevice();
  struct Case {
    float db;
    float gain;
  };
  // Gain is 10^(dB / 20): -80 gives 0.0001 and -6.0206 gives 0.5. The tolerance below scales with
  // the gain, so the smallest case is checked as strictly as the others.
  for (const Case c : {Case{-80, 1e-4f}, Case{0, 1}, Case{-6.0206f, 0.5f}}) {
    EXPECT_TRUE(mixer->setFloat("volume", c.db));
    r.step(kDt);
    EXPECT_NEAR(device.masterGain(), c.gain, c.gain * 1e-3f);
  }
  // Names are case-sensitive, and the refused call leaves the last value in place, as the read
  // below shows.
  EXPECT_FALSE(mixer->setFloat("Volume", 0));  // only exposed names
  float v = 1;
  EXPECT_TRUE(mixer->getFloat("volume", v));
  EXPECT_FLOAT_EQ(v, -6.0206f);
}

TEST_F(AudioTest, DeviceReceivesListenerSourcesAndCommandsAtTheEndOfEachFrame) {
  Runtime r;
  Object* ears = r.createObject("Camera");
  ears->transform().setPosition({1, 2, 3});
  ears->addComponent<AudioListener>();
  Object* tank = r.createObject("Tank");
  auto* engine = tank->addComponent<AudioSource>();
  engine->playOnCreate = false;
  engine->clip = Asset<AudioClip>(&shot);
  engine->loop = true;
  engine->spatialBlend = 1;
  engine->dopplerLevel = 0;
  engine->play();
  engine->playOneShot(&shot, 0.5f);
  NullAudioDevice& device = AudioSystem::of(r).nullDevice();
  r.step(kDt);
  // Velocity comes from the change of position between frames, so a first step had to record the
  // origin. One unit in 1/60 s is 60 units a second.
  tank->transform().setPosition({1, 0, 0});
  r.step(kDt);

  const AudioFrame& f = device.lastFrame();
  ASSERT_TRUE(f.listener.present);
  EXPECT_EQ(f.listener.position, Vec3(1, 2, 3));
  const AudioSourceState* st = device.source(engine->id());
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->clip, &shot);
  EXPECT_TRUE(st->playing && st->loop);
  EXPECT_EQ(st->spatialBlend, 1.0f);
  EXPECT_EQ(st->dopplerLevel, 0.0f);
  EXPECT_NEAR(st->velocity.x, 60.0f, 1e-2f);
  EXPECT_EQ(device.sourcePosition(engine->id()), Vec3(1, 0, 0));

  // Copied beforehand, because the component is gone after the destruction.
  const std::uint32_t id = engine->id();
  destroy(tank);
  r.step(kDt);
  r.step(kDt);
  std::vector<AudioCommandKind> kinds;
  // The device still holds the commands of earlier frames, so Play from the first step is found
  // here too.
  for (const AudioCommand& c : device.commands())
    if (c.source == id) kinds.push_back(c.kind);
  // Destroying a source that still loops stops it before its id is released; afterwards the device
  // knows no position for that id.
  EXPECT_EQ(kinds, (std::vector<AudioCommandKind>{AudioCommandKind::Play, AudioCommandKind::PlayOneShot,
                                                  AudioCommandKind::Stop, AudioCommandKind::Release}));
  EXPECT_FALSE(device.sourcePosition(id));
}

TEST_F(AudioTest, ADisabledSourceDoesNotPlayAndDisablingStopsIt) {
  Runtime r;
  AudioSource* s = nullptr;
  {
    // Creation callbacks wait until the batch closes, so the clip is in place when the source
    // starts itself.
    CreationBatch batch(r);  // as content loads: fields set before any callback
    s = batch.createObject("Voice")->addComponent<AudioSource>();
    s->clip = Asset<AudioClip>(&shot);
  }
  EXPECT_TRUE(s->isPlaying());  // played on creation
  s->setEnabled(false);
  EXPECT_FALSE(s->isPlaying());
  {
    LogCapture log;
    // On a disabled source this logs a warning with the object's name and starts nothing.
    s->play();
    EXPECT_TRUE(log.contains(LogLevel::Warning, "Can not play a disabled audio source (Voice)"));
  }
  EXPECT_FALSE(s->isPlaying());
  s->setEnabled(true);  // plays on every enable while playOnCreate is set
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioTest, SourcesSilentForLongSoundAgainInCreationOrderWithTheirMotionStartedOver) {
  Runtime r;
  std::vector<AudioSource*> s;
  std::vector<Object*> o;
  for (const char* name : {"A", "B", "C"}) {
    o.push_back(r.createObject(name));
    s.push_back(o.back()->addComponent<AudioSource>());
    s.back()->playOnCreate = false;
    s.back()->clip = Asset<AudioClip>(&shot);
  }
  NullAudioDevice& device = AudioSystem::of(r).nullDevice();
  // Reads the last frame handed over, so a step is needed before the list reflects a call.
  auto ids = [&] {
    std::vector<std::uint32_t> v;
    for (const AudioSourceState& st : device.lastFrame().sources) v.push_back(st.id);
    return v;
  };
  s[2]->play();
  frames(r, 1);
  EXPECT_EQ(ids(), std::vector<std::uint32_t>{s[2]->id()});
  frames(r, 40);  // C's clip is over
  EXPECT_TRUE(ids().empty());
  s[0]->play();
  frames(r, 1);
  o[0]->transform().setPosition({1, 0, 0});
  frames(r, 1);
  EXPECT_NEAR(device.lastFrame().sources.at(0).velocity.x, 60.0f, 1e-2f);
  frames(r, 40);  // A's is over too; it moves far while silent
  // Had the old position been kept, the jump from 1 to 100 would read as 99 * 60 = 5940 units a
  // second on the first sounding frame.
  o[0]->transform().setPosition({100, 0, 0});
  frames(r, 5);
  // Started in the order C, A, B, to show that the list follows creation and not the calls.
  s[2]->play();
  s[0]->play();
  s[1]->playOneShot(&shot);
  frames(r, 1);
  EXPECT_EQ(ids(), (std::vector<std::uint32_t>{s[0]->id(), s[1]->id(), s[2]->id()}));
  EXPECT_EQ(device.lastFrame().sources.at(0).velocity, Vec3(0, 0, 0));
  EXPECT_EQ(device.sourcePosition(s[0]->id()), Vec3(100, 0, 0));
}
