// Scene loads by name: what goes, what stays, and what destroy callbacks see.
#include <gmock/gmock.h>

#include "engine/base/log.hpp"
#include "tests/engine/runtime/support.hpp"

namespace eng::test {
namespace {

using ::testing::ElementsAre;

// Tests scene loading by name, using a component that records whether a scene counts as loaded
// while it is being destroyed. The fixture registers scenes A and B as builder functions that fill
// the runtime. loadNow switches at once, while load and reload take effect at the end of the next
// step, so tests compare the state on both sides of that step. One object in A creates another
// while it is destroyed, to show that the unload also clears late arrivals.
struct Pole : Recorder {
  bool sawLoaded = true;
  bool spawnOnDestroy = false;
  void onDestroy() override {
    Recorder::onDestroy();
    sawLoaded = Scenes::isLoaded();
    if (!sawLoaded) note("unloading");
    // Work made by a destroy callback during an unload must not leak into the next scene.
    if (spawnOnDestroy) runtime().createObject("straggler")->addComponent<Recorder>();
  }
};

struct Fog {
  float density = 0;
};

class RuntimeSceneTest : public RuntimeTest {
 protected:
  RuntimeSceneTest() {
    rt.scenes().add("A", [](Runtime& r) {
      r.createObject("a1")->addComponent<Pole>()->spawnOnDestroy = true;
      r.createObject("a2", r.createObject("a-root"))->addComponent<Pole>();
      Scenes::settings<Fog>().density = 0.5f;
    });
    rt.scenes().add("B", [](Runtime& r) { r.createObject("b1")->addComponent<Pole>(); });
  }
};

TEST_F(RuntimeSceneTest, LoadReplacesAllButKeptObjectsAtTheEndOfTheFrame) {
  ASSERT_TRUE(rt.scenes().loadNow("A"));
  EXPECT_EQ(Scenes::activeName(), "A");
  EXPECT_FLOAT_EQ(Scenes::settings<Fog>().density, 0.5f);
  struct Music : Component {
    int bars = 0;
    void onFrame() override { ++bars; }
  };
  Object* keeper = rt.createObject("music");
  Object* keptChild = rt.createObject("track", keeper);
  auto* music = keeper->addComponent<Music>();
  // Marking the child is enough: both objects must survive the load, along with the Music
  // component on the parent.
  Scenes::keepAcrossLoads(keptChild);  // keeps its root's whole subtree
  Ref<Music> ref = music;
  steps(3);
  log.clear();

  EXPECT_TRUE(Scenes::load("B"));
  EXPECT_EQ(Scenes::activeName(), "A");  // not before the end of the frame
  EXPECT_NE(rt.findByName("a1"), nullptr);
  rt.step(kDt);
  EXPECT_EQ(Scenes::activeName(), "B");
  EXPECT_TRUE(Scenes::isLoaded());
  // The straggler is created in the middle of the unload and destroyed before the builder of B
  // runs, so b1 comes last.
  EXPECT_THAT(log, ElementsAre("a1:disable", "a1:destroy", "a1:unloading", "straggler:create", "straggler:enable",
                               "a2:disable", "a2:destroy", "a2:unloading", "straggler:disable",
                               "straggler:destroy", "b1:create", "b1:enable"));
  EXPECT_EQ(rt.findByName("a1"), nullptr);
  EXPECT_EQ(rt.findByName("a-root"), nullptr);
  EXPECT_EQ(rt.findByName("straggler"), nullptr);
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref.get(), music);
  // Three frames before the load request and the frame that carried it out; the kept component
  // misses none.
  EXPECT_EQ(music->bars, 4);
  EXPECT_EQ(rt.findByName("track"), keptChild);
  // The kept music and track objects plus b1.
  EXPECT_EQ(rt.objectCount(), 3u);
  EXPECT_EQ(Scenes::settings<Fog>().density, 0.0f);  // settings belong to the scene

  log.clear();
  rt.step(kDt);
  EXPECT_THAT(log, ElementsAre("b1:start"));  // new objects start in the next frame
  EXPECT_EQ(music->bars, 5);
}

TEST_F(RuntimeSceneTest, ReloadAndUnknownNames) {
  rt.scenes().loadNow("B");
  Ref<Object> first = rt.findByName("b1");
  Scenes::reload();
  rt.step(kDt);
  EXPECT_FALSE(first);
  EXPECT_NE(rt.findByName("b1"), nullptr);
  // One loadNow and one reload; reloading the active scene counts as a load and replaces its
  // objects.
  EXPECT_EQ(rt.scenes().loadCount(), 2);

  LogCapture capture;
  EXPECT_FALSE(Scenes::load("Nowhere"));
  EXPECT_TRUE(capture.contains(LogLevel::Error, "Scene \"Nowhere\" is not registered"));
  // A step is needed to show that the refused load left nothing pending for the end of the frame.
  rt.step(kDt);
  EXPECT_EQ(Scenes::activeName(), "B");
}

TEST_F(RuntimeSceneTest, DestroyOutsideAnUnloadSeesTheSceneLoaded) {
  rt.scenes().loadNow("B");
  auto* pole = rt.findByName("b1")->getComponent<Pole>();
  bool saw = false;
  struct Probe : Component {
    // Points to a local of the test, so the probe has to be destroyed by the step below, before
    // that local goes out of scope.
    bool* saw = nullptr;
    void onDestroy() override { *saw = Scenes::isLoaded(); }
  };
  pole->object().addComponent<Probe>()->saw = &saw;
  destroy(&pole->object());
  rt.step(kDt);
  EXPECT_TRUE(saw);
}

}  // namespace
}  // namespace eng::test
