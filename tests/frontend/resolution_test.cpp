// The render resolution and shadow distance of each graphics level, from the display size the lobby
// recorded.
#include <gtest/gtest.h>

#include <string>

#include "core/saved_values.hpp"
#include "engine/render/render_system.hpp"
#include "engine/runtime/runtime.hpp"
#include "frontend/resolution_manager.hpp"

namespace game {
namespace {

using SV = SavedValues;

class ResolutionTest : public ::testing::Test {
 protected:
  void SetUp() override { SV::restoreStartValues(); }
  void TearDown() override { SV::restoreStartValues(); }

  // The screen and shadows as something else left them, then the level applied on a recorded display.
  const eng::ScreenState& apply(int level, int recordedX, int recordedY) {
    eng::RenderSystem& rs = eng::RenderSystem::of(runtime_);
    rs.setResolution(333, 222, false);
    rs.setShadowDistance(77);
    SV::_QualityLevel = level;
    SV::_ScreenResX = recordedX;
    SV::_ScreenResY = recordedY;
    ResolutionManager::SetGameResolution();
    return rs.screen();
  }
  float shadows() { return eng::RenderSystem::of(runtime_).quality().shadowDistance; }

  eng::Runtime runtime_;
};

TEST_F(ResolutionTest, EveryLevelOnALandscapeAndAPortraitScreen) {
  struct Case {
    int level, recordedX, recordedY, width, height;
    float shadows;
  };
  const Case cases[] = {
      {0, 1920, 1080, 1248, 702, 3},  {1, 1920, 1080, 1344, 756, 13}, {2, 1920, 1080, 1440, 810, 26},
      {3, 1920, 1080, 1536, 864, 40}, {4, 1920, 1080, 1920, 1080, 180},
      {0, 1080, 2340, 702, 1521, 3},  {1, 1080, 2340, 756, 1638, 13}, {2, 1080, 2340, 810, 1755, 26},
      {3, 1080, 2340, 864, 1872, 40}, {4, 1080, 2340, 1080, 2340, 180},
      // Halves go to the even neighbour: 814.5 -> 814, 811.5 -> 812.
      {2, 1920, 1086, 1440, 814, 26}, {2, 1920, 1082, 1440, 812, 26},
      // The top level takes the recorded size as it is, odd or not.
      {4, 1081, 2339, 1081, 2339, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " on " + std::to_string(c.recordedX) + "x" +
                 std::to_string(c.recordedY));
    const eng::ScreenState& s = apply(c.level, c.recordedX, c.recordedY);
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.height, c.height);
    EXPECT_TRUE(s.fullScreen);
    EXPECT_EQ(shadows(), c.shadows);
  }
}

TEST_F(ResolutionTest, OtherLevelsChangeNothingAndAnUnrecordedDisplayKeepsTheScreen) {
  for (const int level : {-1, 5, 100}) {
    SCOPED_TRACE(level);
    const eng::ScreenState& s = apply(level, 1920, 1080);
    EXPECT_EQ(s.width, 333);
    EXPECT_EQ(s.height, 222);
    EXPECT_FALSE(s.fullScreen);
    EXPECT_EQ(shadows(), 77);
  }
  // A scene started without the lobby has no display size: the screen stays, the shadows follow.
  const eng::ScreenState& s = apply(3, 0, 0);
  EXPECT_EQ(s.width, 333);
  EXPECT_EQ(s.height, 222);
  EXPECT_FALSE(s.fullScreen);
  EXPECT_EQ(shadows(), 40);
}

}  // namespace
}  // namespace game
