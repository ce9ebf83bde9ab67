// Drawing only reads the simulation: the same scene stepped with the window's renderer and with the null
// renderer ends in the same state (run under Xvfb with software GL).
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/present/gl_renderer.hpp"
#include "engine/present/window.hpp"
#include "engine/present/window_run.hpp"
#include "engine/render/debug_lines.hpp"
#include "engine/render/render_system.hpp"

using namespace eng;

namespace {

uint64_t run(bool drawn, int* frames, int* widgets, int* debugLines) {
  AppConfig cfg;
  cfg.contentRoot = std::string(WW_SOURCE_DIR) + "/tests/present/fixtures";
  cfg.firstScene = "Fixture_Playground";  // a falling box, particles and widgets
  cfg.playServices = true;
  cfg.screenWidth = 320;
  cfg.screenHeight = 240;
  App app(cfg);
  GlRenderer renderer(app.runtime());
  EXPECT_TRUE(renderer.ready()) << renderer.error();
  RenderSystem& rs = RenderSystem::of(app.runtime());
  if (drawn) rs.setRenderer(&renderer);
  EXPECT_TRUE(app.start());
  applyScreenSize(app, 320, 240);
  int drawnWidgets = 0;
  drawDebugLine({0, 1, 0}, {3, 1, 0}, Color(1, 0, 1, 1), 100);  // render records only: no state to hash
  for (int i = 0; i < 60; ++i) {
    app.step();
    drawnWidgets = renderer.lastCounts().widgets;
  }
  *frames = rs.nullRenderer().frames();
  *widgets = drawnWidgets;
  *debugLines = renderer.lastCounts().debugLines;
  rs.setRenderer(nullptr);
  return app.stateHash();
}

}  // namespace

TEST(Seam, AWindowedRunStepsLikeAHeadlessOne) {
  WindowSettings ws;
  ws.width = 320;
  ws.height = 240;
  ws.hidden = true;
  std::string why;
  auto window = Window::open(ws, &why);
  ASSERT_TRUE(window) << why;
  int nullFrames = 0, widgets = 0, debugLines = 0;
  const uint64_t headless = run(false, &nullFrames, &widgets, &debugLines);
  EXPECT_EQ(nullFrames, 60);
  const uint64_t windowed = run(true, &nullFrames, &widgets, &debugLines);
  EXPECT_EQ(nullFrames, 0) << "the window's renderer drew every frame";
  EXPECT_GT(widgets, 3);
  EXPECT_GE(debugLines, 1);
  EXPECT_EQ(windowed, headless);
}
