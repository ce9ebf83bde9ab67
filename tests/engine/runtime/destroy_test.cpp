// Destruction: when it takes hold, what still runs, callback order, and what survives.
#include <gmock/gmock.h>

#include <memory>

#include "engine/base/log.hpp"
#include "tests/engine/runtime/support.hpp"

namespace eng::test {
namespace {

using ::testing::ElementsAre;

TEST_F(RuntimeTest, DestroyedObjectIsFoundInItsFrameAndNullTheNext) {
  auto* r = make<Stepper>("target");
  rt.step(kDt);
  Ref<Object> ref = &r->object();
  Ref<Stepper> cref = r;
  destroy(&r->object());
  EXPECT_EQ(findByName("target"), ref.get());
  EXPECT_EQ(rt.findObjectOfType<Stepper>(), r);
  EXPECT_TRUE(ref && cref);
  EXPECT_TRUE(r->isDestroying());
  log.clear();
  rt.step(kDt);
  // No frame or late callback once the destroy took hold; disable and destroy at the end of the frame.
  EXPECT_THAT(log, ElementsAre("target:disable", "target:destroy"));
  EXPECT_FALSE(ref);
  EXPECT_FALSE(cref);
  EXPECT_TRUE(ref == nullptr);
  EXPECT_EQ(findByName("target"), nullptr);
  EXPECT_EQ(rt.objectCount(), 0u);
}

TEST_F(RuntimeTest, DestroyInAFrameStopsLaterCallbacksCallsAndRoutinesOfTheTarget) {
  struct Killer : Component {
    Object* victim = nullptr;
    void onFrame() override {
      if (victim) destroy(victim);
      victim = nullptr;
    }
  };
  struct Victim : Stepper {
    void onStart() override {
      schedule("boom", &Victim::boom, 0);
      startRoutine(watch());
    }
    void boom() { note("boom"); }
    Routine watch() {
      co_await waitFrame();
      note("routine");
    }
  };
  auto* killer = rt.createObject("killer")->addComponent<Killer>();
  auto* v = make<Victim>("v");
  killer->victim = &v->object();
  rt.step(0.01f);
  EXPECT_THAT(log, ElementsAre("v:create", "v:enable", "v:disable", "v:destroy"));
  EXPECT_EQ(rt.scheduledCount(), 0u);
  EXPECT_EQ(rt.routineCount(), 0u);
}

// Parent's callbacks run before its children's; a child moved out by them survives (a pole moving its
// stamp out before it goes).
TEST_F(RuntimeTest, SubtreeGoesAsItStandsParentFirst) {
  struct Mover : Recorder {
    Object* keep = nullptr;
    void onDestroy() override {
      Recorder::onDestroy();
      if (keep) keep->setParent(nullptr);
    }
  };
  auto* parent = make<Mover>("parent");
  auto* child = make<Recorder>("child", &parent->object());
  auto* grandchild = make<Recorder>("grandchild", &child->object());
  auto* moved = make<Recorder>("moved", &parent->object());
  parent->keep = &moved->object();
  Ref<Object> movedRef = &moved->object();
  Ref<Object> grandRef = &grandchild->object();
  rt.step(kDt);
  log.clear();
  destroy(&parent->object());
  rt.step(kDt);
  EXPECT_THAT(log, ElementsAre("parent:disable", "parent:destroy", "child:disable", "child:destroy",
                               "grandchild:disable", "grandchild:destroy"));
  EXPECT_FALSE(grandRef);
  ASSERT_TRUE(movedRef);
  EXPECT_EQ(movedRef->parent(), nullptr);
  EXPECT_TRUE(movedRef->activeInHierarchy());
}

TEST_F(RuntimeTest, SystemsHearOfDisablingBeforeAnyDisableCallback) {
  struct Watcher : System {
    Log* log = nullptr;
    void onComponentDisabling(Component& c) override { log->push_back("system:disabling " + c.name()); }
    void onComponentDestroying(Component& c) override { log->push_back("system:destroying " + c.name()); }
  };
  rt.addSystem<Watcher>().log = &log;
  Object* o = rt.createObject("o");
  o->addComponent<Recorder>()->id = "first";
  o->addComponent<Recorder>()->id = "second";
  log.clear();
  o->setActive(false);
  EXPECT_THAT(log, ElementsAre("system:disabling o", "system:disabling o", "first:disable", "second:disable"));
  o->setActive(true);
  log.clear();
  destroy(o);
  rt.step(kDt);
  EXPECT_THAT(log, ElementsAre("system:disabling o", "system:disabling o", "system:destroying o",
                               "system:destroying o", "first:disable", "second:disable", "first:destroy",
                               "second:destroy"));
}

TEST_F(RuntimeTest, DelayedDestroyWaitsGameTime) {
  auto* r = make<Recorder>("r");
  Ref<Object> ref = &r->object();
  destroy(&r->object(), 0.5f);
  EXPECT_FALSE(r->isDestroying());
  rt.setTimeScale(0);
  steps(120);  // two real seconds of pause
  EXPECT_TRUE(ref);
  rt.setTimeScale(1);
  steps(29);  // 0.483 s
  EXPECT_TRUE(ref);
  rt.step(kDt);
  EXPECT_FALSE(ref);
}

TEST_F(RuntimeTest, DestroyingAComponentLeavesItsObject) {
  auto* a = make<Recorder>("o");
  auto* b = a->object().addComponent<Stepper>();
  Object* o = &a->object();
  destroy(b);
  EXPECT_EQ(o->getComponent<Stepper>(), b);  // readable until the end of the frame
  rt.step(kDt);
  EXPECT_EQ(o->getComponent<Stepper>(), nullptr);
  EXPECT_EQ(o->componentCount(), 1u);
  EXPECT_EQ(o->getComponent<Recorder>(), a);
}

// Owners dying while their routines wait and calls are pending free every frame and capture.
TEST_F(RuntimeTest, OwnersDyingMidWaitReleaseRoutinesAndCalls) {
  auto alive = std::make_shared<int>(0);
  struct Waiter : Component {
    std::shared_ptr<int> token;
    void onStart() override {
      startRoutine(hold(token));
      startRoutine(nested(token));
      scheduleCall("later", [t = token] { ++*t; }, 100);
    }
    static Routine hold(std::shared_ptr<int> t) {
      co_await waitSeconds(1000);
      ++*t;
    }
    static Routine inner(std::shared_ptr<int> t) {
      co_await waitUntil([] { return false; });
      ++*t;
    }
    Routine nested(std::shared_ptr<int> t) { co_await inner(t); }
  };
  for (int i = 0; i < 3; ++i) rt.createObject("w")->addComponent<Waiter>()->token = alive;
  rt.step(kDt);
  EXPECT_EQ(alive.use_count(), 1 + 3 * 5);  // member, three routine frames, one call each
  destroy(rt.findByName("w"));
  rt.findAllWithTag("Untagged")[1]->setActive(false);  // ends routines, keeps the call
  rt.step(kDt);
  EXPECT_EQ(alive.use_count(), 1 + 2 + 5);  // the inactive one keeps its member and its call
  {
    Runtime other;  // a runtime ending with pending work frees it too
    other.createObject("w")->addComponent<Waiter>()->token = alive;
    other.step(kDt);
  }
  EXPECT_EQ(alive.use_count(), 1 + 2 + 5);
  EXPECT_EQ(*alive, 0);
}

TEST_F(RuntimeTest, RefsOutliveTheirRuntime) {
  Ref<Object> ref;
  Ref<Recorder> cref;
  {
    Runtime other;
    Object* o = other.createObject("x");
    ref = o;
    cref = o->addComponent<Recorder>();
    EXPECT_TRUE(ref && cref);
    EXPECT_EQ(Runtime::current(), &other);
  }
  EXPECT_EQ(Runtime::current(), &rt);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(cref);
  // The freed slot is reused with a new generation: the old Ref stays empty.
  Ref<Object> fresh = rt.createObject("y");
  EXPECT_FALSE(ref);
  EXPECT_NE(ref, fresh);
}

TEST_F(RuntimeTest, DestroyNowRunsCallbacksAtOnce) {
  auto* parent = make<Recorder>("parent");
  make<Recorder>("child", &parent->object());
  log.clear();
  destroyNow(&parent->object());
  EXPECT_THAT(log, ElementsAre("parent:disable", "parent:destroy", "child:disable", "child:destroy"));
  EXPECT_EQ(rt.objectCount(), 0u);
  rt.step(kDt);
}

}  // namespace
}  // namespace eng::test
