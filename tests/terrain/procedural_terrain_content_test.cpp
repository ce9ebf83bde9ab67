// The shipped sandbox scene's terrain generator, driven through its own buttons: the overview and back
// buttons move the editing camera, a generation rebuilds and paints the
// map behind the overlay and leaves the terrain-editing undo history empty, the trees come as placed items
// from the catalogue, and clearing the map removes them.
#include <gtest/gtest.h>

#include <memory>

#include "core/saved_values.hpp"
#include "engine/app/app.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_slider.hpp"
#include "sandbox/item.hpp"
#include "terrain/editing/terrain_editing_screen.hpp"
#include "terrain/procedural_terrain_runtime.hpp"
#include "tests/support/shared_data_folder.hpp"

namespace game {
// Declared outside the unnamed namespace on purpose: inside it, the name would mean a separate
// function local to this file, without a definition.
void registerGameTypes();
namespace {

class ShippedTerrainGenerator : public ::testing::Test {
 protected:
  void SetUp() override {
    // The saved values are static and may carry changes from an earlier test, so they are reset
    // before the app reads them.
    SavedValues::restoreStartValues();
    registerGameTypes();
    eng::AppConfig cfg;
    cfg.frameDt = 0.02f;
    cfg.dataFolder = testing::sharedDataFolder();
    cfg.contentRoot = WW_SOURCE_DIR "/content";
    cfg.contentOptions.strict = true;
    cfg.firstScene = "Scene_Sandbox";
    cfg.playServices = true;
    app_ = std::make_unique<eng::App>(cfg);
    ASSERT_TRUE(app_->start());
    // 80 frames of 0.02 s give the scene 1.6 s to start up before anything is looked up.
    app_->run(80);
  }
  void TearDown() override {
    // The app goes first, so nothing it writes while shutting down can survive the reset.
    app_.reset();
    SavedValues::restoreStartValues();
  }
  eng::Object* named(const std::string& name) {
    for (eng::Object* o : app_->runtime().objects())
      if (o && o->name() == name && !o->isDestroying()) return o;
    return nullptr;
  }
  void press(const std::string& button) {
    eng::Object* o = named(button);
    // A failed assertion leaves this helper only, not the test that called it.
    ASSERT_NE(o, nullptr) << button;
    o->getComponent<eng::UiButton>()->click();
  }

  std::unique_ptr<eng::App> app_;
};

TEST_F(ShippedTerrainGenerator, GenerateTreesAndClearThroughTheButtons) {
  auto* generator = app_->runtime().findObjectOfType<ProceduralTerrainRuntime>(true);
  auto* screen = app_->runtime().findObjectOfType<TerrainEditingScreen>(true);
  ASSERT_TRUE(generator && screen);
  ASSERT_EQ(generator->_TerrainSlider.size(), 5u);
  for (const auto& s : generator->_TerrainSlider) ASSERT_TRUE(s);
  screen->OpenTerrainEditing();
  app_->run(2);
  eng::Object* camera = generator->_TerrainEditingCamera.get();
  ASSERT_NE(camera, nullptr);
  // Read after the editing screen has opened, because this is the pose that the back button must
  // restore exactly.
  const eng::Vec3 editingPose = camera->transform().position();

  press("Overview Button");
  EXPECT_EQ(camera->transform().position(), generator->_GeneratingTerrainCamTransform->transform().position());

  // A stroke's undo step belongs to the ground it was made on.
  TerrainEditStep step;
  step.tiles.push_back({0, 0, 1, 1, {0.5f}, {0.6f}});
  screen->history().Record(step);
  ASSERT_EQ(screen->history().stepCount(), 1u);
  eng::Terrain* terrain = generator->EnsureTerrain();
  ASSERT_NE(terrain, nullptr);
  ASSERT_GE(terrain->terrainData().alphamapLayers(), 3);
  // Copies of heights and weights, since the generation changes the terrain in place.
  const eng::HeightGrid before = terrain->terrainData().heights();
  const eng::SplatGrid splat = terrain->terrainData().alphamaps();
  press("Generate Button");
  eng::Object* overlay = generator->_GeneratingScreenOverlay.get();
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(overlay->activeInHierarchy());
  // The ground changes two frames after the press, so three are enough. The overlay stays up a
  // little longer and is gone after 15 more, which is 0.3 s.
  app_->run(3);
  EXPECT_FALSE(terrain->terrainData().heights() == before);
  EXPECT_FALSE(terrain->terrainData().alphamaps() == splat);
  EXPECT_EQ(screen->history().stepCount(), 0u);
  app_->run(15);
  EXPECT_FALSE(overlay->activeInHierarchy());

  press("Trees Button");
  app_->run(1);
  // How many trees appear depends on the generated ground, so the test asks for at least one and
  // checks each of them.
  const auto trees = app_->runtime().findObjectsOfType<Tree>();
  ASSERT_FALSE(trees.empty());
  for (Tree* t : trees) {
    const Item* item = t->getComponent<Item>();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->_ThisItem);
  }

  press("Clear Map Button");
  // Removed objects leave at the end of a frame, so one frame has to pass before the searches.
  app_->run(1);
  EXPECT_TRUE(app_->runtime().findObjectsOfType<Tree>().empty());
  EXPECT_TRUE(app_->runtime().findObjectsOfType<Item>(true).empty());

  press("Generator Back Button");
  EXPECT_EQ(camera->transform().position(), editingPose);
}

}  // namespace
}  // namespace game
