// The small camera components (collision pull-in, free look, shadow distance, followers) and the desktop
// stand-in for fingers.
#include <gtest/gtest.h>

#include "control/cam_fps_hands_follow.hpp"
#include "control/desktop_controls.hpp"
#include "control/freeview_camera.hpp"
#include "control/menu_camera_detail.hpp"
#include "control/tps_raycast_camera.hpp"
#include "control/transform_followers.hpp"
#include "core/saved_values.hpp"
#include "engine/render/render_system.hpp"
#include "tests/control/camera_fixture.hpp"

namespace game {
namespace {

using testing_camera::CameraOptions;
using testing_camera::CameraWorld;

// A power of two, so the frame time is exact in binary and the products below carry little
// rounding error.
constexpr float kDt = 1.0f / 64.0f;

CameraOptions helpers() {
  CameraOptions o;
  o.extra = [](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    auto make = [&](const std::string& name, eng::Vec3 at = {0, 0, 0}) {
      eng::Object* obj = batch.createObject(name);
      obj->transform().setPosition(at);
      objects[name] = obj;
      return obj;
    };
    // Collision camera: the pivot at height 10, the camera 4 behind it, a wall between them.
    eng::Object* pivot = make("Pivot", {0, 10, 0});
    eng::Object* tpsCam = make("TPS Cam", {0, 10, -4});
    auto* tps = make("TPS")->addComponent<TPSRaycastCamera>();
    tps->pivot = pivot;
    tps->camTransform = tpsCam;
    // The wall is 0.1 thick around -2.2, which puts the face towards the pivot at -2.15.
    make("Wall", {0, 10, -2.2f})->addComponent<eng::BoxCollider>()->setSize({4, 4, 0.1f});

    eng::Object* freeCam = make("Free Cam", {0, 5, 0});
    freeCam->transform().setEulerAngles({10, 20, 0});
    freeCam->addComponent<eng::Camera>();
    make("Free")->addComponent<FreeviewCamera>()->_CameraTransform = freeCam;

    auto* menu = make("Menu")->addComponent<MenuCameraDetail>();
    menu->closeCamera = make("Close", {0, 1, 0})->addComponent<eng::Camera>();
    menu->distanceCamera = make("Distant", {0, 1, 0})->addComponent<eng::Camera>();

    // This lands at (6, 0, 12), that is 60 % of the way from start to end.
    auto* between = make("Between")->addComponent<DistanceAdjustor>();
    between->_StartingTransform = make("Start", {0, 0, 0});
    between->_EndTransform = make("End", {10, 0, 20});
    auto* looker = make("Looker")->addComponent<LookAtTransform>();
    looker->_TransformToConnect = make("Anchor", {1, 2, 3});
    looker->_TransformToLookAt = make("Sight", {1, 2, 13});
    // Looks up the Close camera by name, so that object has to be made before this line.
    make("Billboard")->addComponent<LookAtCamera>()->cam = objects["Close"]->getComponent<eng::Camera>();
    make("Body", {5, 0, 5})->addComponent<CamFpsHandsFollow>();
  };
  return o;
}

TEST(HelperCameras, PullInFreeLookShadowsAndFollowers) {
  CameraWorld w(helpers());
  w.step();
  {
    SCOPED_TRACE("collision camera");
    const TPSRaycastCamera* tps = w.component<TPSRaycastCamera>("TPS");
    EXPECT_FLOAT_EQ(tps->baseDistance, 4);
    // The sphere of 0.15 meets the wall's face at 2.15 after 2 of travel: 90 % of it.
    EXPECT_NEAR(w.object("TPS Cam")->transform().position().z, -1.8f, 1e-4);
    w.object("Wall")->setActive(false);
    w.step();
    // Without the wall the gap of 2.2 closes at a rate of 10 per second: one frame adds 2.2 * 10 /
    // 64 = 0.34375, giving about 2.144.
    EXPECT_NEAR(tps->currentDistance, 1.8f + 2.2f * 10 * kDt, 1e-4);
    // Each frame leaves 84.4 % of the gap; after 61 frames about 0.00007 of the 2.2 remains,
    // inside the tolerance.
    w.step(60);
    EXPECT_NEAR(w.object("TPS Cam")->transform().position().z, -4, 1e-4);
  }
  {
    SCOPED_TRACE("free look");
    FreeviewCamera* free = w.component<FreeviewCamera>("Free");
    eng::Transform& cam = w.object("Free Cam")->transform();
    // Pitch and yaw are taken from the camera's starting angles, so the first drag continues from
    // there without a jump.
    EXPECT_NEAR(free->_Pitch, 10, 1e-3);
    EXPECT_NEAR(free->_Yaw, 20, 1e-3);
    EXPECT_EQ(w.component<eng::Camera>("Free Cam")->farClip, 2000);
    // Negative input raises the pitch value, and the large amount runs into the limit of 85; the
    // positive one below runs into -85.
    free->PlayerRotation(0, -30);
    EXPECT_EQ(free->_Pitch, 85);
    free->PlayerRotation(2, 50);
    EXPECT_EQ(free->_Pitch, -85);
    // Two units turn the yaw by 8 degrees, from 20 to 28.
    EXPECT_NEAR(free->_Yaw, 28, 1e-4);
    EXPECT_LT(eng::math::angle(cam.rotation(), eng::math::euler(-85, 28, 0)), 0.01f);
    free->_CameraIsControllable = false;
    // With control switched off the same input that reached 85 before leaves the pitch alone.
    free->PlayerRotation(0, -30);
    EXPECT_EQ(free->_Pitch, -85);

    const eng::Vec3 before = cam.position();
    free->_Speed = 0.4f;
    free->PlayerMovement(1, 0);
    EXPECT_NEAR(free->_Speed, 0.4f + 6 * kDt, 1e-5) << "grows while moving";
    // The step uses the speed after its growth, 0.4 + 6 / 64 = 0.49375, not the one before.
    EXPECT_NEAR(glm::length(cam.position() - before), kDt * free->_Speed, 1e-5);
    // Just below 16, so the first call still adds 0.09375 and passes the mark, and the second adds
    // nothing.
    free->_Speed = 15.99f;
    free->PlayerMovement(0, 1);
    free->PlayerMovement(0, 1);
    EXPECT_NEAR(free->_Speed, 15.99f + 6 * kDt, 1e-4) << "no growth from 16";
    free->PlayerMovement(0.01f, -0.02f);
    EXPECT_EQ(free->_Speed, 0.6f) << "no input above 0.02";
    free->ResetCamPosition();
    EXPECT_EQ(cam.position(), eng::Vec3(0, 5, 0));
    // The reset also takes back the far clip, which was 2000 during free look.
    EXPECT_EQ(w.component<eng::Camera>("Free Cam")->farClip, 500);
  }
  {
    SCOPED_TRACE("shadow distance");
    SavedValues::_QualityLevel = 3;
    eng::RenderSystem& render = eng::RenderSystem::of(w.runtime());
    w.component<eng::Camera>("Close")->isMain = true;
    w.step();
    EXPECT_EQ(render.quality().shadowDistance, 5);
    // The flag is moved and not just added, so that a single one of the two menu cameras is main.
    w.component<eng::Camera>("Close")->isMain = false;
    w.component<eng::Camera>("Distant")->isMain = true;
    w.step();
    EXPECT_EQ(render.quality().shadowDistance, 240);
  }
  {
    SCOPED_TRACE("followers");
    EXPECT_NEAR(glm::length(w.object("Between")->transform().position() - eng::Vec3(6, 0, 12)), 0, 1e-5);
    const eng::Transform& looker = w.object("Looker")->transform();
    EXPECT_EQ(looker.position(), eng::Vec3(1, 2, 3));
    EXPECT_NEAR(glm::length(looker.forward() - eng::Vec3(0, 0, 1)), 0, 1e-5);
    const eng::Transform& board = w.object("Billboard")->transform();
    const eng::Transform& close = w.object("Close")->transform();
    // The two forward vectors cancel out: the board takes the direction opposite to the camera's.
    EXPECT_NEAR(glm::length(board.forward() + close.forward()), 0, 1e-5);
    // Letting go and finding a new camera take separate frames, hence the two steps below.
    w.object("Close")->setActive(false);
    w.step();
    EXPECT_FALSE(w.component<LookAtCamera>("Billboard")->cam) << "an inactive camera is let go";
    w.step();
    EXPECT_TRUE(w.component<LookAtCamera>("Billboard")->cam) << "then the first camera found";

    // The strategy camera keeps the offset it had from the body when the body was made.
    const CamFpsHandsFollow* follow = w.component<CamFpsHandsFollow>("Body");
    // Camera minus body: (0, 50, -80) - (5, 0, 5). With the body moved to x = 10 the sum gives (5,
    // 50, -80).
    EXPECT_EQ(follow->_Distance, eng::Vec3(-5, 50, -85));
    w.object("Body")->transform().setPosition({10, 0, 5});
    w.step();
    EXPECT_EQ(w.cam().position(), eng::Vec3(5, 50, -80));
  }
}

TEST(DesktopControls, TheLeftButtonIsTouchZeroAndAWheelNotchATwoFingerSpreadInTheStrategyModes) {
  CameraWorld w;
  w.runtime().addSystem(std::make_unique<DesktopControls>(), DesktopControls::kOrder);
  // Asks the input afresh on each call, as the touches change with every step.
  const auto touches = [&] { return w.input().touches(); };
  // Moving the pointer with no button down must not count as a touch.
  w.script().mouseMove({100, 100});
  w.step();
  EXPECT_TRUE(touches().empty());

  // The rows are played in order and build on one another: the move's delta is (130, 90) - (100,
  // 100) = (30, -10), and the release still reports one touch, gone a frame later.
  const struct {
    const char* name;
    std::function<void()> act;
    eng::TouchPhase phase;
    eng::Vec2 at, delta;
  } frames[] = {
      {"press", [&] { w.script().mouseDown(0, {100, 100}); }, eng::TouchPhase::Began, {100, 100}, {0, 0}},
      {"hold", [] {}, eng::TouchPhase::Stationary, {100, 100}, {0, 0}},
      {"move", [&] { w.script().mouseMove({130, 90}); }, eng::TouchPhase::Moved, {130, 90}, {30, -10}},
      {"release", [&] { w.script().mouseUp(0, {130, 90}); }, eng::TouchPhase::Ended, {130, 90}, {0, 0}},
  };
  for (const auto& f : frames) {
    SCOPED_TRACE(f.name);
    f.act();
    w.step();
    ASSERT_EQ(touches().size(), 1u);
    EXPECT_EQ(touches()[0].fingerId, 0);
    EXPECT_EQ(touches()[0].phase, f.phase);
    EXPECT_EQ(touches()[0].position, f.at);
    EXPECT_EQ(touches()[0].deltaPosition, f.delta);
    // Although a touch is listed, the mouse does not become the primary finger.
    EXPECT_EQ(w.input().primaryFinger(), -1);
  }
  w.step();
  EXPECT_TRUE(touches().empty());

  // Two notches away from the player: the fingers spread by 240 px around the pointer.
  w.script().mouseMove({500, 400});
  w.script().scroll({0, 2});
  w.step();
  ASSERT_EQ(touches().size(), 2u);
  const eng::Touch a = touches()[0], b = touches()[1];
  EXPECT_EQ((a.position + b.position) / 2.0f, eng::Vec2(500, 400));
  // Position minus delta is where each finger was a frame before, so this is the earlier spread;
  // two notches widen it by 2 * 120 = 240.
  const float before = glm::length((a.position - a.deltaPosition) - (b.position - b.deltaPosition));
  EXPECT_FLOAT_EQ(glm::length(a.position - b.position) - before, 240);
  w.step();
  EXPECT_TRUE(touches().empty()) << "one frame only";

  // In first person, and under a real finger, the mouse adds nothing.
  w.modes()->_GameMode = GlobalEnums::GameMode::Fps;
  w.script().mouseDown(0, {100, 100});
  w.step();
  EXPECT_TRUE(touches().empty());
  // Released while still in first person, so no held button is carried into the strategy mode.
  w.script().mouseUp(0, {100, 100});
  w.step();
  w.modes()->_GameMode = GlobalEnums::GameMode::Strategy;
  w.script().touchBegin(4, {300, 300});
  w.step();
  ASSERT_EQ(touches().size(), 1u);
  // The real finger keeps its own id, and no touch 0 is listed beside it.
  EXPECT_EQ(touches()[0].fingerId, 4);
}

}  // namespace
}  // namespace game
