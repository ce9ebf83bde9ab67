// The shipped sandbox scene's line tools and poles: two catalogue poles get a sagging cable, and a trench
// drawn with the scene's trench tool lays pieces whose cutters run at once and whose refill runs when a piece
// is deleted. (The shipped map's samples lie 12.5 m apart, too far for a 3 m trench to show in its heights;
// the stamps themselves are tested on fine terrains with the terrain code.)
#include <gtest/gtest.h>

#include <memory>

#include "core/game_controller.hpp"
#include "core/saved_values.hpp"
#include "engine/app/app.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_backend.hpp"
#include "engine/render/camera.hpp"
#include "sandbox/cable_rig.hpp"
#include "sandbox/pole_controller.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "sandbox/sandbox_history.hpp"
#include "sandbox/sandbox_item.hpp"
#include "sandbox/trench_builder.hpp"
#include "sandbox/trench_manager.hpp"

namespace game {
void registerGameTypes();
namespace {

class ShippedLineTools : public ::testing::Test {
 protected:
  void SetUp() override {
    SavedValues::restoreStartValues();
    registerGameTypes();
    savedNextId_ = SandboxHistory::_nextId;
    eng::AppConfig cfg;
    cfg.frameDt = 0.02f;
    cfg.contentRoot = WW_SOURCE_DIR "/content";
    cfg.contentOptions.strict = true;
    cfg.firstScene = "Scene_Sandbox";
    cfg.playServices = true;
    app_ = std::make_unique<eng::App>(cfg);
    ASSERT_TRUE(app_->start());
    input_ = &eng::Input::current()->scripted();
    app_->run(80);  // past the hub's late start and the moment cutters may stamp
  }
  void TearDown() override {
    app_.reset();
    SandboxHistory::_nextId = savedNextId_;
    SavedValues::restoreStartValues();
  }
  GameController& hub() { return *GameController::_I; }
  SandboxController& sandbox() { return *hub().SandboxController(); }
  const SandboxItem* entry(const std::string& name) {
    for (const auto& e : sandbox()._ListOfSandboxItem)
      if (e && e->_NameOfItem == name) return e.get();
    return nullptr;
  }
  eng::Vec2 screenOf(const eng::Vec3& world) {
    const eng::Vec3 s = sandbox()._RtsCamera.get()->worldToScreenPoint(world);
    return {s.x, s.y};
  }

  std::unique_ptr<eng::App> app_;
  eng::ScriptedInput* input_ = nullptr;
  int savedNextId_ = 0;
};

TEST_F(ShippedLineTools, TwoPolesGetASaggingCable) {
  const SandboxItem* pole = entry("Pole");
  ASSERT_TRUE(pole && pole->_SandboxPrefab);
  eng::instantiate(*pole->_SandboxPrefab, {0, 5, 0}, eng::Quat(1, 0, 0, 0));
  eng::instantiate(*pole->_SandboxPrefab, {30, 5, 0}, eng::Quat(1, 0, 0, 0));
  app_->run(1);
  ASSERT_EQ(hub()._CableInstances.size(), 1u);
  const CableRig* rig = hub()._CableInstances[0]->getComponent<CableRig>();
  ASSERT_NE(rig, nullptr);
  ASSERT_EQ(rig->middleBones.size(), 6u);
  const float anchor = rig->boneStart->transform().position().y;
  EXPECT_LT(rig->middleBones[2]->transform().position().y, anchor - 2.0f);
}

TEST_F(ShippedLineTools, ATrenchCutsTheMapAndADeletedPieceIsFilledAgain) {
  ASSERT_NE(hub()._TrenchManager.get(), nullptr);
  hub()._TrenchManager->CreateTrench(0);
  app_->run(1);
  input_->mouseDown(0, screenOf({0, 5, 0}));
  app_->run(1);
  for (float x = 0.5f; x <= 7.01f; x += 0.5f) {
    input_->mouseMove(screenOf({x, 5, 0}));
    app_->run(1);
  }
  input_->mouseUp(0, screenOf({7, 5, 0}));
  app_->run(3);
  std::vector<TrenchBuilder*> pieces;
  for (TrenchBuilder* t : eng::findObjectsOfType<TrenchBuilder>())
    if (!t->object().isDestroying()) pieces.push_back(t);
  ASSERT_EQ(pieces.size(), 2u);
  for (TrenchBuilder* p : pieces) {
    EXPECT_EQ(p->object().childCount(), 4u);  // the cutter under the piece has stamped and gone
    EXPECT_EQ(p->transform().forward().x > 0.99f, true);
  }
  eng::Object* refill = pieces[0]->_TerrainCutterInvert.get();
  ASSERT_NE(refill, nullptr);
  EXPECT_FALSE(refill->activeSelf());
  eng::destroy(&pieces[0]->object());
  app_->run(1);
  EXPECT_EQ(refill->parent(), nullptr);
  EXPECT_TRUE(refill->activeSelf());
  app_->run(2);
  EXPECT_EQ(hub()._TrenchManager->_TrenchBuilders.size(), 1u);
  bool refillLeft = false;
  for (eng::Object* o : app_->runtime().objects())
    refillLeft |= o && o->name() == "Terrain Cutter Invert" && o->parent() == nullptr && !o->isDestroying();
  EXPECT_FALSE(refillLeft);  // it stamped once and removed itself
}

}  // namespace
}  // namespace game
