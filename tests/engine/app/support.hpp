/*
 * Gives the app tests small components whose effects show in the log or in their own state, and a
 * fixture with a folder of its own. Scene files reach the components through the names given in
 * registerTestTypes and the fields bound in describe, so registration has to come before a scene
 * that names them is loaded. AppFolderTest registers them in SetUp and then makes the folder,
 * which TearDown removes.
 */
#pragma once
// Test-only components the fixture scenes use, and a temporary folder per test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/runtime.hpp"

namespace eng::apptest {

inline const std::filesystem::path kFixtures = std::filesystem::path(WW_SOURCE_DIR) / "tests/engine/app/fixtures";

// Draws from the shared generator at start and every frame, so its state follows the seed.
struct TestRoller : Component {
  int _Rolled = -1;
  void onStart() override {
    _Rolled = Random::shared().rangeIncl(0, 1000000);
    log::info(object().name() + " rolled " + std::to_string(_Rolled));
  }
  // One draw a frame, so the generator's state also depends on how many frames have run.
  void onFrame() override { transform().translate(Vec3(Random::shared().rangeClosed(-1.0f, 1.0f), 0, 0)); }
  static void describe(Binder<TestRoller>& b) { b.base<Component>().field("_Rolled", &TestRoller::_Rolled); }
};

// Logs "tick <frame>" every _Every frames.
struct TestTicker : Component {
  int _Every = 10;
  void onFrame() override {
    const int f = runtime().timeState().frameCount;
    // The test for a positive _Every comes first because a modulo by zero is undefined; 10 logs at
    // frames 10, 20 and 30.
    if (_Every > 0 && f % _Every == 0) log::info("tick " + std::to_string(f));
  }
  static void describe(Binder<TestTicker>& b) { b.base<Component>().field("_Every", &TestTicker::_Every); }
};

// Loads _Scene by name _Delay game seconds after its start.
struct TestSceneSwitch : Component {
  std::string _Scene;
  float _Delay = 1;
  void onStart() override { schedule("Switch", &TestSceneSwitch::Switch, _Delay); }
  // Reads _Scene when the delay is over, so a name changed in the meantime is the one loaded.
  void Switch() {
    log::info("switching to " + _Scene);
    Scenes::load(_Scene);
  }
  static void describe(Binder<TestSceneSwitch>& b) {
    b.base<Component>().field("_Scene", &TestSceneSwitch::_Scene).field("_Delay", &TestSceneSwitch::_Delay);
  }
};

// Keeps its object across scene loads.
struct TestKeep : Component {
  int _Value = 0;
  void onCreate() override { Scenes::keepAcrossLoads(&object()); }
  static void describe(Binder<TestKeep>& b) { b.base<Component>().field("_Value", &TestKeep::_Value); }
};

struct TestAnnounce : Component {
  std::string _Text;
  void onStart() override { log::info(_Text); }
  static void describe(Binder<TestAnnounce>& b) { b.base<Component>().field("_Text", &TestAnnounce::_Text); }
};

inline void registerTestTypes() {
  registerType<TestRoller>("TestRoller");
  registerType<TestTicker>("TestTicker");
  registerType<TestSceneSwitch>("TestSceneSwitch");
  registerType<TestKeep>("TestKeep");
  registerType<TestAnnounce>("TestAnnounce");
}

class AppFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerTestTypes();
    std::string pattern = (std::filesystem::temp_directory_path() / "wwapp-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and root is
    // taken from it afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
  }
  void TearDown() override {
    // With an error code, remove_all does not throw on a file system error, so a failed cleanup
    // does not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::filesystem::path root;
};

}  // namespace eng::apptest
