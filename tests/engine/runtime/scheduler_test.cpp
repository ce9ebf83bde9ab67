// Calls scheduled by name on game time.
#include <gmock/gmock.h>

#include "engine/base/log.hpp"
#include "tests/engine/runtime/support.hpp"

namespace eng::test {
namespace {

using ::testing::ElementsAre;

struct Timer : Component {
  Log* log = gLog;
  void fire() { log->push_back("fire@" + std::to_string(Time::frameCount())); }
  void other() { log->push_back("other@" + std::to_string(Time::frameCount())); }
};

class RuntimeSchedulerTest : public RuntimeTest {
 protected:
  Timer* t = rt.createObject("t")->addComponent<Timer>();
};

// At 1/60 s a frame, a call due at game time d fires in frame ceil(d * 60); repeats are due every `rate`
// after the first due time, not after the frame that ran it, so they do not drift.
TEST_F(RuntimeSchedulerTest, DelayRepeatAndDuplicates) {
  t->schedule("fire", &Timer::fire, 0.05f);          // frame 3
  t->schedule("fire", &Timer::fire, 0.05f);          // a duplicate runs too
  t->scheduleRepeating("other", &Timer::other, 0.0f, 0.1f);  // frames 1, 6, 12
  EXPECT_TRUE(t->isScheduled("fire"));
  EXPECT_FALSE(t->isScheduled("nothing"));
  steps(14);
  EXPECT_THAT(log, ElementsAre("other@1", "fire@3", "fire@3", "other@6", "other@12"));
  EXPECT_FALSE(t->isScheduled("fire"));
  EXPECT_TRUE(t->isScheduled("other"));
}

TEST_F(RuntimeSchedulerTest, CancelByNameAndAll) {
  t->schedule("fire", &Timer::fire, 0.1f);
  t->schedule("fire", &Timer::fire, 0.2f);
  t->schedule("other", &Timer::other, 0.1f);
  t->cancelScheduled("fire");  // both of that name
  EXPECT_FALSE(t->isScheduled("fire"));
  EXPECT_TRUE(t->isScheduled("other"));
  steps(20);
  EXPECT_THAT(log, ElementsAre("other@6"));
  t->scheduleRepeating("fire", &Timer::fire, 0.0f, 0.05f);
  t->schedule("other", &Timer::other, 1.0f);
  rt.step(kDt);
  t->cancelAllScheduled();
  EXPECT_FALSE(t->isAnyScheduled());
  steps(100);
  EXPECT_THAT(log, ElementsAre("other@6", "fire@21"));
}

TEST_F(RuntimeSchedulerTest, DebounceReArmedFiresOnceAfterTheLastArming) {
  for (int i = 0; i < 10; ++i) {
    t->cancelScheduled("fire");
    t->schedule("fire", &Timer::fire, 0.5f);
    rt.step(kDt);
  }
  steps(40);
  // Armed last in frame 10 (game time 0.15 s): fires when game time reaches 0.65 s.
  EXPECT_THAT(log, ElementsAre("fire@39"));
}

TEST_F(RuntimeSchedulerTest, CallsKeepRunningWhileDisabledOrInactiveAndDieWithTheComponent) {
  t->scheduleRepeating("fire", &Timer::fire, 0.0f, 1 / 60.f);
  rt.step(kDt);
  t->setEnabled(false);
  rt.step(kDt);
  t->object().setActive(false);
  rt.step(kDt);
  destroy(t);
  rt.step(kDt);
  EXPECT_THAT(log, ElementsAre("fire@1", "fire@2", "fire@3"));
  EXPECT_EQ(rt.scheduledCount(), 0u);
}

// Pause: game-time calls wait, unscaled waits complete (a scene fade during a pause).
TEST_F(RuntimeSchedulerTest, TimeScaleZeroHoldsCallsButNotUnscaledWaits) {
  struct Fader : Component {
    bool faded = false;
    Routine fade() {
      co_await waitUnscaled(0.5f);
      faded = true;
    }
  };
  auto* fader = t->object().addComponent<Fader>();
  t->schedule("fire", &Timer::fire, 0.1f);
  fader->startRoutine(fader->fade());
  rt.setTimeScale(0);
  steps(60);
  EXPECT_TRUE(fader->faded);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(t->isScheduled("fire"));
  rt.setTimeScale(1);
  steps(6);
  EXPECT_THAT(log, ElementsAre("fire@66"));
}

TEST_F(RuntimeSchedulerTest, CallMayCancelOrRescheduleItself) {
  struct Self : Component {
    int runs = 0;
    void tick() {
      ++runs;
      if (runs == 3) cancelScheduled("tick");
    }
    void once() {
      ++runs;
      schedule("once", &Self::once, 0);  // runs in the next frame, not in this phase again
    }
  };
  auto* s = rt.createObject("s")->addComponent<Self>();
  s->scheduleRepeating("tick", &Self::tick, 0, 0.001f);
  steps(10);
  EXPECT_EQ(s->runs, 3);
  s->runs = 0;
  s->schedule("once", &Self::once, 0);
  steps(4);
  EXPECT_EQ(s->runs, 4);
}

TEST_F(RuntimeSchedulerTest, ByNameResolvesThroughTheInstalledResolver) {
  LogCapture capture;
  t->schedule("fire", 0.0f);  // no resolver installed
  EXPECT_TRUE(capture.contains(LogLevel::Warning, "No method \"fire\" to schedule on \"t\""));
  Component::setMethodResolver([](Component& c, std::string_view name) -> std::function<void()> {
    auto* timer = dynamic_cast<Timer*>(&c);
    if (timer && name == "fire") return [timer] { timer->fire(); };
    return nullptr;
  });
  t->scheduleRepeating("fire", 0.0f, 0.05f);
  t->scheduleRepeating("fire", &Timer::fire, 0.0f, 0.0f);  // refused
  EXPECT_TRUE(capture.contains(LogLevel::Error, "Scheduled call \"fire\" on \"t\": repeat rate must be above 0"));
  steps(4);
  Component::setMethodResolver(nullptr);
  EXPECT_THAT(log, ElementsAre("fire@1", "fire@3"));
}

}  // namespace
}  // namespace eng::test
