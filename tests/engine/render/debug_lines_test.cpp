// Timed debug lines: kept for their game-time duration (paused time included), carried by the render view.
#include <gtest/gtest.h>

#include "engine/render/debug_lines.hpp"
#include "engine/render/render_system.hpp"
#include "engine/runtime/runtime.hpp"

using namespace eng;

TEST(DebugLines, StayForTheirGameTimeAndTravelWithTheView) {
  Runtime runtime;
  RenderSystem& rs = RenderSystem::of(runtime);
  rs.setHeadlessViews(true);
  drawDebugLine({0, 0, 0}, {1, 0, 0}, Color(1, 0, 1, 1), 1.0f);
  drawDebugLine({0, 0, 0}, {0, 1, 0}, Color(0, 1, 0, 1), 0);  // this frame only
  drawDebugLine({0, 0, 0}, {0, 0, 1}, Color(1, 1, 1, 1), -5);  // counts as 0
  ASSERT_EQ(rs.debugLines().size(), 3u);
  EXPECT_EQ(rs.debugLines()[0].to, Vec3(1, 0, 0));
  EXPECT_EQ(rs.debugLines()[0].color, Color(1, 0, 1, 1));

  runtime.step(0.25f);
  ASSERT_EQ(rs.debugLines().size(), 1u);  // the frame-only ones went in this frame's late phase
  ASSERT_EQ(rs.lastView().debugLines.size(), 1u);
  EXPECT_EQ(rs.lastView().debugLines[0].to, Vec3(1, 0, 0));

  runtime.setTimeScale(0);  // paused: game time stands, so the line stays
  for (int i = 0; i < 10; ++i) runtime.step(0.25f);
  EXPECT_EQ(rs.debugLines().size(), 1u);
  runtime.setTimeScale(1);
  runtime.step(0.25f);
  runtime.step(0.25f);
  runtime.step(0.25f);  // game time 1.0: still shown at its last moment
  EXPECT_EQ(rs.debugLines().size(), 1u);
  runtime.step(0.25f);
  EXPECT_TRUE(rs.debugLines().empty());
  EXPECT_TRUE(rs.lastView().debugLines.empty());
}

TEST(DebugLines, DrawWithLinesFromInsideAFrame) {
  // A line drawn during a frame is in that frame's view (the late phase keeps it).
  struct Drawer : Component {
    void onFrame() override { drawDebugLine({0, 0, 0}, {2, 0, 0}, Color(1, 0, 0, 1), 0); }
  };
  Runtime runtime;
  RenderSystem& rs = RenderSystem::of(runtime);
  runtime.createObject("Drawer")->addComponent<Drawer>();
  runtime.step(0.02f);
  ASSERT_EQ(rs.lastView().debugLines.size(), 1u);
  EXPECT_EQ(rs.lastView().debugLines[0].to, Vec3(2, 0, 0));
}
