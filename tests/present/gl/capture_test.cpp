// Camera captures drawn by OpenGL off-screen (run under Xvfb with software GL).
#include <gtest/gtest.h>
#include <png.h>

#include "engine/geom/mesh.hpp"
#include "engine/present/gl_renderer.hpp"
#include "engine/present/window.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/debug_lines.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_holder.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_system.hpp"
#include "engine/runtime/runtime.hpp"

using namespace eng;

namespace {

enum class Hue { Red, Blue, Grey, Other };

Hue hueOf(Color c) {
  if (c.r > 0.6f && c.g < 0.3f && c.b < 0.3f) return Hue::Red;
  if (c.b > 0.6f && c.r < 0.3f && c.g < 0.3f) return Hue::Blue;
  if (c.r > 0.8f && c.g > 0.8f && c.b > 0.8f) return Hue::Grey;
  return Hue::Other;
}

// Rows as stored in the file, top row first.
Rgba8Image fileRows(const std::vector<std::uint8_t>& bytes) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  Rgba8Image out;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return out;
  img.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(img.width);
  out.height = static_cast<int>(img.height);
  out.pixels.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, out.pixels.data(), 0, nullptr)) out = Rgba8Image();
  png_image_free(&img);
  return out;
}

}  // namespace

// A camera at the origin looking along +Z at a red box low on the left and a blue one low on the right,
// lit from behind the camera, in front of a light grey background.
TEST(Capture, DrawsTheCamerasViewAtTheAskedSizeRowsBottomFirst) {
  WindowSettings ws;
  ws.width = 64;
  ws.height = 64;
  ws.hidden = true;
  std::string why;
  auto window = Window::open(ws, &why);
  ASSERT_TRUE(window) << why;

  Runtime runtime;
  GlRenderer renderer(runtime);
  ASSERT_TRUE(renderer.ready()) << renderer.error();
  RenderSystem::of(runtime).setRenderer(&renderer);

  auto* cam = runtime.createObject("Camera")->addComponent<Camera>();
  cam->background = Color(0.9f, 0.9f, 0.9f, 1);
  runtime.createObject("Sun")->addComponent<Light>();  // shines along +Z onto the boxes' fronts
  auto box = [&](const char* name, Vec3 pos, Color c) {
    Object* o = runtime.createObject(name);
    o->transform().setPosition(pos);
    o->transform().setLocalScale({3.5f, 2.5f, 0.5f});
    o->addComponent<MeshHolder>()->setSharedMesh(MeshHolder::builtIn("box"));
    auto m = std::make_shared<Material>();
    m->setColor(c);
    o->addComponent<MeshRenderer>()->setSharedMaterial(m);
  };
  box("Red", {-2.25f, -1.25f, 5}, Color(1, 0, 0, 1));
  box("Blue", {2.25f, -1.25f, 5}, Color(0, 0, 1, 1));

  const Rgba8Image shot = RenderSystem::of(runtime).renderer().captureCamera(*cam, 400, 200);
  ASSERT_EQ(shot.width, 400);
  ASSERT_EQ(shot.height, 200);
  ASSERT_EQ(shot.pixels.size(), 400u * 200u * 4u);
  // Rows bottom first: the boxes fill the lower half, the background the upper one.
  EXPECT_EQ(hueOf(shot.at(100, 40)), Hue::Red);
  EXPECT_EQ(hueOf(shot.at(300, 40)), Hue::Blue);
  EXPECT_EQ(hueOf(shot.at(100, 170)), Hue::Grey);
  EXPECT_EQ(hueOf(shot.at(300, 170)), Hue::Grey);
  int red = 0, blue = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 400; ++x) {
      const Hue h = hueOf(shot.at(x, y));
      if (h == Hue::Red) {
        ++red;
        EXPECT_LT(x, 200) << "red on the left only";
      }
      if (h == Hue::Blue) {
        ++blue;
        EXPECT_GE(x, 200) << "blue on the right only";
      }
      if (::testing::Test::HasFailure()) return;
    }
  EXPECT_GT(red, 8000);
  EXPECT_GT(blue, 8000);

  // The PNG's first row is the picture's top.
  std::string error;
  const auto bytes = png::encode(shot, false, &error);
  ASSERT_TRUE(bytes) << error;
  const Rgba8Image file = fileRows(*bytes);
  ASSERT_EQ(file.width, 400);
  ASSERT_EQ(file.height, 200);
  auto filePixel = [&](int x, int row) {
    const std::uint8_t* p = &file.pixels[(static_cast<size_t>(row) * 400 + x) * 4];
    return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1);
  };
  EXPECT_EQ(hueOf(filePixel(100, 199 - 170)), Hue::Grey);
  EXPECT_EQ(hueOf(filePixel(100, 199 - 40)), Hue::Red);

  // A second capture at another size leaves the first's frame buffer behind, and the screen's renderer is
  // still the one the view goes to.
  const Rgba8Image small = RenderSystem::of(runtime).renderer().captureCamera(*cam, 40, 20);
  EXPECT_EQ(small.width, 40);
  EXPECT_EQ(hueOf(small.at(10, 4)), Hue::Red);
  RenderSystem::of(runtime).setRenderer(nullptr);
}

// A timed debug line shows on the screen, in its colour, and stays out of a camera capture.
TEST(Capture, DebugLinesShowOnTheScreenButNotInACapture) {
  WindowSettings ws;
  ws.width = 64;
  ws.height = 64;
  ws.hidden = true;
  std::string why;
  auto window = Window::open(ws, &why);
  ASSERT_TRUE(window) << why;

  Runtime runtime;
  GlRenderer renderer(runtime);
  ASSERT_TRUE(renderer.ready()) << renderer.error();
  RenderSystem& rs = RenderSystem::of(runtime);
  rs.setRenderer(&renderer);
  rs.setScreenSize(64, 64);
  auto* cam = runtime.createObject("Camera")->addComponent<Camera>();
  cam->background = Color(0.9f, 0.9f, 0.9f, 1);
  // Across the middle of the view, five units ahead.
  for (float y : {-0.05f, 0.0f, 0.05f}) drawDebugLine({-20, y, 5}, {20, y, 5}, Color(0, 0, 1, 1), 10);
  runtime.step(0.02f);
  EXPECT_EQ(renderer.lastCounts().debugLines, 3);
  auto blueIn = [](const Rgba8Image& img) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) n += hueOf(img.at(x, y)) == Hue::Blue;
    return n;
  };
  const Rgba8Image screen = renderer.readScreen(64, 64);
  EXPECT_GE(blueIn(screen), 64);  // a full row at least
  EXPECT_EQ(hueOf(screen.at(32, 5)), Hue::Grey);
  EXPECT_EQ(blueIn(rs.renderer().captureCamera(*cam, 64, 64)), 0);
  rs.setRenderer(nullptr);
}
