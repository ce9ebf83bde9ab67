// Rigid models in the window: a node tied to an object of the simulation turns with it about its own pivot,
// the stand-ins of a view are hidden with everything below them, and many views of one model cost one draw
// per mesh however many there are.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/present/gl_renderer.hpp"
#include "engine/present/window.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_holder.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/model.hpp"
#include "engine/render/model_view.hpp"
#include "engine/render/render_system.hpp"
#include "engine/runtime/runtime.hpp"

using namespace eng;

namespace {

constexpr int kW = 200, kH = 200;

// The highest row (rows bottom first, as captured) with a pixel that is not the background; -1 for none.
int topRow(const Rgba8Image& img) {
  for (int y = img.height - 1; y >= 0; --y)
    for (int x = 0; x < img.width; ++x) {
      const std::uint8_t* p = &img.pixels[static_cast<std::size_t>((y * img.width + x) * 4)];
      if (std::abs(p[0] - 230) + std::abs(p[1] - 230) + std::abs(p[2] - 230) >= 30) return y;
    }
  return -1;
}

int pixelsNear(const Rgba8Image& img, int r, int g, int b) {
  int n = 0;
  for (std::size_t i = 0; i + 3 < img.pixels.size(); i += 4)
    if (std::abs(img.pixels[i] - r) + std::abs(img.pixels[i + 1] - g) + std::abs(img.pixels[i + 2] - b) < 40) ++n;
  return n;
}

class ModelParts : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowSettings ws;
    ws.width = kW;
    ws.height = kH;
    ws.hidden = true;
    std::string why;
    window_ = Window::open(ws, &why);
    ASSERT_TRUE(window_) << why;
    renderer_ = std::make_unique<GlRenderer>(runtime_);
    ASSERT_TRUE(renderer_->ready()) << renderer_->error();
    RenderSystem::of(runtime_).setRenderer(renderer_.get());
    runtime_.createObject("Sun")->addComponent<Light>();
  }
  void TearDown() override {
    if (renderer_) RenderSystem::of(runtime_).setRenderer(nullptr);
  }

  Model load(const char* name) {
    std::string error;
    auto m = Model::load(std::string(WW_SOURCE_DIR) + "/content/models/" + name, &error);
    EXPECT_TRUE(m) << error;
    return m ? std::move(*m) : Model();
  }

  Camera* camera(const Vec3& at, const Vec3& euler) {
    Object* o = runtime_.createObject("Camera");
    o->transform().setPosition(at);
    o->transform().setEulerAngles(euler);
    Camera* c = o->addComponent<Camera>();
    c->background = Color(0.9f, 0.9f, 0.9f, 1);
    return c;
  }

  Rgba8Image shoot(const Camera& c) { return RenderSystem::of(runtime_).renderer().captureCamera(c, kW, kH); }

  std::unique_ptr<Window> window_;
  Runtime runtime_;
  std::unique_ptr<GlRenderer> renderer_;
};

TEST_F(ModelParts, ATiedNodeTurnsWithItsObjectAboutItsPivot) {
  Model gun = load("field_gun.glb");
  Object* root = runtime_.createObject("Gun");
  Object* barrel = runtime_.createObject("Barrel");
  barrel->setParent(root, false);
  barrel->transform().setLocalPosition({0, 1, 0});
  ModelView* view = root->addComponent<ModelView>();
  view->model = Asset<Model>(&gun);
  // Seen from its left, level with the barrel, five metres off: the shield's top is the highest point.
  const Camera& cam = *camera({-5, 1, 0.8f}, {0, 90, 0});

  const int level = topRow(shoot(cam));
  ASSERT_GT(level, 0) << "the gun is drawn";
  barrel->transform().setLocalEulerAngles({-30, 0, 0});
  EXPECT_EQ(topRow(shoot(cam)), level) << "an object the view does not tie leaves the model as it is";

  view->poses.push_back({"Barrel", Ref<Object>(barrel)});
  const int raised = topRow(shoot(cam));
  // The 2.2 m of tube ahead of the pivot rise 1.1 m at 30 degrees, half a metre over the shield: some 18
  // pixels at 35 a metre.
  EXPECT_GT(raised, level + 10);
  view->poses.push_back({"NoSuchNode", Ref<Object>(barrel)});
  EXPECT_EQ(topRow(shoot(cam)), raised) << "a node the model lacks is passed over";
}

TEST_F(ModelParts, StandInsHideWithWhatLiesBelowThem) {
  Model crate = load("crate.glb");
  Object* root = runtime_.createObject("Prop");
  root->transform().setPosition({0, 0, 0});
  Object* standIn = runtime_.createObject("Box");
  standIn->setParent(root, false);
  Object* part = runtime_.createObject("Part");
  part->setParent(standIn, false);
  part->transform().setLocalPosition({0, 1.5f, 0});
  auto red = std::make_shared<Material>();
  red->setColor(Color(0.9f, 0.05f, 0.05f, 1));
  for (Object* o : {standIn, part}) {
    o->addComponent<MeshHolder>()->setSharedMesh(std::make_shared<Mesh>(Mesh::primitive(PrimitiveType::Box)));
    o->addComponent<MeshRenderer>()->setSharedMaterial(red);
  }
  const Camera& cam = *camera({0, 1, -6}, {0, 0, 0});
  ASSERT_GT(pixelsNear(shoot(cam), 230, 13, 13), 200) << "both red boxes drawn before a view hides them";

  ModelView* view = root->addComponent<ModelView>();
  view->model = Asset<Model>(&crate);
  view->standIns.push_back(Ref<Object>(standIn));
  const Rgba8Image shot = shoot(cam);
  EXPECT_LT(pixelsNear(shot, 230, 13, 13), 5) << "the stand-in and the part below it are hidden";
  EXPECT_GT(topRow(shot), 0) << "the crate is drawn in their place";
}

TEST_F(ModelParts, ManyViewsOfOneModelDrawOncePerMesh) {
  Model rifle = load("rifle.glb");
  constexpr int kRows = 6, kColumns = 8;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      Object* o = runtime_.createObject("Rifle");
      o->transform().setPosition({static_cast<float>(c) * 0.25f - 0.9f, static_cast<float>(r) * 0.25f - 0.6f, 0});
      o->transform().setEulerAngles({0, 90, 0});
      o->addComponent<ModelView>()->model = Asset<Model>(&rifle);
    }
  camera({0, 0, -3}, {0, 0, 0});
  RenderSystem& rs = RenderSystem::of(runtime_);
  rs.setScreenSize(kW, kH);
  RenderView view;
  rs.buildView(view);
  renderer_->draw(view);
  const GlRenderer::Counts& counts = renderer_->lastCounts();
  EXPECT_EQ(counts.models, kRows * kColumns);
  EXPECT_EQ(counts.meshes, static_cast<int>(rifle.meshes().front().parts.size())) << "one draw per mesh part";
  // Every rifle is there: the rows of the grid each show wood.
  const Rgba8Image shot = renderer_->readScreen(kW, kH);
  int rowsWithRifles = 0;
  for (int y = 0; y < kH; ++y) {
    bool any = false;
    for (int x = 0; x < kW && !any; ++x) {
      const std::uint8_t* p = &shot.pixels[static_cast<std::size_t>((y * kW + x) * 4)];
      any = std::abs(p[0] - 230) + std::abs(p[1] - 230) + std::abs(p[2] - 230) >= 30;
    }
    rowsWithRifles += any ? 1 : 0;
  }
  EXPECT_GT(rowsWithRifles, kRows * 4);
}

}  // namespace
