/*
 * Writes a small content folder to disk and runs the real content loader on it. One test loads a
 * scene and follows its references from scene to material to texture, checking that objects, sky
 * and sprite end up with the same loaded assets. The other puts mistakes into several files and
 * checks that each is reported. In both, the render types are registered and the files written
 * before the content is opened, and the folder is removed at the end.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/content/content.hpp"
#include "engine/io/files.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/register.hpp"
#include "engine/render/render_assets.hpp"
#include "engine/render/render_system.hpp"

using namespace eng;

namespace {

// Build it inside a running test, because current_test_info() is null elsewhere. Declared before
// Runtime and Content, it is destroyed after them, so the files stay in place as long as something
// may read them.
struct Folder {
  // One folder per test and process: ctest runs the tests of this file side by side.
  std::filesystem::path root = std::filesystem::temp_directory_path() /
                               ("ww_render_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                "_" + std::to_string(::getpid()));
  Folder() {
    // The error_code form does not throw. The constructor uses it to clear what an earlier process
    // with the same id may have left, and in the destructor an exception would end the program.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    for (const char* d : {"textures", "materials", "sprites", "targets", "scenes"})
      std::filesystem::create_directories(root / d);
    put("project.json", "{}");
    Texture t(4, 2, Color(1, 1, 1, 1));
    // One black pixel in a white picture, so a test can tell that this file was loaded and which
    // corner is (0, 0).
    t.setPixel(0, 0, Color(0, 0, 0, 1));
    const auto png = *png::encode(t);
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything reads it.
    std::ofstream(root / "textures/grass.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  // A stream does not create folders, and a failed open goes unreported here, so a new subfolder
  // must first be added to the constructor's list.
  void put(const std::string& rel, const std::string& text) const { std::ofstream(root / rel) << text; }
};

}  // namespace

TEST(RenderContent, AssetsLoadOnceAndSceneLookComesFromTheSceneFile) {
  // The scene names its components by type, so the types are registered before it is loaded.
  registerRenderTypes();
  Folder f;
  f.put("materials/ground.mat.json", R"({"shader": "Legacy Shaders/Diffuse", "colors": {"_Color": [0.5, 0.5, 0.5, 1]},
      "textures": {"_MainTex": {"texture": "textures/grass.png", "scale": [8, 8]}}})");
  f.put("sprites/dot.sprite.json", R"({"texture": "textures/grass.png", "rect": [0, 0, 2, 2], "pixelsPerUnit": 2})");
  f.put("targets/scope.target.json", R"({"width": 256, "height": 256})");
  f.put("scenes/Scene_Look.scene.json", R"({"name": "Scene_Look",
      "render": {"fog": {"on": true, "mode": "Linear", "color": [0, 0.78, 1, 1], "density": 0.0006},
                 "ambient": [0.5, 0.5, 0.5, 1], "sky": {"asset": "materials/ground.mat.json"}},
      "objects": [
        {"id": 1, "name": "A", "components": {"MeshHolder": {"mesh": "box"},
                                              "MeshRenderer": {"materials": [{"asset": "materials/ground.mat.json"}]}}},
        {"id": 2, "name": "B", "components": {"MeshRenderer": {"materials": [{"asset": "materials/ground.mat.json"}]},
                                              "Camera": {"isMain": true, "fieldOfView": 30, "viewport": [0, 0, 0.5, 1],
                                                         "target": {"asset": "targets/scope.target.json"}}}}]})");
  Runtime runtime;
  Content content(runtime, f.root, ContentOptions{true, true});
  RenderSystem& rs = RenderSystem::of(runtime);
  ASSERT_TRUE(content.registerScene("scenes/Scene_Look.scene.json"));
  ASSERT_TRUE(runtime.scenes().loadNow("Scene_Look"));
  // Turns each diagnostic into a failure of its own, so a broken load shows its reasons beside the
  // failed checks below.
  for (const std::string& line : content.diagnostics().lines()) ADD_FAILURE() << line;

  const SceneLook& look = rs.look();
  EXPECT_TRUE(look.fog.on);
  EXPECT_EQ(look.fog.mode, FogMode::Linear);
  EXPECT_EQ(look.fog.color, Color(0, 0.78f, 1, 1));
  EXPECT_EQ(look.ambient, Color(0.5f, 0.5f, 0.5f, 1));
  ASSERT_TRUE(look.sky);

  auto* a = findByName("A")->getComponent<MeshRenderer>();
  auto* b = findByName("B")->getComponent<MeshRenderer>();
  ASSERT_TRUE(a->sharedMaterial());
  // Compares pointers, not contents: the scene names this file three times, for A, B and the sky,
  // and one object must serve them.
  EXPECT_EQ(a->sharedMaterial(), b->sharedMaterial());  // one material for the run
  EXPECT_EQ(a->sharedMaterial(), look.sky);
  EXPECT_EQ(a->sharedMaterial()->shader(), "Legacy Shaders/Diffuse");
  EXPECT_EQ(a->sharedMaterial()->textureScale("_MainTex"), Vec2(8, 8));
  ASSERT_TRUE(a->sharedMaterial()->mainTexture());
  EXPECT_EQ(a->sharedMaterial()->mainTexture()->getPixel(0, 0), Color(0, 0, 0, 1));
  EXPECT_NE(a->mesh(), nullptr);

  Camera* cam = Camera::primary();
  ASSERT_NE(cam, nullptr);
  ASSERT_TRUE(cam->target);
  // The viewport is a fraction of the camera's target, not of a window: half of 256 wide and the
  // full 256 high gives 128 x 256.
  EXPECT_EQ(cam->pixelRect(), Rect(0, 0, 128, 256));
  auto sprite = RenderAssets::instance().sprite("sprites/dot.sprite.json");
  ASSERT_TRUE(sprite);
  // A rect of 2 x 2 pixels at 2 pixels per unit is 1 x 1 unit.
  EXPECT_EQ(sprite->size(), Vec2(1, 1));
  // The sprite was not part of the scene, yet asking for it later finds the texture that the
  // material had already loaded.
  EXPECT_EQ(sprite->texture, a->sharedMaterial()->mainTexture());
}

TEST(RenderContent, TheContentCheckReadsRenderAssetsAndSceneLooksStrictly) {
  registerRenderTypes();
  Folder f;
  // The misspelt key must be reported, not skipped, as a skipped one would leave the material
  // without its colours unnoticed.
  f.put("materials/bad.mat.json", R"({"shader": "Standard", "colours": {}})");
  f.put("materials/missing.mat.json", R"({"textures": {"_MainTex": {"texture": "textures/none.png"}}})");
  f.put("sprites/bad.sprite.json", R"({"rect": [0, 0, 1, 1]})");
  f.put("scenes/Scene_Bad.scene.json", R"({"name": "Scene_Bad", "render": {"fog": {"mode": "Cloudy"}}, "objects": []})");
  Runtime runtime;
  Content content(runtime, f.root, ContentOptions{true, true});
  // No scene is registered or loaded here; the check finds the files by itself. The exact count
  // also notices an extra complaint, which the text search below would miss.
  EXPECT_EQ(content.checkAll(), 5);
  // Joined into one text so that the search does not depend on the order in which files are
  // checked.
  std::string all;
  for (const std::string& line : content.diagnostics().lines()) all += line + "\n";
  for (const char* expected : {"materials/bad.mat.json: unknown key 'colours'", "materials/missing.mat.json",
                               "sprites/bad.sprite.json: a sprite needs a \"texture\"",
                               "scenes/Scene_Bad.scene.json: render", "Cloudy"})
    EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;
}
