// The window's one way of telling the simulation its size.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/input/input.hpp"
#include "engine/present/window_run.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/ui/ui_rect.hpp"

using namespace eng;

// Starts an app with no window, makes a canvas and a camera, applies one size and reads it back
// from each place that keeps or derives it.
TEST(Seam, TheWindowSizeReachesTheAppTheCamerasAndTheWidgets) {
  AppConfig cfg;
  cfg.playServices = true;
  App app(cfg);
  ASSERT_TRUE(app.start());
  Object* canvas = app.runtime().createObject("Canvas");
  canvas->addComponent<UiCanvas>();
  auto* cam = app.runtime().createObject("Camera")->addComponent<Camera>();

  // Applied after the canvas and camera exist, so the checks cover objects that must follow a
  // change.
  applyScreenSize(app, 640, 360);
  app.step();
  EXPECT_EQ(app.screenWidth(), 640);
  EXPECT_EQ(Screen::height(), 360);
  EXPECT_EQ(RenderSystem::of(app.runtime()).screen().width, 640);
  EXPECT_EQ(cam->pixelRect(), Rect(0, 0, 640, 360)) << "picking rays follow the window";
  ASSERT_NE(app.runtime().findSystem<Input>(), nullptr);
  EXPECT_EQ(app.runtime().findSystem<Input>()->screenSize(), Vec2(640, 360));
  // Only a UiCanvas was added, so the rectangle read here comes with it.
  EXPECT_EQ(canvas->getComponent<UiRect>()->screenRect(), Rect(0, 0, 640, 360)) << "widgets lay out on it";
}
