/*
 * Builds WAV files in memory, sound and damaged ones, and checks what AudioClip::fromWav makes of
 * them. fmt lays out the body of a format chunk, riff wraps bodies with tags and sizes, and put32
 * writes the 32-bit fields of both. The tests then break single bytes or leave chunks out to reach
 * one particular refusal.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/audio/audio_clip.hpp"

using namespace eng;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Lowest byte first, as RIFF stores numbers: 1000 becomes E8 03 00 00. The four bytes must already
// exist in b.
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A RIFF/WAVE file from chunks given as (tag, body).
Bytes riff(const std::vector<std::pair<std::string, Bytes>>& chunks) {
  Bytes out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  for (const auto& [tag, body] : chunks) {
    out.insert(out.end(), tag.begin(), tag.end());
    Bytes size(4);
    put32(size, 0, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), size.begin(), size.end());
    out.insert(out.end(), body.begin(), body.end());
    // The pad byte is not counted in the chunk's size: a body of 3 bytes is stored with size 3 but
    // takes up 4.
    if (body.size() & 1) out.push_back(0);
  }
  // Filled in last, when the total is known; the RIFF size leaves out the tag and the size field
  // itself, hence the 8.
  put32(out, 4, static_cast<std::uint32_t>(out.size() - 8));
  return out;
}

// Channels, block and bits get their low byte only, so they must stay below 256. For one channel
// of 16 bits at 8000 the block is 2 bytes and the byte rate 16000.
Bytes fmt(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  Bytes b(16);
  b[0] = static_cast<std::uint8_t>(format);
  b[1] = static_cast<std::uint8_t>(format >> 8);
  b[2] = static_cast<std::uint8_t>(channels);
  put32(b, 4, rate);
  const std::uint16_t block = static_cast<std::uint16_t>(channels * bits / 8);
  put32(b, 8, rate * block);
  b[12] = static_cast<std::uint8_t>(block);
  b[14] = static_cast<std::uint8_t>(bits);
  return b;
}

}  // namespace

TEST(AudioClip, LengthChannelsAndRateComeFromTheHeader) {
  // 0.75 s of stereo at 8 kHz.
  const Bytes file = wav::encodePcm16(std::vector<float>(2 * 6000, 0.25f), 2, 8000);
  std::string error;
  auto clip = AudioClip::fromWav(file, &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_FLOAT_EQ(clip->length(), 0.75f);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 8000);
  // samples() counts per channel: 12000 values in two channels are 6000.
  EXPECT_EQ(clip->samples(), 6000);

  // Unknown chunks (with odd sizes, padded) are skipped; float samples count too.
  auto odd = AudioClip::fromWav(riff({{"LIST", Bytes(3, 'x')}, {"fmt ", fmt(3, 1, 1000, 32)}, {"data", Bytes(4 * 250)}}));
  ASSERT_TRUE(odd);
  EXPECT_FLOAT_EQ(odd->length(), 0.25f);

  // A data chunk that claims more than the file holds is measured by what is there.
  Bytes cut = riff({{"fmt ", fmt(1, 1, 1000, 16)}, {"data", Bytes(2 * 100)}});
  // The body is the last 200 bytes and its size field the 4 before them. The 100 samples really
  // there last 0.1 s.
  put32(cut, cut.size() - 200 - 4, 1000000);
  auto truncated = AudioClip::fromWav(cut);
  ASSERT_TRUE(truncated);
  EXPECT_FLOAT_EQ(truncated->length(), 0.1f);
}

TEST(AudioClip, BrokenHeadersGiveAReasonAndNoClip) {
  struct Case {
    Bytes file;
    const char* reason;
  };
  Bytes zeroChannels = fmt(1, 1, 8000, 16);
  // Byte 2 is the low byte of the channel count; the high byte is already 0.
  zeroChannels[2] = 0;
  const Case cases[] = {
      {Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a RIFF/WAVE file"},
      {Bytes(5, 0), "not a RIFF/WAVE file"},
      {riff({{"data", Bytes(8)}}), "no format chunk"},
      {riff({{"fmt ", Bytes(8)}, {"data", Bytes(8)}}), "format chunk too short"},
      {riff({{"fmt ", fmt(1, 1, 8000, 16)}}), "no data chunk"},
      {riff({{"fmt ", fmt(2, 1, 8000, 4)}, {"data", Bytes(8)}}), "unsupported sample format 2"},
      {riff({{"fmt ", zeroChannels}, {"data", Bytes(8)}}), "zero channels"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(AudioClip::fromWav(c.file, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}
