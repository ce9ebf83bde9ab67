// The strategy camera on a fixed 1/64 s step with scripted keys and touches: the delayed set-up, key and
// pinch zoom, the drag with its clamp, depth range and glide, the wait after a pinch, the unit follow, the
// sandbox's height, rectangle and backing away, and what enabling and disabling hand to the rest.
#include <gtest/gtest.h>

#include <cmath>

#include "core/saved_values.hpp"
#include "tests/control/camera_fixture.hpp"

namespace game {
namespace {

using testing_camera::CameraOptions;
using testing_camera::CameraWorld;

constexpr float kDt = 1.0f / 64.0f;
const eng::Vec2 kAt{900, 540};

CameraOptions sandboxWorld(bool sandbox) {
  CameraOptions o;
  o.sandbox = sandbox;
  return o;
}

float angleToStart(const CameraWorld& w) {
  return eng::math::angle(w.cam().rotation(), eng::math::euler(w.controls()->_StartRotation));
}

TEST(StrategyCamera, KeysZoomWithinTheLimitsOnlyAfterSetUpAndAFieldLeftBelowTheReturnStays) {
  CameraWorld w;
  w.script().keyDown(eng::Key::W);
  w.step(12);  // 0.19 s
  EXPECT_FALSE(w.controls()->_SetUp);
  EXPECT_EQ(w.fov(), 30) << "nothing moves before the set-up";
  w.script().keyUp(eng::Key::W);
  w.setUp();
  ASSERT_TRUE(w.controls()->_SetUp);
  ASSERT_EQ(w.fov(), 30);

  w.script().keyDown(eng::Key::W);
  w.step(16);
  EXPECT_FALSE(w.tutorialStepReported(2));
  // 12 degrees a second; the return above 29 gives a little back in the first frames.
  EXPECT_NEAR(w.fov(), 27, 0.05f);
  EXPECT_FALSE(w.controls()->_IsZooming) << "cleared above 20";
  w.step(48);
  EXPECT_NEAR(w.fov(), 18, 0.05f);
  EXPECT_TRUE(w.controls()->_IsZooming);
  EXPECT_TRUE(w.tutorialStepReported(2)) << "zoomed in below 20";
  w.step(200);
  EXPECT_EQ(w.fov(), 8);
  w.script().keyUp(eng::Key::W);
  w.script().keyDown(eng::Key::E);
  w.step(92);
  EXPECT_NEAR(w.fov(), 25.25f, 1e-4);
  EXPECT_FALSE(w.controls()->_IsZooming);
  w.script().keyUp(eng::Key::E);
  w.step();

  // Turned away, the camera turns back while a field of view below the return threshold stays.
  w.cam().setLocalEulerAngles({35, 20, 0});
  w.step(200);
  EXPECT_NEAR(w.fov(), 25.25f, 1e-4);
  EXPECT_LT(angleToStart(w), 0.1f);

  w.script().keyDown(eng::Key::E);
  w.step(100);
  EXPECT_EQ(w.fov(), 30);
}

TEST(StrategyCamera, APinchZoomsByTheFingerDistanceAndTheDragWaitsForTheRemainingFinger) {
  CameraWorld w;
  w.setUp();
  auto pinch = [&](float left, float right) {
    w.script().touchMove(0, {left, 540});
    w.script().touchMove(1, {right, 540});
    w.step();
  };
  w.script().touchBegin(0, {900, 540});
  w.script().touchBegin(1, {1100, 540});
  w.step();
  EXPECT_EQ(w.fov(), 30);
  pinch(850, 1150);  // 200 -> 300 px apart: spreading zooms in
  EXPECT_NEAR(w.fov(), 26.5f, 1e-4);
  pinch(800, 1200);
  EXPECT_NEAR(w.fov(), 23, 1e-4);
  pinch(825, 1175);  // closing zooms out
  EXPECT_NEAR(w.fov(), 24.75f, 1e-4);
  EXPECT_FALSE(w.controls()->_TouchWork);

  w.script().touchEnd(1, {1175, 540});
  w.step();
  const float x0 = w.cam().localPosition().x;
  float pointer = 825;
  for (int k = 1; k <= 7; ++k) {  // the finger lasts 7/64 s before the drag may act
    pointer += 10;
    w.script().touchMove(0, {pointer, 540});
    w.step();
    EXPECT_EQ(w.cam().localPosition().x, x0) << "frame " << k;
  }
  EXPECT_TRUE(w.controls()->_TouchWork);
  pointer += 10;
  w.script().touchMove(0, {pointer, 540});
  w.step();
  // One frame's 10 px at a field of view of 24.75, and the glide of that sample; no jump by the 70 px
  // moved while the drag waited.
  const float drag = -0.02f / 30 * 24.75f * 10;
  const float glide = -13 * 0.45f * kDt;
  EXPECT_NEAR(w.cam().localPosition().x - x0, drag + glide, 1e-4);
}

TEST(StrategyCamera, ADragPansWithTheFrameClampAndZoomedInMovesInDepthWithinTheRange) {
  const struct {
    const char* name;
    int level;
    float fov;  // 0: not zoomed in (30)
    eng::Vec2 move;
    float dx, dz;  // local movement of the drag frame, glide included
    float range;   // zoomed in: the depth range the drag stops at
  } cases[] = {
      {"40 px sideways", 1, 0, {40, 0}, -0.8f - 52 * 0.45f * kDt, 0, 0},
      {"400 px moves as 250, the glide from 520 clamped", 1, 0, {400, 0}, -5.0f - 250 * 0.45f * kDt, 0, 0},
      {"level index 20 twice as fast", 20, 0, {40, 0}, -1.6f - 52 * 0.45f * kDt, 0, 0},
      {"zoomed in, sideways", 1, 10, {40, 0}, -0.48f - 52 * 0.45f * kDt, 0, 0},
      {"zoomed in, depth", 1, 10, {0, 100}, 0, -2.8f, 22},
      {"zoomed in, level index 20 depth", 20, 10, {0, 100}, 0, -5.04f, 55},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CameraWorld w;
    SavedValues::_ActualLevelIndex = c.level;
    w.setUp();
    if (c.fov > 0) {
      w.camera()->fieldOfView = c.fov;
      w.controls()->_IsZooming = true;
    }
    w.step(3);  // the drag is sampled for the glide at most every 0.05 s: this one is
    w.script().touchBegin(0, kAt);
    w.step();
    EXPECT_FALSE(w.tutorialStepReported(1));
    const eng::Vec3 before = w.cam().localPosition();
    w.script().touchMove(0, kAt + c.move);
    w.step();
    const eng::Vec3 moved = w.cam().localPosition() - before;
    EXPECT_TRUE(w.tutorialStepReported(1)) << "dragged";
    EXPECT_NEAR(moved.x, c.dx, 1e-4);
    EXPECT_NEAR(moved.z, c.dz, 1e-4);
    if (c.range > 0) {
      eng::Vec2 p = kAt + c.move;
      for (int i = 0; i < 40; ++i) {
        p += c.move;
        w.script().touchMove(0, p);
        w.step();
      }
      const float z = w.cam().localPosition().z;
      EXPECT_LE(z, -c.range);
      EXPECT_GT(z, -c.range + c.dz);
      continue;
    }
    // Released: the glide goes on, slows down and snaps to 0, inside the side stops.
    w.script().touchEnd(0, kAt + c.move);
    float last = w.controls()->_Multiplier;
    int frames = 0;
    while (w.controls()->_Multiplier != 0 && frames < 400) {
      w.step();
      ++frames;
      const float m = w.controls()->_Multiplier;
      if (m != 0) {
        EXPECT_LT(std::fabs(m), std::fabs(last));
      }
      last = m;
    }
    EXPECT_EQ(w.controls()->_Multiplier, 0) << "stopped within " << frames << " frames";
    EXPECT_GE(w.cam().localPosition().x, -50);
    const float x = w.cam().localPosition().x;
    w.step(10);
    EXPECT_EQ(w.cam().localPosition().x, x);
  }
}

TEST(StrategyCamera, AFollowFliesToTheUnitInsideTheSideStopsAndEndsAfterTheLastCallOrWithTheUnit) {
  CameraWorld w;
  w.setUp();
  eng::Object* target = w.object("Target");
  w.controls()->SetSoldierTarget(target->transform());
  w.step();
  EXPECT_NEAR(w.fov(), 30 + 30 * 2 * kDt, 1e-4);
  const float fov = w.fov();
  w.app().step(0.25f);  // a long frame counts as 0.1 s
  EXPECT_NEAR(w.fov(), fov + (60 - fov) * 0.2f, 1e-3);
  for (int i = 0; i < 40; ++i) {
    w.step();
    ASSERT_LE(w.cam().localPosition().x, 50) << "the side stop holds in the frame itself";
  }
  EXPECT_EQ(w.cam().localPosition().x, 50);
  EXPECT_GT(w.cam().position().z, -60) << "in depth the flight goes past the rail";
  EXPECT_LT(w.cam().position().y, 20);

  // A later call extends the follow to 1.2 s after it, whatever the earlier one scheduled.
  w.controls()->SetSoldierTarget(target->transform());
  w.step(70);
  EXPECT_TRUE(w.controls()->_HasTarget);
  w.step(8);
  EXPECT_FALSE(w.controls()->_HasTarget);
  EXPECT_FALSE(w.controls()->_TargetTransform);

  w.controls()->SetSoldierTarget(target->transform());
  eng::destroy(target);
  w.step(2);
  EXPECT_FALSE(w.controls()->_HasTarget) << "the unit went at the end of the first frame";
}

TEST(StrategyCamera, SandboxKeepsItsHeightByAProbeEveryPointFourSecondsBacksAwayAndStaysInItsRectangle) {
  CameraWorld w(sandboxWorld(true));
  CameraControls* c = w.controls();
  w.setUp();
  EXPECT_FALSE(c->_LeftFps) << "the set-up took the start height as the one to keep";
  // Back from a first-person view: the height to keep comes from the ground, and the camera backs away.
  w.object("Camera")->setActive(false);
  w.object("Camera")->setActive(true);
  EXPECT_TRUE(c->_LeftFps);
  EXPECT_FLOAT_EQ(c->_ActualDesiredY, 65) << "ground 0 + 65";
  const float z0 = w.cam().position().z;
  w.step(5);
  EXPECT_LT(w.cam().position().z, z0 - 5) << "backing away";
  for (int i = 0; i < 400 && c->_LeftFps; ++i) w.step();
  ASSERT_FALSE(c->_LeftFps);
  EXPECT_GT(w.cam().position().y, 58);
  EXPECT_EQ(w.cam().position().z, c->_FrontStop) << "the rectangle clamps once the backing away ends";

  // The probe: one right after another would restore the height at once.
  float timer = c->_CorrectHeightTimer;
  for (int i = 0; i < 40; ++i) {
    w.step();
    if (c->_CorrectHeightTimer < timer) break;
    timer = c->_CorrectHeightTimer;
  }
  c->_ActualDesiredY = 0;
  w.step(25);
  EXPECT_EQ(c->_ActualDesiredY, 0);
  w.step();
  EXPECT_FLOAT_EQ(c->_ActualDesiredY, 65);

  // No pinch while the editor moves an object.
  w.sandbox()->_MovingAnyObject = true;
  w.script().touchBegin(0, {900, 540});
  w.script().touchBegin(1, {1100, 540});
  w.step();
  w.script().touchMove(0, {850, 540});
  w.script().touchMove(1, {1150, 540});
  w.step();
  EXPECT_EQ(w.fov(), 30);
  w.sandbox()->_MovingAnyObject = false;
  w.script().touchMove(0, {800, 540});
  w.script().touchMove(1, {1200, 540});
  w.step();
  EXPECT_NEAR(w.fov(), 26.5f, 1e-4);
  w.script().touchEnd(0, {800, 540});
  w.script().touchEnd(1, {1200, 540});
  w.step(3);
  ASSERT_TRUE(c->_TouchWork);

  // With the drag switched off a drag moves nothing; switched on it moves.
  for (bool control : {false, true}) {
    c->_Control = control;
    const float x = w.cam().position().x;
    w.script().touchBegin(0, kAt);
    w.step();
    w.script().touchMove(0, kAt + eng::Vec2{40, 0});
    w.step();
    if (control)
      EXPECT_LT(w.cam().position().x, x);
    else
      EXPECT_EQ(w.cam().position().x, x);
    w.script().touchEnd(0, kAt + eng::Vec2{40, 0});
    w.step(2);
  }
}

TEST(StrategyCamera, EnablingAndDisablingSetTheModeFlagAndReapplyTheTerrainQuality) {
  CameraWorld w;
  EXPECT_TRUE(SavedValues::_IsInRtsCamMode);
  const int created = w.quality()->calls;
  EXPECT_EQ(created, 1);
  w.setUp();
  EXPECT_EQ(w.quality()->calls, 2) << "the delayed set-up";

  SavedValues::_IsProEditing = true;
  w.object("Camera")->setActive(false);
  EXPECT_FALSE(SavedValues::_IsInRtsCamMode);
  EXPECT_EQ(w.quality()->calls, 3);
  w.object("Camera")->setActive(true);
  EXPECT_TRUE(SavedValues::_IsInRtsCamMode);
  EXPECT_FALSE(SavedValues::_IsProEditing);
  EXPECT_EQ(w.quality()->calls, 4);

  w.scenes()->_PlayerReachedEnd = true;
  w.object("Camera")->setActive(false);
  EXPECT_FALSE(SavedValues::_IsInRtsCamMode);
  EXPECT_EQ(w.quality()->calls, 4) << "not while the scene is being left";
  w.scenes()->_PlayerReachedEnd = false;
}

TEST(StrategyCamera, AfterTheBattleEndALongTouchGivesTheCameraBackOnlyInABattleScene) {
  const struct {
    const char* name;
    bool sandbox;
    int heldFrames;
    bool back;
  } cases[] = {{"0.5625 s", false, 36, true}, {"0.5 s", false, 32, false}, {"sandbox", true, 36, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CameraWorld w(sandboxWorld(c.sandbox));
    w.setUp();
    w.hub()->_CameraControll = false;
    w.script().touchBegin(0, kAt);
    w.step(c.heldFrames - 1);
    w.script().touchEnd(0, kAt);
    w.step();
    EXPECT_FALSE(w.hub()->_CameraControll);
    w.step();
    EXPECT_EQ(w.hub()->_CameraControll, c.back);
    EXPECT_EQ(w.hub()->_BuildPressTimer, 0);
  }
}

}  // namespace
}  // namespace game
