// Object ids across scene loads, the map's own content objects, and the shipped catalogue entries.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/game_controller.hpp"
#include "core/game_types.hpp"
#include "core/saved_values.hpp"
#include "engine/app/app.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/content/content.hpp"
#include "engine/runtime/runtime.hpp"
#include "sandbox/item.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "sandbox/sandbox_default_level_objects.hpp"
#include "sandbox/sandbox_history.hpp"
#include "sandbox/sandbox_item.hpp"
#include "sandbox/sandbox_scene_objects_loaded_setter.hpp"
#include "units/soldier_ww1.hpp"

namespace game {
namespace {

class SandboxIds : public ::testing::Test {
 protected:
  void SetUp() override {
    SavedValues::restoreStartValues();
    savedNextId_ = SandboxHistory::_nextId;
    SandboxHistory::_nextId = 0;
    registerGameTypes();
    app_ = std::make_unique<eng::App>(eng::AppConfig{});
    ASSERT_TRUE(app_->start());
    // A sandbox map (its hub holds the editor, without which items leave their objects) with content
    // objects: two items with a marker between them that is no item. With `clearsFlag`, content in front
    // of them says the map's objects are to appear again.
    for (const bool clearsFlag : {false, true})
      runtime().scenes().add(clearsFlag ? "Fresh Map" : "Map", [clearsFlag](eng::Runtime& r) {
        r.createObject("Hub")->addComponent<GameController>()->_SandboxController =
            r.createObject("Sandbox")->addComponent<SandboxController>();
        if (clearsFlag) r.createObject("Setter")->addComponent<SandboxSceneObjectsLoadedSetter>();
        eng::Object* defaults = r.createObject("Defaults");
        defaults->addComponent<SandboxDefaultLevelObjects>();
        r.createObject("Bunker", defaults)->addComponent<Item>()->_Id = 40;
        r.createObject("Marker", defaults);
        r.createObject("Fence", defaults)->addComponent<Item>()->_Id = 41;
      });
  }
  void TearDown() override {
    app_.reset();
    SandboxHistory::_nextId = savedNextId_;
    SavedValues::restoreStartValues();
  }
  eng::Runtime& runtime() { return app_->runtime(); }
  void open(const char* map) {
    runtime().scenes().loadNow(map);
    app_->run(2);  // started, and what went is gone
  }
  std::vector<int> contentIds() {
    std::vector<int> ids;
    for (Item* i : runtime().findObjectsOfType<Item>()) ids.push_back(i->_Id);
    return ids;
  }

  std::unique_ptr<eng::App> app_;
  int savedNextId_ = 0;
};

TEST_F(SandboxIds, ContentObjectsAppearOnceNumberedAndNewIdsFollowThemAcrossLoads) {
  open("Map");
  EXPECT_EQ(contentIds(), (std::vector<int>{0, 1}));
  EXPECT_TRUE(SavedValues::_SandboxLevelObjectsLoaded);
  EXPECT_EQ(SandboxHistory::GenerateId(), 2) << "the first placed object would otherwise share id 0";

  open("Map");  // a save, the auto-save or the way back from a battle
  EXPECT_TRUE(contentIds().empty());
  EXPECT_TRUE(runtime().findObjectsOfType<SandboxDefaultLevelObjects>().empty());
  EXPECT_EQ(SandboxHistory::GenerateId(), 3);

  open("Fresh Map");
  EXPECT_EQ(contentIds(), (std::vector<int>{0, 1}));
  EXPECT_EQ(SandboxHistory::GenerateId(), 4) << "a counter already past the content ids keeps counting";
}

TEST_F(SandboxIds, TheSetterWritesItsValueWhenEnabled) {
  SavedValues::_SandboxLevelObjectsLoaded = false;
  eng::Object* o = runtime().createObject("Setter");
  o->setActive(false);
  auto* setter = o->addComponent<SandboxSceneObjectsLoadedSetter>();
  setter->SandboxLevelObjectsLoadedSetTo = true;
  EXPECT_FALSE(SavedValues::_SandboxLevelObjectsLoaded);
  o->setActive(true);
  EXPECT_TRUE(SavedValues::_SandboxLevelObjectsLoaded);
}

TEST(SandboxCatalogueContent, ShippedEntriesPlaceAPropWithAnItemAndAUnit) {
  eng::registerEngineTypes();
  registerGameTypes();
  eng::Runtime runtime;
  eng::Content content{runtime, WW_SOURCE_DIR "/content", eng::ContentOptions{true, false}};
  ASSERT_TRUE(content.loadProject());
  const eng::Asset<SandboxItem> crate = content.record<SandboxItem>("records/sandbox/crate.rec.json");
  const eng::Asset<SandboxItem> rifleman = content.record<SandboxItem>("records/sandbox/allied_infantryman.rec.json");
  ASSERT_TRUE(crate && rifleman);
  ASSERT_TRUE(crate->_SandboxPrefab && crate->_SandboxPrefabPlacing);
  ASSERT_TRUE(rifleman->_SandboxPrefab && rifleman->_SandboxPrefabPlacing);
  EXPECT_TRUE(crate->_SandboxPrefab->getComponent<Item>());
  EXPECT_TRUE(rifleman->_SandboxPrefab->getComponent<SoldierWW1>());
  EXPECT_FALSE(rifleman->_RotationByTerain);
  // One record per path: the catalogue finds an object's entry by identity.
  const std::vector<eng::Asset<SandboxItem>> catalogue = {crate, rifleman};
  const SandboxItem* again = content.record<SandboxItem>("records/sandbox/allied_infantryman.rec.json").get();
  EXPECT_EQ(indexInCatalogue(catalogue, again), 1);
  EXPECT_EQ(indexInCatalogue(catalogue, nullptr), -1);
}

}  // namespace
}  // namespace game
