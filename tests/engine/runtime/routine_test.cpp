// Stepwise routines: start, waits, nesting, and when they end.
#include <gmock/gmock.h>

#include "engine/base/log.hpp"
#include "tests/engine/runtime/support.hpp"

namespace eng::test {
namespace {

using ::testing::ElementsAre;

// Tests coroutine routines owned by a component: when they run, what they wait for and what ends
// them. Each Host method logs its text with the current frame number, so an entry such as "end@3"
// shows the frame in which a wait finished. Tests start routines between frames, where they run at
// once to their first wait, and then step the runtime to resume them.
struct Host : Component {
  Log* log = gLog;
  void note(const std::string& s) { log->push_back(s + "@" + std::to_string(Time::frameCount())); }

  Routine frames(int n) {
    note("begin");
    for (int i = 0; i < n; ++i) co_await waitFrame();
    note("end");
  }
  Routine game(float s) {
    co_await waitSeconds(s);
    note("game");
  }
  Routine unscaled(float s) {
    co_await waitUnscaled(s);
    note("unscaled");
  }
  bool flag = false;
  Routine until() {
    co_await waitUntil([this] { return flag; });
    note("until");
  }
  Routine child() {
    note("child");
    co_await waitFrame();
    note("child done");
  }
  Routine parent() {
    note("parent");
    co_await child();
    note("parent done");
  }
  Routine waitOther(RoutineId other) {
    co_await other;
    note("other ended");
  }
};

class RuntimeRoutineTest : public RuntimeTest {
 protected:
  Host* h = rt.createObject("h")->addComponent<Host>();
};

TEST_F(RuntimeRoutineTest, NothingRunsUntilStartedThenRunsToTheFirstWait) {
  Routine r = h->frames(2);
  EXPECT_TRUE(log.empty());
  rt.step(kDt);
  EXPECT_TRUE(log.empty());
  // Started after one frame, so "begin" carries 1. The two one-frame waits end in frames 2 and 3.
  const RoutineId id = h->startRoutine(std::move(r));
  EXPECT_THAT(log, ElementsAre("begin@1"));
  EXPECT_TRUE(h->isRoutineRunning(id));
  steps(2);
  EXPECT_THAT(log, ElementsAre("begin@1", "end@3"));
  EXPECT_FALSE(h->isRoutineRunning(id));
  EXPECT_EQ(rt.routineCount(), 0u);
}

TEST_F(RuntimeRoutineTest, WaitsOnGameUnscaledAndPredicate) {
  h->startRoutine(h->game(0.1f));
  h->startRoutine(h->unscaled(0.1f));
  h->startRoutine(h->until());
  // At half speed 0.1 s of unscaled time takes 6 frames of 1/60 s, but 0.1 s of game time takes
  // 12. The flag is set after frame 6, so the predicate is first seen true in frame 7.
  rt.setTimeScale(0.5f);
  steps(6);  // 0.1 s real, 0.05 s game
  h->flag = true;
  steps(6);
  EXPECT_THAT(log, ElementsAre("unscaled@6", "until@7", "game@12"));
}

TEST_F(RuntimeRoutineTest, NestedRoutineAndWaitingForAnother) {
  const RoutineId p = h->startRoutine(h->parent());
  h->startRoutine(h->waitOther(p));
  EXPECT_THAT(log, ElementsAre("parent@0", "child@0"));
  steps(3);
  // Child, parent and the routine waiting on the parent all finish in frame 1: the end of one
  // resumes its waiter without costing another frame.
  EXPECT_THAT(log, ElementsAre("parent@0", "child@0", "child done@1", "parent done@1", "other ended@1"));
}

TEST_F(RuntimeRoutineTest, StopEndsOnlyTheNamedOne) {
  const RoutineId a = h->startRoutine(h->frames(5));
  h->startRoutine(h->frames(2));
  h->stopRoutine(a);
  steps(6);
  EXPECT_THAT(log, ElementsAre("begin@0", "begin@0", "end@2"));
  h->startRoutine(h->frames(1));
  h->startRoutine(h->game(1));
  h->stopAllRoutines();
  steps(100);
  // Three entries from before plus one "begin" from frames(1). The game routine logs nothing until
  // its wait is over, and both were stopped before that.
  EXPECT_EQ(log.size(), 4u);
  EXPECT_EQ(rt.routineCount(), 0u);
}

TEST_F(RuntimeRoutineTest, DisablingTheComponentKeepsItDeactivatingEndsIt) {
  h->startRoutine(h->frames(2));
  h->setEnabled(false);
  steps(2);
  EXPECT_THAT(log, ElementsAre("begin@0", "end@2"));
  h->setEnabled(true);
  h->startRoutine(h->frames(2));
  // Deactivating the object drops the routine for good, so "begin@2" has no matching end, while
  // disabling the component above let its routine finish.
  h->object().setActive(false);
  steps(3);
  EXPECT_THAT(log, ElementsAre("begin@0", "end@2", "begin@2"));
  LogCapture capture;
  EXPECT_FALSE(h->startRoutine(h->frames(1)));  // refused on an inactive object
  EXPECT_EQ(capture.count("Routine not started: \"h\" is inactive or being destroyed"), 1);
}

TEST_F(RuntimeRoutineTest, RoutineMayStopOrDestroyItsOwnerMidStep) {
  struct Self : Component {
    int after = 0;
    Routine stopSelf() {
      co_await waitFrame();
      // Stopping must not free the coroutine while its own code is running. It carries on to the
      // next co_await and is not resumed, so after ends at 1.
      stopAllRoutines();
      ++after;  // a step goes on to its next wait
      co_await waitFrame();
      ++after;
    }
    Routine destroySelf() {
      co_await waitFrame();
      // The owner stays usable until the end of the frame, so the routine can still reach its next
      // wait; the increment after that wait is not reached.
      destroy(&object());
      co_await waitFrame();
      ++after;
    }
  };
  auto* s = rt.createObject("s")->addComponent<Self>();
  s->startRoutine(s->stopSelf());
  steps(3);
  EXPECT_EQ(s->after, 1);
  s->startRoutine(s->destroySelf());
  Ref<Self> ref = s;
  steps(3);
  EXPECT_FALSE(ref);
  EXPECT_EQ(rt.routineCount(), 0u);
}

}  // namespace
}  // namespace eng::test
