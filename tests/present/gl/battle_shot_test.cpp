// battle_app playing the shipped sample battle's script in a window: a picture a few seconds into the fight
// shows both sides in their colours, gunfire and shadows on the ground. The run asks for the top graphics
// level: the lower ones keep shadows within a few tens of metres of the camera, and the battle's camera
// looks at the ground from about a hundred. The picture is judged by colour
// counts in the part of the screen the battle's camera looks at, not against a stored image.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "engine/render/texture.hpp"

using namespace eng;

namespace {

constexpr int kWidth = 960, kHeight = 540;

enum Kind { kAllied, kGerman, kFlash, kShadow, kGround, kWhite, kOther };

// What a pixel shows, by the colours the battle is drawn in: khaki and blue-grey uniforms, the glow of a
// muzzle flash, and the grey ground lit or in shadow (white: the stand-in boxes of the cover).
Kind kindOf(const Color& c) {
  const bool grey = std::abs(c.r - c.g) < 0.04f && std::abs(c.g - c.b) < 0.06f;
  if (c.r > 0.93f && c.g > 0.85f && c.r - c.b > 0.1f) return kFlash;
  if (c.r > c.g && c.g > c.b && c.r - c.b > 0.25f && c.b < 0.45f) return kAllied;
  if (c.b > c.r + 0.08f && c.b > 0.3f && c.b < 0.8f) return kGerman;
  if (grey && c.r > 0.9f) return kWhite;
  if (grey && c.r < 0.45f) return kShadow;
  if (grey && c.r > 0.5f && c.r < 0.7f) return kGround;
  return kOther;
}

std::string readAll(const std::filesystem::path& p) {
  std::string s;
  if (auto f = std::fopen(p.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}

}  // namespace

TEST(BattleShot, TheFightShowsBothSidesGunfireAndShadows) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ww-battle-shot-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path shot = dir / "shot.png";
  // The shipped script, with the graphics level the menu would leave.
  std::string script = readAll(std::filesystem::path(WW_SOURCE_DIR) / "content/scripts/sample_battle.json");
  const std::string savedValues = "\"saved_values\": {";
  const size_t at = script.find(savedValues);
  ASSERT_NE(at, std::string::npos) << "no saved values in the sample battle's script";
  script.insert(at + savedValues.size(), "\"_QualityLevel\": 4, ");
  const std::filesystem::path scriptFile = dir / "script.json";
  if (auto f = std::fopen(scriptFile.c_str(), "w")) {
    std::fwrite(script.data(), 1, script.size(), f);
    std::fclose(f);
  }
  const std::string command = std::string("'") + WW_BATTLE_APP + "' --script '" + scriptFile.string() + "' --size " + std::to_string(kWidth) + "x" +
                              std::to_string(kHeight) + " --screenshot '" + shot.string() +
                              "' --at 16 --ui off --data '" + (dir / "data").string() + "' > '" +
                              (dir / "log.txt").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string log = readAll(dir / "log.txt");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "battle_app failed:\n" << log;
  EXPECT_NE(log.find("screenshot written"), std::string::npos) << log;

  std::string error;
  auto t = png::load(shot, &error);
  ASSERT_TRUE(t) << error;
  ASSERT_EQ(t->width(), kWidth);
  ASSERT_EQ(t->height(), kHeight);

  // The camera of the sample battle looks down on the field from behind the own lines with a narrow view:
  // the two sides fill the upper half of the picture, the own (khaki) side nearer, lower on the screen.
  auto count = [&](int x0, int top, int x1, int bottom) {
    std::map<Kind, int> n;
    for (int y = top; y < bottom; ++y)
      for (int x = x0; x < x1; ++x) ++n[kindOf(t->getPixel(x, kHeight - 1 - y))];  // rows bottom first
    return n;
  };
  auto field = count(200, 40, 800, 300);
  auto describe = [](std::map<Kind, int> n) {
    return "allied " + std::to_string(n[kAllied]) + ", german " + std::to_string(n[kGerman]) + ", flash " +
           std::to_string(n[kFlash]) + ", shadow " + std::to_string(n[kShadow]) + ", ground " +
           std::to_string(n[kGround]) + ", white " + std::to_string(n[kWhite]) + ", other " + std::to_string(n[kOther]);
  };
  SCOPED_TRACE(describe(field));
  EXPECT_GT(field[kAllied], 40);
  EXPECT_GT(field[kGerman], 40);
  EXPECT_GE(field[kFlash], 1);
  EXPECT_GT(field[kShadow], 150);  // behind the cover boxes and under the soldiers
  EXPECT_GT(field[kGround], field[kShadow]);
  // The own side stands nearer the camera: its colour leads in the lower half of the field, the enemy's
  // in the upper half.
  auto upper = count(200, 40, 800, 170), lower = count(200, 170, 800, 300);
  EXPECT_GT(lower[kAllied], upper[kAllied]) << describe(upper) << " / " << describe(lower);
  EXPECT_GT(upper[kGerman], lower[kGerman]) << describe(upper) << " / " << describe(lower);
  std::filesystem::remove_all(dir);
}
