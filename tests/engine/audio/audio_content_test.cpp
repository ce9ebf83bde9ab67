/*
 * Writes a small project folder with one good and one broken WAV file, then checks that the
 * content store hands out the good one as a shared clip and that checkAll reports the broken one.
 * The audio types are registered first.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/register.hpp"
#include "engine/content/content.hpp"

using namespace eng;

TEST(AudioContent, WavFilesAreClipAssetsAndJoinTheContentCheck) {
  registerAudioTypes();
  const auto root = std::filesystem::temp_directory_path() / ("ww_audio_content_" + std::to_string(::getpid()));
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  std::filesystem::create_directories(root / "sounds");
  std::ofstream(root / "project.json") << "{}";
  const auto wav = wav::encodePcm16(std::vector<float>(4410, 0.0f), 1, 44100);
  // The temporary stream closes at the end of the statement, so the bytes are on disk before
  // Content looks.
  std::ofstream(root / "sounds/shot.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), wav.size());
  std::ofstream(root / "sounds/broken.wav") << "not a sound";
  {
    Runtime runtime;
    Content content(runtime, root, ContentOptions{true, true});
    Asset<AudioClip> clip = content.record<AudioClip>("sounds/shot.wav");
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->length(), 0.1f);
    EXPECT_EQ(content.record<AudioClip>("sounds/shot.wav").get(), clip.get());
    EXPECT_EQ(content.checkAll(), 1);
    ASSERT_FALSE(content.diagnostics().lines().empty());
    // rfind from position 0 tests for a prefix.
    EXPECT_EQ(content.diagnostics().lines().back().rfind("sounds/broken.wav: WAV: not a RIFF/WAVE file", 0), 0u)
        << content.diagnostics().lines().back();
  }
  std::filesystem::remove_all(root, ec);
}
