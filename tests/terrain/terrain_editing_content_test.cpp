// The shipped sandbox scene's terrain-editing screen, driven through its own buttons: it opens over the
// editor with its tutorial, a stroke sculpts the map, the undo button takes it back, the texts carry all
// 24 languages, and closing hands the view back to the strategy camera.
#include <gtest/gtest.h>

#include <memory>

#include "core/saved_values.hpp"
#include "engine/app/app.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_backend.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/ui/ui_button.hpp"
#include "frontend/localization_text.hpp"
#include "terrain/editing/terrain_editing_screen.hpp"
#include "tests/support/shared_data_folder.hpp"

namespace game {
void registerGameTypes();
namespace {

class ShippedTerrainEditing : public ::testing::Test {
 protected:
  void SetUp() override {
    SavedValues::restoreStartValues();
    registerGameTypes();
    // The terrain store keeps the first data folder it sees for the whole process.
    app_ = std::make_unique<eng::App>(testing::sandboxSceneConfig());
    ASSERT_TRUE(app_->start());
    input_ = &eng::Input::current()->scripted();
    app_->run(80);
  }
  void TearDown() override {
    app_.reset();
    SavedValues::restoreStartValues();
  }
  void click(eng::Vec2 p) {
    input_->mouseMove(p);
    input_->click(0, p);
    app_->run(3);
  }
  eng::Object* named(const std::string& name) {
    for (eng::Object* o : app_->runtime().objects())
      if (o->name() == name && !o->isDestroying()) return o;
    return nullptr;
  }

  std::unique_ptr<eng::App> app_;
  eng::ScriptedInput* input_ = nullptr;
};

TEST_F(ShippedTerrainEditing, OpenSculptUndoAndClose) {
  TerrainEditingScreen* screen = app_->runtime().findObjectOfType<TerrainEditingScreen>(true);
  ASSERT_NE(screen, nullptr);
  eng::Object* strategy = named("RTS Camera");
  ASSERT_NE(strategy, nullptr);
  eng::Object* toolbarButton = named("Delete Tool Button");
  eng::Object* editModePanel = named("Edit Mode Panel");  // shut until the edit tool opens it
  ASSERT_TRUE(toolbarButton && editModePanel);
  ASSERT_TRUE(toolbarButton->activeSelf());
  ASSERT_FALSE(editModePanel->activeSelf());
  click({1440, 50});  // the terrain button
  ASSERT_TRUE(screen->object().activeInHierarchy());
  EXPECT_FALSE(toolbarButton->activeSelf());
  EXPECT_TRUE(SavedValues::_IsProEditing);
  EXPECT_FALSE(strategy->activeSelf());
  eng::Object* tutorial = named("Terrain Editing Tutorial");
  ASSERT_NE(tutorial, nullptr);
  EXPECT_TRUE(tutorial->activeSelf());
  click({960, 460});  // its button
  EXPECT_FALSE(tutorial->activeSelf());

  const eng::Transform* canvas = screen->transform().parent();
  ASSERT_NE(canvas, nullptr);
  int texts = 0;
  for (LocalizationText* text : app_->runtime().findObjectsOfType<LocalizationText>(true)) {
    if (!text->transform().isChildOf(*canvas)) continue;
    ++texts;
    for (int language = 0; language < kLanguageCount; ++language)
      EXPECT_FALSE(text->textOf(language).empty()) << text->_Key << " " << language;
  }
  EXPECT_GE(texts, 14);

  eng::Terrain* terrain = screen->GameTerrain();
  ASSERT_NE(terrain, nullptr);
  const eng::HeightGrid before = terrain->terrainData().heights();
  eng::UiButton* undo = screen->_UndoButton.get();
  ASSERT_NE(undo, nullptr);
  EXPECT_FALSE(undo->interactable);
  screen->SetBrushSize(40);
  screen->SetBrushStrength(1);
  const eng::Vec2 ground{1200, 500};
  input_->mouseMove(ground);
  input_->mouseDown(0, ground);
  app_->run(10);
  input_->mouseUp(0, ground);
  app_->run(2);
  EXPECT_FALSE(terrain->terrainData().heights() == before);
  EXPECT_TRUE(undo->interactable);
  click({1590, 50});  // undo
  EXPECT_TRUE(terrain->terrainData().heights() == before);

  click({1820, 1030});  // close
  EXPECT_FALSE(screen->object().activeInHierarchy());
  EXPECT_FALSE(SavedValues::_IsProEditing);
  EXPECT_TRUE(strategy->activeSelf());
  EXPECT_TRUE(toolbarButton->activeSelf());  // the panels come back as they were, no more
  EXPECT_FALSE(editModePanel->activeSelf());
}

}  // namespace
}  // namespace game
