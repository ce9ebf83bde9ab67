// The OpenAL device on OpenAL Soft's loopback output: what a player would hear, mixed into memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "core/battle_script.hpp"
#include "core/game_types.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/register.hpp"
#include "engine/present/openal_device.hpp"
#include "engine/runtime/runtime.hpp"

using namespace eng;

namespace {

// Frames a second, shared by the test tone, the device and the render lengths, so kRate / 60 is
// 800 frames, exactly one game step of kDt.
constexpr int kRate = 48000;
constexpr float kDt = 1.0f / 60.0f;

// Each field is an RMS over a whole render, so peak() is the louder channel's RMS and not the
// highest sample.
struct Levels {
  float left = 0, right = 0;  // RMS
  float peak() const { return std::max(left, right); }
};

// The samples are interleaved left, right. An empty buffer gives 0 on both sides, as the divisor
// is held at 1 or more.
Levels levels(const std::vector<float>& stereo) {
  double l = 0, r = 0;
  const std::size_t n = stereo.size() / 2;
  for (std::size_t i = 0; i < n; ++i) {
    l += stereo[2 * i] * stereo[2 * i];
    r += stereo[2 * i + 1] * stereo[2 * i + 1];
  }
  return {static_cast<float>(std::sqrt(l / std::max<std::size_t>(1, n))),
          static_cast<float>(std::sqrt(r / std::max<std::size_t>(1, n)))};
}

// Members are destroyed in reverse order, so device_ and tone_ go before game_; TearDown therefore
// takes the device off the audio system first.
class OpenAlLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    registerAudioTypes();
    std::string error;
    device_ = OpenAlAudioDevice::openLoopback(kRate, &error);
    ASSERT_TRUE(device_) << error;
    // The process id keeps test processes running at the same time out of each other's files.
    dir_ = std::filesystem::temp_directory_path() / ("openal_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    // A steady 300 Hz tone, one second, that loops.
    std::vector<float> tone(kRate);
    // 300 whole cycles fit the second, 160 samples each, so the loop's end meets its start without
    // a jump.
    for (int i = 0; i < kRate; ++i) tone[i] = 0.5f * static_cast<float>(std::sin(2 * 3.14159265 * 300 * i / kRate));
    const auto bytes = wav::encodePcm16(tone, 1, kRate);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // loadWav reads it.
    std::ofstream(dir_ / "tone.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    tone_ = *AudioClip::loadWav(dir_ / "tone.wav");
    AudioSystem::of(game_).setDevice(device_.get());
    ears_ = game_.createObject("Ears");
    ears_->addComponent<AudioListener>();
  }
  void TearDown() override {
    AudioSystem::of(game_).setDevice(nullptr);
    // With an error code, a failed removal does not throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // The source is left stopped, looping and fully positional; each test starts it and changes what
  // it needs.
  AudioSource* source(const char* name, Vec3 at, float maxDistance = 500) {
    Object* o = game_.createObject(name);
    o->transform().setPosition(at);
    auto* s = o->addComponent<AudioSource>();
    s->clip = Asset<AudioClip>(&tone_);
    s->loop = true;
    s->spatialBlend = 1;
    s->minDistance = 1;
    s->maxDistance = maxDistance;
    s->playOnCreate = false;
    return s;
  }
  // A frame of the game, then what the speakers give out over the next tenth of a second.
  Levels hear() {
    // The step comes first so that changes made since the last call reach the device. The 4800
    // frames measured are 30 whole cycles of the tone, so the level does not depend on where in a
    // cycle they begin.
    game_.step(kDt);
    device_->render(kRate / 100);  // the mixer's fade from the last settings
    return levels(device_->render(kRate / 10));
  }

  Runtime game_;
  Object* ears_ = nullptr;
  std::unique_ptr<OpenAlAudioDevice> device_;
  std::filesystem::path dir_;
  AudioClip tone_;
};

}  // namespace

TEST_F(OpenAlLoopback, PlacesSoundsAsTheListenerHearsThem) {
  AudioSource* right = source("Right", {5, 0, 0});
  right->play();
  const Levels r = hear();
  EXPECT_GT(r.right, 0.02f);
  EXPECT_GT(r.right, 2 * r.left);

  // Turned round, the same sound is on the left.
  ears_->transform().setRotation(math::euler(0, 180, 0));
  const Levels turned = hear();
  EXPECT_GT(turned.left, 2 * turned.right);
  ears_->transform().setRotation(Quat(1, 0, 0, 0));

  // Further off is quieter; past its max distance, nothing; unpositioned it is heard whole wherever it is.
  right->transform().setPosition({20, 0, 0});
  // At 20 units instead of 5 the tone must drop below half yet stay audible, which ties the
  // silence that follows to the maximum distance of 15.
  const Levels far = hear();
  EXPECT_LT(far.peak(), r.peak() * 0.5f);
  EXPECT_GT(far.peak(), 0.001f);
  right->maxDistance = 15;
  EXPECT_LT(hear().peak(), 1e-5f);
  right->spatialBlend = 0;
  const Levels plain = hear();
  EXPECT_GT(plain.peak(), r.peak());
  EXPECT_NEAR(plain.left, plain.right, plain.right * 0.05f);
}

TEST_F(OpenAlLoopback, PausedEffectsAreSilentWhileThePauseMenusClicksPlay) {
  AudioSource* gun = source("Gun", {0, 0, 3});
  gun->play();
  // The silence checked below would prove nothing if the gun had never been heard.
  ASSERT_GT(hear().peak(), 0.02f);

  game_.setTimeScale(0);  // the pause menu is up
  gun->pause();
  EXPECT_LT(hear().peak(), 1e-5f);
  AudioSource* click = source("Click", {0, 0, 0});
  click->spatialBlend = 0;
  click->loop = false;
  click->playOneShot(&tone_);
  EXPECT_GT(hear().peak(), 0.02f);

  // With the click stopped, the last level can only come from the resumed gun.
  click->stop();
  gun->unPause();
  game_.setTimeScale(1);
  EXPECT_GT(hear().peak(), 0.02f);
}

TEST_F(OpenAlLoopback, MixerVolumeInDecibelsAndSilentAtMinus80) {
  AudioSource* s = source("Tone", {0, 0, 2});
  s->play();
  const float full = hear().peak();
  ASSERT_GT(full, 0.02f);
  AudioMixer& mixer = AudioSystem::of(game_).mixer();
  ASSERT_TRUE(mixer.setFloat("volume", -20));
  // -20 dB is a factor of 10^(-20/20) = 0.1.
  EXPECT_NEAR(hear().peak(), full * 0.1f, full * 0.01f);
  ASSERT_TRUE(mixer.setFloat("volume", -80));
  EXPECT_LT(hear().peak(), full * 1e-3f);
  // The mixer goes back to 0 dB, so the silence is the mute's doing.
  s->mute = true;
  ASSERT_TRUE(mixer.setFloat("volume", 0));
  EXPECT_LT(hear().peak(), 1e-5f);
}

TEST_F(OpenAlLoopback, StreamedMusicPlaysAndLoopsPastItsEnd) {
  auto music = AudioClip::loadOgg(WW_SOURCE_DIR "/content/sounds/music_battle.ogg");
  ASSERT_TRUE(music);
  Object* o = game_.createObject("Music");
  auto* s = o->addComponent<AudioSource>();
  s->playOnCreate = false;
  s->clip = Asset<AudioClip>(&*music);
  s->loop = true;
  s->play();
  // Twice its length, a frame of the game at a time: the blocks keep coming and it never falls silent.
  const int frames = static_cast<int>(music->length() * 2 / kDt);
  float quietest = 1;
  for (int i = 0; i < frames; ++i) {
    game_.step(kDt);
    const Levels l = levels(device_->render(kRate / 60));
    // The first 11 frames are left out, so the start of playback does not count as a gap.
    if (i > 10) quietest = std::min(quietest, l.peak());
  }
  EXPECT_GT(quietest, 1e-4f);
  // Looping must keep to one voice and not add another on each pass.
  EXPECT_EQ(device_->voices(), 1);
}

TEST(OpenAlBattle, TheSampleBattleHeardThroughADeviceEndsInTheSameState) {
  registerEngineTypes();
  game::registerGameTypes();
  auto device = OpenAlAudioDevice::openLoopback(kRate);
  ASSERT_TRUE(device);
  std::string error;
  auto script = game::loadBattleScript(WW_SOURCE_DIR "/content/scripts/sample_battle.json", &error);
  ASSERT_TRUE(script) << error;
  game::BattleRunOptions options;
  options.contentDir = WW_SOURCE_DIR "/content";
  options.audioDevice = device.get();
  int busiest = 0;
  // A loopback device mixes only when asked, so each battle frame draws its own sixtieth of a
  // second; the samples are dropped and only the voice count is kept.
  options.afterFrame = [&](double) {
    device->render(kRate / 60);
    busiest = std::max(busiest, device->voices());
  };
  std::ostringstream out;
  game::BattleRunResult result;
  EXPECT_EQ(game::runBattleScript(*script, options, out, &result), game::kBattleDecided) << out.str();
  // The expected hash is fixed, so a change to the script or the rules that alters the battle's
  // end needs a new value here.
  EXPECT_EQ(result.hash, "649831856f130ca2");
  EXPECT_GT(busiest, 3);  // shots, blasts and call-outs were really played
}
