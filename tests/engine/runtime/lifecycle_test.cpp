// Creation, enable, start and the per-step callbacks: order and eligibility.
#include <gmock/gmock.h>

#include "tests/engine/runtime/support.hpp"

namespace eng::test {
namespace {

using ::testing::ElementsAre;

// Checks the order and eligibility of lifecycle callbacks by running small components on a Runtime
// and comparing the text log they fill. Components write through the shared gLog pointer, so
// creation, starts, physics, frame and late steps land in one list that ElementsAre compares in
// exact order. The tests usually clear the log after set-up, then call step with a chosen time to
// decide whether a 0.02 s physics step falls due. Later tests cover clocks, activation, creation
// batches and repeatability, and the last one places systems and components within a single frame.
struct Starter : Stepper {
  int damage = 0;
  int damageAtStart = -1;
  void onStart() override {
    damageAtStart = damage;
    Stepper::onStart();
  }
};

TEST_F(RuntimeTest, CreationRunsInsideTheCallStartBeforeFrameAndLateAfterAll) {
  auto* a = make<Starter>("a");
  a->damage = 7;  // set right after creation, as an explosion's owner sets its damage
  auto* b = make<Stepper>("b");
  EXPECT_THAT(log, ElementsAre("a:create", "a:enable", "b:create", "b:enable"));
  log.clear();
  rt.step(0.01f);  // too short for a physics step
  EXPECT_EQ(a->damageAtStart, 7);
  EXPECT_THAT(log, ElementsAre("a:start", "b:start", "a:frame", "b:frame", "a:late", "b:late"));
  log.clear();
  // Two steps of 0.01 s add up to the fixed 0.02 s, so the physics callbacks run now, ahead of the
  // frame callbacks. No start appears again.
  rt.step(0.01f);
  EXPECT_THAT(log, ElementsAre("a:physics", "b:physics", "a:frame", "b:frame", "a:late", "b:late"));
  (void)b;
}

// Most checks are static_assert, so a wrong mask stops the build instead of failing at run time.
TEST_F(RuntimeTest, OnlyOverriddenStepCallbacksAreListed) {
  struct FrameOnly : Component {
    void onFrame() override {}
  };
  struct Hidden : Component {
   private:
    // A private override cannot be named from outside the class, yet it must still set its bit in
    // the mask.
    void onLateStep() override {}
  };
  // Declares nothing itself; the override inherited from FrameOnly must count.
  struct Derived : FrameOnly {};
  static_assert(callbackMaskOf<Component>() == 0);
  static_assert(callbackMaskOf<FrameOnly>() == kCallsFrame);
  static_assert(callbackMaskOf<Derived>() == kCallsFrame);
  static_assert(callbackMaskOf<Hidden>() == kCallsLate);
  static_assert(callbackMaskOf<Stepper>() == kCallsAll);
}

TEST_F(RuntimeTest, StartPhaseRepeatsUntilNothingIsUnstartedAndPrecedesPhysics) {
  struct Spawner : Stepper {
    void onStart() override {
      Stepper::onStart();
      auto* child = runtime().createObject("spawned")->addComponent<Stepper>();
      // The child's create and enable have already been logged through gLog inside addComponent,
      // so this pointer matters only for the callbacks that follow.
      child->log = log;
    }
  };
  make<Spawner>("s");
  log.clear();
  // Exactly one physics step long, so the spawned object also shows that it joins physics in the
  // frame that started it.
  rt.step(0.02f);
  // The object made by a start is created at once and started in the same phase, before any step.
  EXPECT_THAT(log, ElementsAre("s:start", "spawned:create", "spawned:enable", "spawned:start", "s:physics",
                               "spawned:physics", "s:frame", "spawned:frame", "s:late", "spawned:late"));
}

TEST_F(RuntimeTest, ComponentMadeDuringAFrameStartsInTheNextFrame) {
  struct Maker : Component {
    bool made = false;
    void onFrame() override {
      // Without this guard each frame would add another object and the second log would hold more
      // than one.
      if (made) return;
      made = true;
      runtime().createObject("late")->addComponent<Stepper>();
    }
  };
  rt.createObject("m")->addComponent<Maker>();
  rt.step(kDt);
  EXPECT_THAT(log, ElementsAre("late:create", "late:enable"));  // not started: no late step this frame
  log.clear();
  // The second 1/60 s frame brings game time to 0.033 s, past 0.02 s, which is why one physics
  // callback shows up here and none did in the first frame.
  rt.step(kDt);
  EXPECT_THAT(log, ElementsAre("late:start", "late:physics", "late:frame", "late:late"));
}

// Expected steps are the whole number of 0.02 s intervals in the game time. For 30 frames of 1/30
// s at scale 0.5 that is 0.5 s, so 25 steps; three 1 s frames count as 0.999 s, so 49 and not 50.
TEST_F(RuntimeTest, PhysicsStepsFollowGameTimeAtFixedStep) {
  struct Counter : Component {
    int steps = 0;
    void onPhysicsStep() override {
      ++steps;
      // Within a physics step deltaTime reads the fixed step, whatever the length of the frame
      // around it.
      EXPECT_FLOAT_EQ(Time::deltaTime(), 0.02f);
    }
  };
  struct Case {
    float dt;
    float scale;
    int frames;
    int steps;
  };
  for (const Case& c : {Case{1 / 60.f, 1, 60, 50}, Case{1 / 60.f, 1, 600, 500}, Case{0.02f, 1, 100, 100},
                        Case{1 / 30.f, 0.5f, 30, 25}, Case{1 / 60.f, 0, 120, 0}, Case{1.0f, 1, 3, 49},
                        Case{0.005f, 1, 40, 10}}) {
    // A new runtime for each case starts the clocks and the physics remainder from zero, so no
    // case inherits time from the one before.
    Runtime r;
    auto* counter = r.createObject("c")->addComponent<Counter>();
    r.setTimeScale(c.scale);
    for (int i = 0; i < c.frames; ++i) r.step(c.dt);
    // A frame longer than the maximum (1 s here) counts as 0.333 s of game time.
    EXPECT_EQ(counter->steps, c.steps) << "dt " << c.dt << " scale " << c.scale;
    // The tolerance allows for rounding that builds up when up to 600 float steps are summed.
    EXPECT_NEAR(r.timeState().time, std::min(c.dt, 0.333f) * c.scale * c.frames, 1e-4);
  }
}

// At scale 0.5 the 0.1 s step gives 0.05 s of game time, and the 1 s step is cut to 0.333 s and
// gives 0.1665 s. The unscaled clocks take neither the cut nor the scale and reach 1.1 s, which
// the wall clock shows as 1100 ms.
TEST_F(RuntimeTest, ClocksAdvanceByTheirRules) {
  // A runtime that was never stepped (a scene a tool loaded) is not playing; the first step starts play,
  // paused or not.
  EXPECT_FALSE(rt.isPlaying());
  EXPECT_FALSE(isPlaying());
  rt.setTimeScale(0.5f);
  rt.step(0.1f);
  rt.step(1.0f);
  EXPECT_EQ(Time::frameCount(), 2);
  EXPECT_TRUE(rt.isPlaying());
  EXPECT_TRUE(isPlaying());
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.333f * 0.5f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f);
  EXPECT_FLOAT_EQ(Time::time(), 0.05f + 0.1665f);
  EXPECT_FLOAT_EQ(Time::unscaledTime(), 1.1f);
  EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 1.1f);
  EXPECT_EQ(Time::wallClockMs(), rt.timeState().wallClockStartMs + 1100);
  // A negative scale is clamped to zero, so game time cannot run backwards.
  Time::setTimeScale(-3);
  EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(RuntimeTest, InactiveObjectGetsNothingUntilFirstActivated) {
  Object* o = rt.createObject("o");
  // Has to come before addComponent: on an active object, outside a batch, create and enable would
  // run inside that call.
  o->setActive(false);
  auto* s = o->addComponent<Stepper>();
  steps(3);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(s->isCreated());
  o->setActive(true);
  EXPECT_THAT(log, ElementsAre("o:create", "o:enable"));
  log.clear();
  // The three idle frames made 0.05 s, enough for two physics steps with 0.01 s left over. Another
  // 0.01 s completes the third, hence the physics entry after start.
  rt.step(0.01f);
  EXPECT_THAT(log, ElementsAre("o:start", "o:physics", "o:frame", "o:late"));
}

TEST_F(RuntimeTest, DeactivationDisablesTheSubtreeAndReactivationEnablesAgain) {
  auto* root = make<Stepper>("root");
  auto* kid = make<Stepper>("kid", &root->object());
  Object* offObject = rt.createObject("off", &root->object());
  offObject->setActive(false);
  offObject->addComponent<Stepper>();
  // Lets root and kid start before the log is cleared. The child that is switched off has had no
  // callback at all so far.
  rt.step(0.01f);
  log.clear();
  // Only root's own flag changes. The kid keeps activeSelf but is no longer active in the
  // hierarchy, and its disable follows its parent's.
  root->object().setActive(false);
  EXPECT_THAT(log, ElementsAre("root:disable", "kid:disable"));
  EXPECT_FALSE(kid->object().activeInHierarchy());
  EXPECT_TRUE(kid->object().activeSelf());
  log.clear();
  steps(2);
  EXPECT_TRUE(log.empty());  // no frame work while inactive
  root->object().setActive(true);
  EXPECT_THAT(log, ElementsAre("root:enable", "kid:enable"));  // no second create or start
  log.clear();
  offObject->setActive(true);  // first activation of a child created inactive
  EXPECT_THAT(log, ElementsAre("off:create", "off:enable"));
}

// Commit must make the whole batch active before it runs the first create callback. The search
// skips inactive objects by default, so the seeker would otherwise miss an object that comes after
// it.
TEST_F(RuntimeTest, CreationCallbackFindsObjectsLaterInTheSameBatch) {
  struct Later : Component {};
  struct Seeker : Component {
    bool found = false;
    void onCreate() override { found = findObjectOfType<Later>() != nullptr; }
  };
  CreationBatch batch(rt);
  auto* seeker = batch.createObject("first")->addComponent<Seeker>();
  batch.createObject("second")->addComponent<Later>();
  Object* off = batch.createObject("off");
  off->addComponent<Later>();
  // The object's own flag outlasts the commit, which activates only objects that were not switched
  // off.
  off->setActive(false);
  batch.commit();
  EXPECT_TRUE(seeker->found);
  EXPECT_FALSE(off->activeInHierarchy());
}

TEST_F(RuntimeTest, DisabledComponentIsCreatedButNeitherEnabledNorStarted) {
  // The batch holds back the callbacks so that the component can be disabled first; added directly
  // to an active object, it would be enabled at once.
  CreationBatch batch(rt);
  Object* o = batch.createObject("o");
  auto* s = o->addComponent<Stepper>();
  s->setEnabled(false);
  batch.commit();
  EXPECT_THAT(log, ElementsAre("o:create"));
  steps(2);
  EXPECT_THAT(log, ElementsAre("o:create"));
  s->setEnabled(true);
  // Two frames of 1/60 s left about 0.013 s towards the next physics step, so 0.01 s more is
  // enough to trigger it.
  rt.step(0.01f);
  EXPECT_THAT(log, ElementsAre("o:create", "o:enable", "o:start", "o:physics", "o:frame", "o:late"));
  log.clear();
  s->setEnabled(false);
  rt.step(0.01f);
  EXPECT_THAT(log, ElementsAre("o:disable"));
}

TEST_F(RuntimeTest, BatchRunsNothingUntilCommitThenHierarchyThenComponentOrder) {
  Object* existing = rt.createObject("existing");
  {
    CreationBatch batch(rt);
    Object* a = batch.createObject("a", existing);
    Object* b = batch.createObject("b", a);
    Object* c = batch.createObject("c", a);
    Object* hidden = batch.createObject("hidden", a);
    // Components are added before their objects' order is known; commit still walks the hierarchy.
    c->addComponent<Recorder>()->id = "c1";
    // Setting the id after addComponent works only because callbacks wait for the commit. Outside
    // a batch the create entry would already have been written under the object's name.
    b->addComponent<Recorder>()->id = "b1";
    a->addComponent<Recorder>()->id = "a1";
    a->addComponent<Recorder>()->id = "a2";
    hidden->addComponent<Recorder>()->id = "h1";
    hidden->setActive(false);
    // Turns the tree into a, then c, then b below c. That is why c1 comes before b1 in the log
    // although b was created first.
    b->setParent(c);  // re-parenting inside the batch is silent too
    EXPECT_TRUE(log.empty());
    // Even below an active parent, a batch object does not count as active until the commit.
    EXPECT_FALSE(a->activeInHierarchy());
    batch.commit();
    EXPECT_THAT(log, ElementsAre("a1:create", "a1:enable", "a2:create", "a2:enable", "c1:create", "c1:enable",
                                 "b1:create", "b1:enable"));
    EXPECT_TRUE(b->activeInHierarchy());
    EXPECT_FALSE(hidden->activeInHierarchy());
  }
  log.clear();
  // Starts follow the same hierarchy order as creation. Recorder overrides no per-step callback,
  // so nothing comes after them, and the hidden object does not start.
  rt.step(kDt);
  EXPECT_THAT(log, ElementsAre("a1:start", "a2:start", "c1:start", "b1:start"));
}

TEST_F(RuntimeTest, SecondRunLogsTheSameCallbacks) {
  auto run = [] {
    Log out;
    gLog = &out;
    {
      // The inner scope ends the runtime while gLog and out are still valid, so the destroy
      // callbacks are part of the compared log.
      Runtime r;
      struct Busy : Stepper {
        void onStart() override {
          Stepper::onStart();
          // Twenty frames cover 0.333 s, enough for three ticks, and the routine's three waits
          // also finish within that time.
          scheduleRepeating("tick", &Busy::tick, 0.05f, 0.1f);
          startRoutine(loop());
        }
        void tick() { note("tick"); }
        Routine loop() {
          for (int i = 0; i < 3; ++i) {
            co_await waitSeconds(0.07f);
            note("loop");
          }
        }
      };
      for (int i = 0; i < 3; ++i) r.createObject("u" + std::to_string(i))->addComponent<Busy>();
      for (int i = 0; i < 20; ++i) r.step(kDt);
    }
    gLog = nullptr;
    return out;
  };
  const Log first = run();
  // Guards against two empty logs comparing equal. Frame and late entries alone make 3 objects x
  // 20 frames x 2 = 120.
  EXPECT_GT(first.size(), 100u);
  EXPECT_EQ(first, run());
}

}  // namespace
}  // namespace eng::test

namespace eng::test {
namespace {

// Logs each system phase under its id. The log pointer has no default and add() does not check it,
// so it must be set before the first step.
struct PhaseLog : System {
  Log* log = nullptr;
  std::string id = "sys";
  void add(const std::string& s) { log->push_back(id + ":" + s); }
  void onFrameBegin() override { add("begin"); }
  void onInput() override { add("input"); }
  void onPhysicsStepBegin(float) override { add("stepBegin"); }
  // A step of any other length is logged as "world?", so a wrong fixed step fails the order
  // comparison too.
  void onPhysicsWorldStep(float dt) override { add(dt == 0.02f ? "world" : "world?"); }
  void onPhysicsEvents() override { add("events"); }
  void onNavigation(float) override { add("navigation"); }
  void onAnimators(float) override { add("animators"); }
  void onLate() override { add("late"); }
  void onEndOfFrame() override { add("endOfFrame"); }
  void onPresent() override { add("present"); }
};

TEST_F(RuntimeTest, FrameContractOrdersSystemsAndComponents) {
  struct Unit : Stepper {
    void onStart() override {
      Stepper::onStart();
      // The call and the routine are both set up in start, so they fall due in the frame after it,
      // where their order relative to each other can be seen.
      scheduleCall("call", [this] { note("call"); }, 0.01f);
      startRoutine(wait());
    }
    Routine wait() {
      co_await waitFrame();
      note("routine");
    }
  };
  auto s = std::make_unique<PhaseLog>();
  s->log = &log;
  auto early = std::make_unique<PhaseLog>();
  early->log = &log;
  early->id = "input";
  rt.addSystem(std::move(s));
  rt.addSystem(std::move(early), -10);  // registered later, runs first
  auto* u = make<Unit>("u");
  rt.step(0.02f);
  log.clear();
  // The object's disable and destroy still run, but only between the systems' endOfFrame and
  // present phases.
  destroy(&u->object());  // takes hold now: no more per-step callbacks this frame
  rt.step(0.02f);
  EXPECT_THAT(log, ElementsAre("input:begin", "sys:begin", "input:input", "sys:input", "input:stepBegin",
                               "sys:stepBegin", "input:world", "sys:world", "input:events", "sys:events",
                               "input:navigation", "sys:navigation", "input:animators", "sys:animators",
                               "input:late", "sys:late", "input:endOfFrame", "sys:endOfFrame", "u:disable",
                               "u:destroy", "input:present", "sys:present"));
  // Components between the system phases, in a runtime of their own.
  Runtime other;
  // The system writes to the fixture's log and the component reaches the same one through gLog, so
  // their entries interleave in a single list.
  other.addSystem<PhaseLog>().log = &log;
  other.createObject("v")->addComponent<Unit>();
  other.step(0.02f);
  log.clear();
  // The second frame has no start entry and shows calls running before routines, both after
  // navigation and before the animators.
  other.step(0.02f);
  EXPECT_THAT(log, ElementsAre("sys:begin", "sys:input", "sys:stepBegin", "v:physics", "sys:world", "sys:events",
                               "v:frame", "sys:navigation", "v:call", "v:routine", "sys:animators", "v:late",
                               "sys:late", "sys:endOfFrame", "sys:present"));
}

}  // namespace
}  // namespace eng::test
