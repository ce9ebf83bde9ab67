/*
 * Checks decoding from bytes in memory and from the shipped music files: the exact sample values,
 * reading again after a rewind, agreement between the header's length and the decoded samples, and
 * refusal of bad input with a reason. The WAV input is made by encodePcm16, so the first test is a
 * round trip through encoder and decoder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_decode.hpp"

using namespace eng;

namespace {

std::vector<std::uint8_t> readBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::filesystem::path kSounds = std::filesystem::path(WW_SOURCE_DIR) / "content" / "sounds";

}  // namespace

TEST(AudioDecode, WavSamplesComeBackAsWritten) {
  const std::vector<float> stereo = {0.0f, 0.5f, -0.5f, 1.0f, 2.0f, -2.0f};  // the last pair is clamped
  const auto bytes = wav::encodePcm16(stereo, 2, 8000);
  std::string error;
  auto d = AudioDecoder::open(bytes.data(), bytes.size(), &error);
  ASSERT_TRUE(d) << error;
  EXPECT_EQ(d->channels(), 2);
  EXPECT_EQ(d->frequency(), 8000);
  EXPECT_EQ(d->frames(), 3);
  auto pcm = d->readAll(&error);
  ASSERT_TRUE(pcm) << error;
  // The values fit a scale of 32767 with rounding: 0.5 gives 16383.5 and so 16384, while -2 is
  // clamped to -1 and gives -32767.
  EXPECT_EQ(pcm->samples, (std::vector<std::int16_t>{0, 16384, -16384, 32767, 32767, -32767}));
  // A stream read again from the start gives the same samples (music loops this way).
  ASSERT_TRUE(d->rewind());
  std::int16_t two[4] = {};
  // read counts frames, not values, so two stereo frames need room for four; two[1] is the second
  // channel of the first frame.
  EXPECT_EQ(d->read(two, 2), 2);
  EXPECT_EQ(two[1], 16384);
}

TEST(AudioDecode, ShippedMusicIsOggWhoseHeaderLengthMatchesItsSamples) {
  for (const char* name : {"music_menu.ogg", "music_battle.ogg"}) {
    SCOPED_TRACE(name);
    std::string error;
    auto clip = AudioClip::loadOgg(kSounds / name, &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_TRUE(clip->streamed());
    EXPECT_EQ(clip->name(), std::filesystem::path(name).stem().string());
    EXPECT_GT(clip->length(), 3.0f);
    auto pcm = decodeClipFile(clip->path(), &error);
    ASSERT_TRUE(pcm) << error;
    // samples() is per channel, while the decoded vector holds the channels interleaved.
    EXPECT_EQ(static_cast<std::int64_t>(pcm->samples.size()), clip->samples() * clip->channels());
  }
}

TEST(AudioDecode, DamagedOrForeignBytesAreRefusedWithAReason) {
  const auto ogg = readBytes(kSounds / "music_menu.ogg");
  // Makes sure that the cut at 60 bytes below stays inside the file and really shortens it.
  ASSERT_GT(ogg.size(), 200u);
  const auto wavBytes = wav::encodePcm16(std::vector<float>(100, 0.1f), 1, 8000);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
      {"Ogg cut inside its headers", std::vector<std::uint8_t>(ogg.begin(), ogg.begin() + 60)},
      {"a WAV is not Ogg", wavBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(AudioClip::fromOgg(c.bytes.data(), c.bytes.size(), &error));
    EXPECT_FALSE(error.empty());
  }
  // A file that does not exist gives an empty result too, and the error string may be left out.
  EXPECT_FALSE(decodeClipFile(kSounds / "no_such_clip.wav"));
}
