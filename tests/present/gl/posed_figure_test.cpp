// The infantry figure drawn by the window, posed by an animator: what the camera captures follows the
// animator's state, and a lower skin quality changes the weights the vertices follow but not the outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/anim/anim_graph.hpp"
#include "engine/anim/animator.hpp"
#include "engine/content/context.hpp"
#include "engine/present/gl_renderer.hpp"
#include "engine/present/window.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/model.hpp"
#include "engine/render/model_view.hpp"
#include "engine/render/render_system.hpp"
#include "engine/runtime/runtime.hpp"

using namespace eng;

namespace {

// Draws one figure in chosen animation states and compares the captured pixels. The fixture sets
// up a hidden window, the GL renderer, a camera, a light, and one object that carries the model
// view, the animator and the skin. A test calls shoot, which sets state and quality and then
// captures; outlineOf and differingPixels turn the images into numbers. The figure is shared by
// the shots of a test, so each shot overrides what the last one set. No test steps the runtime: a
// pose comes from play and the capture after it.
constexpr int kW = 200, kH = 200;

struct Outline {
  int pixels = 0;
  // The box starts inside out, so the first counted pixel sets all four sides. Rows count from the
  // bottom, so top holds the lowest row on screen and bottom the highest one, such as the head.
  int top = kH, bottom = -1, left = kW, right = -1;
  // Both end rows count: rows 10 to 12 give 3. With nothing drawn it gives -1 - 200 + 1 = -200, so
  // check pixels first.
  int height() const { return bottom - top + 1; }
};

// Pixels that are not the background, and their box (rows bottom first, as captured).
Outline outlineOf(const Rgba8Image& img) {
  Outline o;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const std::uint8_t* p = &img.pixels[static_cast<std::size_t>((y * img.width + x) * 4)];
      // The three channel differences are summed: (220, 220, 220) differs by 30 and counts as
      // drawn, (221, 220, 220) by 29 and does not.
      if (std::abs(p[0] - 230) + std::abs(p[1] - 230) + std::abs(p[2] - 230) < 30) continue;
      ++o.pixels;
      o.top = std::min(o.top, y);
      o.bottom = std::max(o.bottom, y);
      o.left = std::min(o.left, x);
      o.right = std::max(o.right, x);
    }
  return o;
}

// Compares colour exactly, without tolerance, and ignores alpha. Images of unequal size are
// compared only over their shared length.
int differingPixels(const Rgba8Image& a, const Rgba8Image& b) {
  int n = 0;
  for (std::size_t i = 0; i + 3 < a.pixels.size() && i + 3 < b.pixels.size(); i += 4)
    if (a.pixels[i] != b.pixels[i] || a.pixels[i + 1] != b.pixels[i + 1] || a.pixels[i + 2] != b.pixels[i + 2]) ++n;
  return n;
}

class PosedFigure : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowSettings ws;
    ws.width = 64;
    ws.height = 64;
    ws.hidden = true;
    std::string why;
    window_ = Window::open(ws, &why);
    ASSERT_TRUE(window_) << why;
    std::string error;
    auto m = Model::load(std::string(WW_SOURCE_DIR) + "/content/models/infantry.glb", &error);
    ASSERT_TRUE(m) << error;
    model_ = std::move(*m);
    Diagnostics diag;
    // The graph has no parameters or transitions, so the state changes through play alone. Only
    // Walk is marked as looping; the tests ask for DeathBackward at 1.0, the end of its length.
    auto graph = AnimGraph::parseText(
        R"({"parameters": {}, "layers": [{"name": "Base", "default": "Walk", "states": [
             {"name": "Walk", "length": 1.0, "loop": true},
             {"name": "DeathBackward", "length": 1.2}]}]})",
        diag, "figure");
    ASSERT_TRUE(graph) << diag.count();
    graph_ = std::make_shared<const AnimGraph>(std::move(*graph));

    renderer_ = std::make_unique<GlRenderer>(runtime_);
    ASSERT_TRUE(renderer_->ready()) << renderer_->error();
    RenderSystem::of(runtime_).setRenderer(renderer_.get());
    // Seen from in front, two and a half metres up the figure's axis, six metres away.
    Object* camObj = runtime_.createObject("Camera");
    camObj->transform().setPosition({0, 1, -6});
    camera_ = camObj->addComponent<Camera>();
    // 0.9 of 255 is 229.5, the 230 that outlineOf takes for background: change the two together.
    camera_->background = Color(0.9f, 0.9f, 0.9f, 1);
    runtime_.createObject("Sun")->addComponent<Light>();
    Object* figure = runtime_.createObject("Figure");
    view_ = figure->addComponent<ModelView>();
    view_->model = Asset<Model>(&model_);
    auto side = std::make_shared<Material>();
    side->setColor(Color(0.8f, 0.1f, 0.1f, 1));
    view_->sideMaterial = side;
    animator_ = figure->addComponent<Animator>();
    animator_->setController(graph_);
    skin_ = figure->addComponent<SkinnedMesh>();
  }
  void TearDown() override {
    // A failed ASSERT in SetUp skips the test body but not TearDown, so renderer_ can still be
    // null here. The render system holds a plain pointer, which is cleared before the fixture
    // destroys the renderer.
    if (renderer_) RenderSystem::of(runtime_).setRenderer(nullptr);
  }

  // The time is a share of the state's length: 0.25 of Walk is 0.25 s, 1.0 of DeathBackward is 1.2
  // s.
  Rgba8Image shoot(const char* state, float normalizedTime, SkinQuality quality) {
    animator_->play(state, 0, normalizedTime);
    skin_->quality = quality;
    return RenderSystem::of(runtime_).renderer().captureCamera(*camera_, kW, kH);
  }

  // Members are destroyed in reverse order, so the renderer goes before the runtime it was built
  // on, and the window goes last.
  std::unique_ptr<Window> window_;
  Runtime runtime_;
  Model model_;
  std::shared_ptr<const AnimGraph> graph_;
  std::unique_ptr<GlRenderer> renderer_;
  Camera* camera_ = nullptr;
  ModelView* view_ = nullptr;
  Animator* animator_ = nullptr;
  SkinnedMesh* skin_ = nullptr;
};

TEST_F(PosedFigure, WalkingAndDeadGiveTwoSilhouettes) {
  const Outline walk = outlineOf(shoot("Walk", 0.25f, SkinQuality::Bone4));
  const Outline dead = outlineOf(shoot("DeathBackward", 1.0f, SkinQuality::Bone4));
  ASSERT_GT(walk.pixels, 200) << "the figure is drawn";
  ASSERT_GT(dead.pixels, 100);
  // Upright: about 1.9 m at about 29 pixels a metre. Lying on its back towards the camera: low.
  EXPECT_GT(walk.height(), 45);
  // Integer arithmetic: a walker 60 rows high asks for fewer than 40.
  EXPECT_LT(dead.height(), walk.height() * 2 / 3);
  EXPECT_LE(dead.bottom, walk.bottom - 15) << "the dead figure's top is well below the walker's head";
}

TEST_F(PosedFigure, SkinQualityChangesTheWeightsNotTheOutline) {
  const Rgba8Image four = shoot("Walk", 0.25f, SkinQuality::Bone4);
  const Rgba8Image one = shoot("Walk", 0.25f, SkinQuality::Bone1);
  const Outline a = outlineOf(four), b = outlineOf(one);
  EXPECT_GT(differingPixels(four, one), 0) << "the blended vertices follow one bone at the lower quality";
  // Three pixels are about 10 cm at 29 pixels a metre.
  EXPECT_LE(std::abs(a.top - b.top), 3);
  EXPECT_LE(std::abs(a.bottom - b.bottom), 3);
  EXPECT_LE(std::abs(a.left - b.left), 3);
  EXPECT_LE(std::abs(a.right - b.right), 3);
}

TEST_F(PosedFigure, ACarriedRifleGoesDownWithTheFigure) {
  std::string error;
  auto rifleModel = Model::load(std::string(WW_SOURCE_DIR) + "/content/models/rifle.glb", &error);
  ASSERT_TRUE(rifleModel) << error;
  Object* rifle = runtime_.createObject("Rifle");
  rifle->setParent(&view_->object(), false);
  rifle->transform().setLocalPosition({0.25f, 1.5f, 0.35f});  // at a standing soldier's right shoulder
  ModelView* carried = rifle->addComponent<ModelView>();
  carried->model = Asset<Model>(&*rifleModel);
  carried->carrier = view_;
  carried->carrierNode = "ArmR";
  const Outline held = outlineOf(shoot("DeathBackward", 1.0f, SkinQuality::Bone4));
  // Without a carrier the rifle is placed by its own transform again, 1.5 m above the figure's
  // origin. Each outline covers figure and rifle together, and its highest row tells the two cases
  // apart.
  carried->carrier = nullptr;
  const Outline floating = outlineOf(shoot("DeathBackward", 1.0f, SkinQuality::Bone4));
  // Carried by the arm it lies down with the figure; left in place it stays at shoulder height.
  EXPECT_GE(floating.bottom, held.bottom + 8);
}

}  // namespace
