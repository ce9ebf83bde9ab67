// The snapshot camera at a fixed step (turning, pitch limits, which input moves it, its speed), and the
// developer screenshot and pause keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "community/screenshot_script.hpp"
#include "community/take_snapshot_controller.hpp"
#include "core/saved_values.hpp"
#include "engine/app/app.hpp"
#include "engine/base/log.hpp"
#include "engine/input/input.hpp"
#include "engine/io/application_folder.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/texture.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"

namespace game {
namespace {

namespace fs = std::filesystem;
using SV = SavedValues;

constexpr float kDt = 0.02f;

class SnapshotWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    SV::restoreStartValues();
    eng::AppConfig cfg;
    cfg.frameDt = kDt;
    app = std::make_unique<eng::App>(cfg);
    ASSERT_TRUE(app->start());
    auto& in = static_cast<eng::Input&>(app->runtime().addSystem(std::make_unique<eng::Input>(), eng::kInputOrder));
    input = &in;
    eng::Object* cam = app->runtime().createObject("RTS Camera");
    cam->transform().setPosition({0, 45, -75});
    cam->transform().setEulerAngles({35, 10, 0});
    camera = cam->addComponent<eng::Camera>();
    camera->isMain = true;
    camera->farClip = 1000;
    snapshot = cam->addComponent<TakeSnapshotController>();
    snapshot->setEnabled(false);
    snapshot->_CameraTransform = cam;
  }
  void TearDown() override {
    app.reset();
    SV::restoreStartValues();
  }
  eng::Transform& cam() { return camera->transform(); }
  // One frame with these inputs held (keys given as -1, 0 or 1 on each movement axis).
  void frame(eng::Vec2 pad, eng::Vec2 stick = {0, 0}, eng::Vec2 keys = {0, 0}) {
    input->setVirtualAxis("Touchpad", pad);
    input->setVirtualAxis("Joystick", stick);
    const auto hold = [&](float v, eng::Key negative, eng::Key positive) {
      for (eng::Key k : {negative, positive}) {
        const bool want = (k == negative && v < 0) || (k == positive && v > 0);
        if (want == bool(held_.count(k))) continue;
        if (want) {
          input->scripted().keyDown(k);
          held_.insert(k);
        } else {
          input->scripted().keyUp(k);
          held_.erase(k);
        }
      }
    };
    hold(keys.x, eng::Key::A, eng::Key::D);
    hold(keys.y, eng::Key::S, eng::Key::W);
    app->step();
  }

  std::unique_ptr<eng::App> app;
  eng::Input* input = nullptr;
  eng::Camera* camera = nullptr;
  TakeSnapshotController* snapshot = nullptr;
  std::set<eng::Key> held_;
};

TEST_F(SnapshotWorld, TurnsWithThePadWithinPitchLimitsAndMovesFasterTheLongerItMoves) {
  SV::_LookSensitivity = 0.5f;
  app->step();
  snapshot->setEnabled(true);
  EXPECT_NEAR(snapshot->_Pitch, 35, 1e-3);
  EXPECT_NEAR(snapshot->_Yaw, 10, 1e-3);
  EXPECT_EQ(camera->farClip, 2000) << "the far view opens while framing";
  const eng::Vec3 start = cam().position();
  const eng::Quat startRotation = cam().rotation();

  // Turning: four degrees per unit of pad input times the look sensitivity; a positive pitch looks down.
  const struct {
    const char* what;
    eng::Vec2 pad;
    float pitch, yaw;
  } turns[] = {
      {"right", {1, 0}, 35, 12},
      {"still", {0, 0}, 35, 12},
      {"a downward stroke tilts it down", {0, -5}, 45, 12},
      {"held at +85", {0, -30}, 85, 12},
      {"held at -85", {-2, 100}, -85, 8},
      {"back up from the stop", {0, -1}, -83, 8},
  };
  for (const auto& t : turns) {
    SCOPED_TRACE(t.what);
    frame(t.pad);
    EXPECT_NEAR(snapshot->_Pitch, t.pitch, 1e-3);
    EXPECT_NEAR(snapshot->_Yaw, t.yaw, 1e-3);
    EXPECT_LT(eng::math::angle(cam().rotation(), eng::math::euler(t.pitch, t.yaw, 0)), 0.01f);
  }
  EXPECT_EQ(cam().position(), start) << "turning does not move it";

  // Moving: the input carries the speed of the frame before; the speed then grows by 6 a second.
  frame({0, 0});
  ASSERT_FLOAT_EQ(snapshot->_Speed, 0.6f);
  eng::Vec3 at = cam().position();
  frame({0, 0}, {0, 1});
  const float grown = 0.6f + 6 * kDt;
  EXPECT_FLOAT_EQ(snapshot->_Speed, grown);
  EXPECT_NEAR(glm::length(cam().position() - (at + cam().forward() * (grown * 0.6f * kDt))), 0, 1e-5)
      << "the stick moves it along its view";

  // The keyboard wins over the stick: right, though the stick says forward.
  at = cam().position();
  frame({0, 0}, {0, 1}, {1, 0});
  const eng::Vec3 step = cam().position() - at;
  EXPECT_NEAR(glm::dot(step, cam().forward()), 0, 1e-5);
  EXPECT_GT(glm::dot(step, cam().right()), 0);

  // Held on, the speed stops growing once it reaches 16; released, it drops to 0.6 at once.
  for (int i = 0; i < 200; ++i) frame({0, 0}, {0, 0}, {0, 1});
  EXPECT_GE(snapshot->_Speed, 16);
  EXPECT_LT(snapshot->_Speed, 16 + 6 * kDt);
  at = cam().position();
  frame({0, 0}, {0, 0.01f});  // times the speed of 16, no longer still
  EXPECT_GE(snapshot->_Speed, 16);
  frame({0, 0});
  EXPECT_FLOAT_EQ(snapshot->_Speed, 0.6f);
  frame({0, 0}, {0.02f, -0.02f});  // times 0.6: within the dead band
  EXPECT_FLOAT_EQ(snapshot->_Speed, 0.6f);

  // Paused, it still flies: it runs on unscaled time.
  app->runtime().setTimeScale(0);
  at = cam().position();
  frame({0, 0}, {0, 1});
  EXPECT_GT(glm::length(cam().position() - at), 0);
  app->runtime().setTimeScale(1);

  snapshot->ResetCamPosition();
  EXPECT_EQ(cam().position(), start);
  EXPECT_LT(eng::math::angle(cam().rotation(), startRotation), 1e-3f);
  EXPECT_EQ(camera->farClip, 500);
}

// The pitch is read back as the engine gives it, in [0, 360): a camera looking slightly up is held at +85.
TEST_F(SnapshotWorld, ACameraLookingSlightlyUpStartsFromItsReadBackPitch) {
  cam().setEulerAngles({-10, 0, 0});
  snapshot->setEnabled(true);
  EXPECT_NEAR(snapshot->_Pitch, 350, 1e-3);
  frame({0, 0});
  EXPECT_EQ(snapshot->_Pitch, 85);
}

class ScreenshotTest : public SnapshotWorld {
 protected:
  void SetUp() override {
    SnapshotWorld::SetUp();
    std::string pattern = (fs::temp_directory_path() / "ww_shots_XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    folder = pattern;
    eng::io::setApplicationFolder(folder);
    shooter = app->runtime().createObject("Screenshots")->addComponent<ScreenshotScript>();
    shooter->resolutionWidth = 64;
    shooter->resolutionHeight = 36;
    app->step();
  }
  void TearDown() override {
    eng::io::setApplicationFolder({});
    fs::remove_all(folder);
    SnapshotWorld::TearDown();
  }
  void press(eng::Key key) {
    input->scripted().tapKey(key);
    app->step();
    app->step();
  }

  fs::path folder;
  ScreenshotScript* shooter = nullptr;
};

TEST_F(ScreenshotTest, PWritesNumberedPicturesOfTheSetSizeAndLPausesAndResumes) {
  eng::LogCapture log;
  press(eng::Key::P);
  press(eng::Key::P);
  for (const char* name : {"screenshot1.png", "screenshot2.png"}) {
    SCOPED_TRACE(name);
    const auto picture = eng::png::load(folder / name);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 64);
    EXPECT_EQ(picture->height(), 36);
    EXPECT_TRUE(log.contains("Screenshot saved: " + (folder / name).string()));
  }
  EXPECT_EQ(shooter->pIndex, 3);
  EXPECT_FALSE(fs::exists(app->dataFolder() / "screenshot1.png")) << "never among the saves";

  // A write that fails keeps its number for the next press.
  fs::remove_all(folder);
  std::ofstream(folder.string()) << "a file where the folder was";
  log.clear();
  press(eng::Key::P);
  EXPECT_EQ(shooter->pIndex, 3);
  EXPECT_FALSE(log.contains("Screenshot saved: " + (folder / "screenshot3.png").string()));
  bool failed = false;
  for (const auto& line : log.lines()) failed = failed || (line.level == eng::LogLevel::Error &&
                                                           line.text.rfind("Screenshot failed: ", 0) == 0);
  EXPECT_TRUE(failed);
  fs::remove(folder);

  press(eng::Key::L);
  EXPECT_EQ(eng::Time::timeScale(), 0);
  press(eng::Key::L);
  EXPECT_EQ(eng::Time::timeScale(), 1);
  app->runtime().setTimeScale(0.5f);
  press(eng::Key::L);
  EXPECT_EQ(eng::Time::timeScale(), 0) << "anything but 0 becomes 0";
}

}  // namespace
}  // namespace game
