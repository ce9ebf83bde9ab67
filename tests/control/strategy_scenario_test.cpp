// The shipped sample battle played with a mouse, the way the window plays it: desktop controls on, an input
// timeline at the fixed step. A left drag pans the strategy camera along its rail within the stops, the
// wheel zooms in, a click on an own rifleman flies the camera to him and hands him over a second later, and
// Escape gives him back while the camera settles onto its rail again.
#include <gtest/gtest.h>

#include <memory>

#include "control/camera_controls.hpp"
#include "control/desktop_controls.hpp"
#include "core/army.hpp"
#include "core/build_slot.hpp"
#include "core/building_controller.hpp"
#include "control/fps_controller.hpp"
#include "core/game_controller.hpp"
#include "core/game_types.hpp"
#include "core/mode_manager.hpp"
#include "core/ranks.hpp"
#include "core/saved_values.hpp"
#include "engine/app/app.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/content/content.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/transform.hpp"
#include "tests/support/input_timeline.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/soldier_ww1_private.hpp"

namespace game {
namespace {

constexpr float kDt = 1.0f / 64.0f;

class StrategyScenario : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    eng::registerEngineTypes();
    registerGameTypes();
  }
  void SetUp() override {
    SavedValues::restoreStartValues();
    eng::AppConfig cfg;
    cfg.frameDt = kDt;
    cfg.contentRoot = WW_SOURCE_DIR "/content";
    cfg.contentOptions.strict = true;
    cfg.playServices = true;
    cfg.seed = 23;
    app_ = std::make_unique<eng::App>(cfg);
    ASSERT_TRUE(app_->start());
    app_->runtime().addSystem(std::make_unique<DesktopControls>(), DesktopControls::kOrder);
    SavedValues::_Faction = 0;
    SavedValues::_LevelToLoad = "Sample_1";
    SavedValues::_UkSlotUnits = {1, 2, 3, 4, 5, 11};
    SavedValues::_IsTutorialEnded = 1;
    SavedValues::_SetArmy = app_->content()->record<Army>("records/armies/allied.rec.json");
    ASSERT_TRUE(SavedValues::_SetArmy);
    ASSERT_TRUE(app_->runtime().scenes().loadNow("Scene_SampleBattle"));
  }
  void TearDown() override {
    SavedValues::_SetArmy = {};
    app_.reset();
    SavedValues::restoreStartValues();
  }

  eng::Object* find(const std::string& name) const {
    for (eng::Object* o : app_->runtime().objects())
      if (o && o->name() == name) return o;
    return nullptr;
  }
  GameController* hub() const { return GameController::_I.get(); }
  CameraControls* controls() const { return hub()->CameraControls(); }
  eng::Camera* camera() const { return hub()->ModeManager()->GetRtsCamera(); }
  eng::ScriptedInput& script() { return eng::Input::current()->scripted(); }
  // The timeline from the next frame to play.
  test::InputTimeline& next() { return timeline_.frame(timeline_.played()); }
  void play(int frames) {
    timeline_.play(script(), [this] { app_->step(); }, timeline_.played() + frames - 1);
  }
  eng::Vec2 onScreen(const eng::Vec3& world) const {
    const eng::Vec3 s = camera()->worldToScreenPoint(world);
    return {s.x, s.y};
  }
  // An own rifleman alive and well inside the view.
  SoldierWW1_Private* riflemanInView() const {
    for (SoldierWW1_Private* p : eng::findObjectsOfType<SoldierWW1_Private>()) {
      if (p->_Faction != GlobalEnums::Faction::Ally || !p->_IsAlive) continue;
      const eng::Vec3 s = camera()->worldToScreenPoint(p->transform().position() + eng::Vec3{0, 1.2f, 0});
      if (s.z > 0 && s.x > 300 && s.x < 1620 && s.y > 150 && s.y < 900) return p;
    }
    return nullptr;
  }

  std::unique_ptr<eng::App> app_;
  test::InputTimeline timeline_{kDt};
};

TEST_F(StrategyScenario, DragPansWheelZoomsAClickTakesARiflemanOverAndEscapeHandsHimBack) {
  play(20);  // the level set-up at 0.2 s
  BuildingController* build = hub()->BuildingController();
  ASSERT_NE(build, nullptr);
  build->SpawnSlotSoldier(0);
  BuildSlot* slot = find("Infantry Flag Mass")->getComponent<BuildSlot>();
  for (int i = 0; i < 6; ++i) slot->CreateSoldier();
  ASSERT_FALSE(slot->_SoldierUnderFlag.empty());
  // The rifleman type gets a bare first-person body, kept under an inactive holder.
  Ranks* rifleman = slot->_SoldierUnderFlag.front()->_Rank.get();
  ASSERT_NE(rifleman, nullptr);
  eng::Object* holder = app_->runtime().createObject("Templates");
  holder->setActive(false);
  eng::Object* bodyObject = app_->runtime().createObject("Body Template");
  bodyObject->transform().setParent(&holder->transform());
  auto* body = bodyObject->addComponent<SoldierWW1_FPS>();
  body->_FpsController = bodyObject->addComponent<FpsController>();
  rifleman->_TemplateForFPS = body;
  hub()->ModeManager()->StartBattle();
  play(64);
  ASSERT_EQ(hub()->ModeManager()->_GameMode, GlobalEnums::GameMode::Strategy);
  ASSERT_TRUE(controls()->_SetUp);
  EXPECT_TRUE(camera()->isMain);
  EXPECT_EQ(eng::Camera::primary(), camera());

  // A left drag to the left moves the camera right along its rail, a long one up to the right stop.
  eng::Transform& cam = camera()->transform();
  const float x0 = cam.localPosition().x;
  const eng::Vec2 from{960, 700};
  next().mouseMove(from).wait(1).mouseDown(0, from);
  timeline_.drag(-1, from, from - eng::Vec2{300, 0}, 15).wait(1).mouseUp(0, from - eng::Vec2{300, 0});
  timeline_.wait(60);
  play(timeline_.cursor() - timeline_.played() + 1);
  EXPECT_GT(cam.localPosition().x, x0 + 3);
  EXPECT_LE(cam.localPosition().x, 60);
  next().mouseDown(0, from).drag(-1, from, from - eng::Vec2{4000, 0}, 40).wait(1).mouseUp(0, from - eng::Vec2{4000, 0});
  timeline_.wait(120);
  for (int i = timeline_.played(); i <= timeline_.cursor(); ++i) {
    play(1);
    ASSERT_LE(cam.localPosition().x, 60) << "the right stop, frame " << i;
  }
  EXPECT_EQ(cam.localPosition().x, 60);
  // And back over the own lines on the left.
  next().mouseDown(0, from).drag(-1, from, from + eng::Vec2{2100, 0}, 30).wait(1).mouseUp(0, from + eng::Vec2{2100, 0});
  timeline_.wait(200);
  play(timeline_.cursor() - timeline_.played() + 1);
  EXPECT_LT(cam.localPosition().x, 0);
  EXPECT_GE(cam.localPosition().x, -60);

  // The wheel zooms in: three notches away from the player.
  next().mouseMove({960, 600}).wait(1).scroll({0, 1}).wait(2).scroll({0, 1}).wait(2).scroll({0, 1}).wait(2);
  play(timeline_.cursor() - timeline_.played() + 1);
  EXPECT_LT(camera()->fieldOfView, 20);
  EXPECT_GE(camera()->fieldOfView, 8);
  EXPECT_TRUE(controls()->_IsZooming);
  // Zoomed in, a drag up the screen moves the camera back in depth, as far as the range allows.
  const eng::Vec2 low{1400, 500}, high{1400, 1050};
  next().mouseDown(0, low).drag(-1, low, high, 20).wait(1).mouseUp(0, high).wait(30);
  play(timeline_.cursor() - timeline_.played() + 1);
  EXPECT_LE(cam.localPosition().z, -22);
  EXPECT_GT(cam.localPosition().z, -24);
  EXPECT_TRUE(controls()->_IsZooming);

  // A click on an own rifleman: the camera flies to him, and a second later he is the player's body.
  SoldierWW1_Private* chosen = riflemanInView();
  ASSERT_NE(chosen, nullptr) << "no own rifleman in view";
  const eng::Ref<eng::Object> chosenObject = &chosen->object();
  const eng::Vec2 at = onScreen(chosen->transform().position() + eng::Vec3{0, 1.2f, 0});
  next().mouseMove(at).wait(1).click(0, at).wait(1);
  play(timeline_.cursor() - timeline_.played() + 1);
  ASSERT_TRUE(controls()->_HasTarget);
  EXPECT_EQ(controls()->_TargetTransform.get(), chosenObject.get());
  const float far = glm::length(cam.position() - chosen->transform().position());
  play(30);
  ASSERT_TRUE(chosenObject);
  EXPECT_LT(glm::length(cam.position() - chosenObject->transform().position()), far * 0.6f);
  play(40);
  EXPECT_EQ(hub()->ModeManager()->_GameMode, GlobalEnums::GameMode::Fps);
  EXPECT_FALSE(camera()->object().activeInHierarchy());
  EXPECT_FALSE(SavedValues::_IsInRtsCamMode);
  ASSERT_NE(hub()->ModeManager()->_PlayingFpsCharacter.get(), nullptr);

  // Escape hands him back; the camera comes back and settles onto its rail.
  next().keyDown(eng::Key::Escape).wait(1).keyUp(eng::Key::Escape);
  play(3);
  EXPECT_EQ(hub()->ModeManager()->_GameMode, GlobalEnums::GameMode::Strategy);
  EXPECT_TRUE(camera()->object().activeInHierarchy());
  EXPECT_TRUE(SavedValues::_IsInRtsCamMode);
  play(256);
  const eng::Vec3 local = cam.localPosition();
  EXPECT_NEAR(local.y, 0, 0.1f);
  EXPECT_NEAR(local.z, 0, 0.1f);
  EXPECT_GE(local.x, -60);
  EXPECT_LE(local.x, 60);
  EXPECT_LT(eng::math::angle(cam.rotation(), eng::math::euler(controls()->_StartRotation)), 0.5f);
  EXPECT_LT(camera()->fieldOfView, 31);
}

}  // namespace
}  // namespace game
