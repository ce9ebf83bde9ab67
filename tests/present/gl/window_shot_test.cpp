// battle_app in a window on a fixture scene (sky, green terrain, a red box, a blue panel): after a few
// frames its screenshot has the window's size and each colour leads where it was put.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/texture.hpp"

using namespace eng;

namespace {

// Runs the app as a child process, loads the screenshot it writes and judges it by colour. hueOf
// assigns a pixel to a reference colour, countHues tallies a rectangle of pixels, and describe
// prints a tally for failure messages. The test checks the exit status and the image size first,
// then the whole picture, then four regions. The order of Hue ties these together: its first four
// values index the reference colours, and all but the last index the names.
enum Hue { kSky, kGrass, kRed, kBlue, kOther, kHues };
const char* const kHueNames[kHues] = {"sky", "grass", "red", "blue", "other"};

// The nearest of the scene's colours (lit surfaces come out lighter or darker than their material).
Hue hueOf(const Color& c) {
  static const Vec3 kRefs[4] = {{0.55f, 0.75f, 0.95f}, {0.3f, 0.72f, 0.25f}, {0.85f, 0.1f, 0.1f}, {0.1f, 0.2f, 0.9f}};
  int best = kOther;
  // A pixel must lie closer than 0.3 to a reference, or it stays kOther: (0.6, 0.1, 0.1) is 0.25
  // from red and counts as red, (0.5, 0.1, 0.1) is 0.35 away and does not.
  float bestDistance = 0.3f;
  for (int i = 0; i < 4; ++i) {
    const float d = glm::length(Vec3(c.r, c.g, c.b) - kRefs[i]);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return static_cast<Hue>(best);
}

// x1 and y1 are excluded, so the counts add up to (x1 - x0) * (y1 - y0).
std::array<int, kHues> countHues(const Texture& t, int x0, int y0, int x1, int y1) {
  std::array<int, kHues> n{};
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) ++n[hueOf(t.getPixel(x, y))];
  return n;
}

std::string describe(const std::array<int, kHues>& n) {
  std::string s;
  for (int i = 0; i < kHues; ++i) s += std::string(kHueNames[i]) + " " + std::to_string(n[i]) + "  ";
  return s;
}

}  // namespace

TEST(WindowShot, TheFixtureSceneShowsSkyGroundBoxAndPanel) {
  // The process id keeps test runs at the same time out of each other's directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ww-window-shot-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path shot = dir / "shot.png";
  const std::string command = std::string("'") + WW_BATTLE_APP + "' --content '" + WW_SOURCE_DIR +
                              "/tests/present/fixtures' --scene Fixture_Window --size 320x240 --frames 4"
                              " --screenshot '" + shot.string() + "' --data '" + (dir / "data").string() +
                              "' > '" + (dir / "log.txt").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  std::string log;
  if (auto f = std::fopen((dir / "log.txt").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) log.append(buf, n);
    std::fclose(f);
  }
  // The exit code means something only if the process exited normally, hence WIFEXITED first. The
  // log is read before this so that a failure can show it.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "battle_app failed:\n" << log;
  EXPECT_NE(log.find("Screenshot written"), std::string::npos) << log;

  std::string error;
  auto t = png::load(shot, &error);  // rows bottom first again
  ASSERT_TRUE(t) << error;
  ASSERT_EQ(t->width(), 320);
  ASSERT_EQ(t->height(), 240);

  const auto all = countHues(*t, 0, 0, 320, 240);
  int kinds = 0;
  for (int i = 0; i < kOther; ++i) kinds += all[i] > 200 ? 1 : 0;
  EXPECT_EQ(kinds, 4) << "not blank: every colour of the scene shows. " << describe(all);

  struct Region {
    const char* what;
    int x0, y0, x1, y1;  // pixels from the bottom-left
    Hue expected;
  };
  const Region regions[] = {
      {"panel, top left", 20, 180, 80, 220, kBlue},
      {"sky, top right", 200, 200, 310, 235, kSky},
      {"terrain, bottom", 10, 5, 310, 40, kGrass},
      {"box, centre", 148, 118, 172, 142, kRed},
  };
  for (const Region& r : regions) {
    const auto n = countHues(*t, r.x0, r.y0, r.x1, r.y1);
    const int total = (r.x1 - r.x0) * (r.y1 - r.y0);
    int leader = 0;
    for (int i = 1; i < kHues; ++i)
      if (n[i] > n[leader]) leader = i;
    EXPECT_EQ(leader, r.expected) << r.what << ": " << describe(n);
    // Leading is not enough, the colour must fill over half: the box region has 24 x 24 = 576
    // pixels and needs 289.
    EXPECT_GT(n[r.expected] * 2, total) << r.what << ": " << describe(n);
  }
  // After a failure the screenshot and log stay on disk for a look.
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
}
