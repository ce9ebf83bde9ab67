/*
 * Drives an animator's state machine from outside: a test parses a graph, wraps it in a Rig, moves
 * time and reads back the current state, its normalized time and the calls that events left on the
 * Rig's Soldier. Time arrives through rig.frames, at 1/60 s a frame, or through animator->update
 * in a step of whatever size the test picks. Several tests feed the same span in different cuts,
 * because results must not depend on where step borders fall. Events can also feed back:
 * FinishReloading on the Soldier clears the Reload bool while the animator is still inside its
 * update.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support.hpp"

using namespace eng;
using namespace eng::anim_test;

namespace {

// How a test hands time to an animator: frames through the runtime while enabled, or coarse slices by
// hand while disabled (the level-of-detail pass).
struct Stepping {
  const char* name;
  std::function<void(Rig&, float seconds)> run;
};

// Both entries must cover exactly the same span for the tests to share their expectations. The
// spans in use divide evenly either way: 3.0 s is 180 frames or 25 slices of 0.12 s, 1.8 s is 108
// frames or 15 slices. A new span should be a multiple of both. The counts are rounded, not
// truncated, since a float result just under a whole number would lose a step.
const Stepping kSteppings[] = {
    {"frames", [](Rig& r, float s) { r.frames(static_cast<int>(std::lround(s * 60))); }},
    {"slices", [](Rig& r, float s) {
       // A direct update moves a disabled animator too, and enabling it again must keep its state,
       // because the tests go on reading it afterwards.
       r.animator->setEnabled(false);
       for (int i = 0, n = static_cast<int>(std::lround(s / 0.12f)); i < n; ++i) r.animator->update(0.12f);
       r.animator->setEnabled(true);
     }},
};

}  // namespace

// The event at 2.0 s clears Reload 0.2 s before the state's end, so the any-state transition has
// nothing left to match when Idle takes over at 2.2 s.
TEST(Animator, ReloadEndEventFiresOncePerPassHoweverItIsStepped) {
  for (const Stepping& st : kSteppings) {
    SCOPED_TRACE(st.name);
    Rig rig(graph(kInfantry));
    rig.frames(6);  // settled in Idle
    rig.animator->setBool("Reload", true);
    st.run(rig, 3.0f);
    EXPECT_EQ(rig.soldier->finished, 1);
    EXPECT_FALSE(rig.animator->getBool("Reload"));
    EXPECT_TRUE(rig.animator->currentState(0).isFullPath("Base.Idle"));
    EXPECT_FALSE(rig.animator->isInTransition(0));
    // Reload entered at once, 2.2 s long: Idle has run for the remaining 0.8 s.
    EXPECT_NEAR(rig.animator->currentState(0).normalizedTime, 0.8f, 1e-3f);

    // A second round on the same rig shows that the event is armed again when the state is entered
    // anew.
    rig.animator->setBool("Reload", true);
    st.run(rig, 3.0f);
    EXPECT_EQ(rig.soldier->finished, 2);
  }
}

TEST(Animator, HeldReloadIsNotRestartedByTheAnyStateTransition) {
  for (const Stepping& st : kSteppings) {
    SCOPED_TRACE(st.name);
    Rig rig(graph(kInfantry));
    // With the Soldier no longer clearing the bool, the condition of the any-state transition
    // stays true for the whole run.
    rig.soldier->clearsReload = false;
    rig.animator->setBool("Reload", true);
    st.run(rig, 1.8f);
    AnimStateInfo s = rig.animator->currentState(0);
    ASSERT_TRUE(s.isName("Reload"));
    EXPECT_NEAR(s.normalizedTime, 1.8f / 2.2f, 1e-3f);  // one uninterrupted pass, not restarted each frame
    EXPECT_EQ(rig.soldier->finished, 0);
    // Still held after the pass: back to Idle, then a second reload (events at 2.0 s and 4.3 s).
    st.run(rig, 3.0f);
    // The first pass ends at 2.2 s, and the 0.1 s blend to Idle has to finish before another
    // transition may start. The second reload thus begins at 2.3 s and its event comes at 2.3 +
    // 2.0 = 4.3 s, inside the 4.8 s run in total.
    EXPECT_EQ(rig.soldier->finished, 2);
  }
}

TEST(Animator, LoopingStateFiresOncePerCycleAlsoAcrossTheLoopPointInOneStep) {
  // Three cuts of the same 2.0 s: 120 frames of 1/60 s, 16 steps of 0.125 s, and one step that
  // spans four whole cycles.
  const std::function<void(Rig&)> ways[] = {
      [](Rig& r) { r.frames(120); },
      [](Rig& r) {
        for (int i = 0; i < 16; ++i) r.animator->update(0.125f);
      },
      [](Rig& r) { r.animator->update(2.0f); },
  };
  for (const auto& way : ways) {
    Rig rig(graph(kInfantry));
    rig.animator->setBool("Walking", true);
    way(rig);
    // Walk entered at once, cycles of 0.5 s with the step at 0.25: 0.25, 0.75, 1.25, 1.75.
    EXPECT_EQ(std::count(rig.soldier->calls.begin(), rig.soldier->calls.end(), "Step"), 4);
    EXPECT_TRUE(rig.animator->currentState(0).isName("Walk"));
    // Normalized time keeps counting through the loops instead of wrapping to 0..1: 2.0 s / 0.5 s
    // = 4.
    EXPECT_NEAR(rig.animator->currentState(0).normalizedTime, 4.0f, 1e-3f);
  }
}

TEST(Animator, EventsCrossedInOneStepFireInTimeOrderWithTheirArguments) {
  // The events stand in the text in reverse order of time, so firing them as listed would give a
  // different sequence.
  Rig rig(graph(R"({"layers": [{"name": "L", "states": [{"name": "S", "length": 0.5, "loop": true,
      "events": [{"t": 0.4, "fn": "Sound", "arg": 2}, {"t": 0.1, "fn": "Step"}]}]}]})"));
  // The step covers one pass of 0.5 s and 0.1 s of the next: Step at 0.1, Sound at 0.4, then Step
  // again at 0.5 + 0.1.
  rig.animator->update(0.6f);
  EXPECT_EQ(rig.soldier->calls, (std::vector<std::string>{"Step", "Sound 2", "Step"}));
}

TEST(Animator, AnEventThatChangesAParameterIsSeenByTheTransitionRightAfterIt) {
  // The reload's end clears "Reload"; an any-state transition on "Reload" false leaves at that moment,
  // so one coarse step lands in Idle 0.2 s after the event.
  Rig rig(graph(R"({"parameters": {"Reload": {"type": "bool", "default": true}},
    "layers": [{"name": "Base", "default": "Reload", "states": [
      {"name": "Idle", "length": 1, "loop": true},
      {"name": "Reload", "length": 2.2, "events": [{"t": 1.0, "fn": "FinishReloading"}]}],
     "transitions": [{"from": "Reload", "to": "Idle", "if": [["Reload", "==", false]]}]}]})"));
  // Conditions have to be tested again after the event at 1.0 s, within the same update. Were they
  // read only once per step, the state would still be Reload at 1.2 s.
  rig.animator->update(1.2f);
  EXPECT_EQ(rig.soldier->finished, 1);
  ASSERT_TRUE(rig.animator->currentState(0).isName("Idle"));
  EXPECT_NEAR(rig.animator->currentState(0).normalizedTime, 0.2f, 1e-4f);
}

TEST(Animator, ConditionsPickTheFirstMatchingTransitionInFileOrder) {
  // The conditions overlap on purpose, so that order decides: Level 4 satisfies "== 4", "> 2" and
  // "!= 1" together, and the one listed first wins. The transitions have no duration, so the
  // target is already the current state after a single update.
  const char* text = R"({
    "parameters": {"Speed": "float", "Level": "int", "Crouch": "bool", "Fire": "trigger"},
    "layers": [{"name": "Base", "default": "Idle", "states": [
      {"name": "Idle"}, {"name": "Fast"}, {"name": "Slow"}, {"name": "Prone"}, {"name": "Danger"},
      {"name": "Calm"}, {"name": "Shoot"}, {"name": "Stand"}, {"name": "Low"}],
     "transitions": [
      {"from": "Idle", "to": "Shoot", "if": [["Fire"]]},
      {"from": "Idle", "to": "Fast", "if": [["Speed", ">", 4.5]]},
      {"from": "Idle", "to": "Prone", "if": [["Level", "==", 4]]},
      {"from": "Idle", "to": "Danger", "if": [["Level", ">", 2]]},
      {"from": "Idle", "to": "Low", "if": [["Level", "<", 0]]},
      {"from": "Idle", "to": "Slow", "if": [["Speed", "<", -1], ["Crouch"]]},
      {"from": "Idle", "to": "Calm", "if": [["Level", "!=", 1], ["Crouch", "==", false]]}]}]})";
  struct Case {
    const char* what;
    std::function<void(Animator&)> set;
    const char* expected;
  };
  // Each case changes only what it names, on top of Level 1. Crouch alone stays in Idle: Slow also
  // wants Speed below -1, and Calm wants Crouch false.
  const Case cases[] = {
      {"defaults hold nothing", [](Animator&) {}, "Idle"},
      {"float above", [](Animator& a) { a.setFloat("Speed", 5); }, "Fast"},
      {"float at the threshold is not above", [](Animator& a) { a.setFloat("Speed", 4.5f); }, "Idle"},
      {"int equal wins over a later int above", [](Animator& a) { a.setInt("Level", 4); }, "Prone"},
      {"int above", [](Animator& a) { a.setInt("Level", 3); }, "Danger"},
      {"int below", [](Animator& a) { a.setInt("Level", -1); }, "Low"},
      {"all conditions of one transition", [](Animator& a) { a.setFloat("Speed", -2), a.setBool("Crouch", true); }, "Slow"},
      {"one condition of two is not enough", [](Animator& a) { a.setBool("Crouch", true); }, "Idle"},
      {"int not equal and bool false", [](Animator& a) { a.setInt("Level", 2); }, "Calm"},
      {"trigger first in file order", [](Animator& a) { a.setTrigger("Fire"), a.setFloat("Speed", 9); }, "Shoot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig(graph(text));
    // Level 1 keeps the last transition shut. With Crouch false, any other level would lead to
    // Calm and the cases that expect Idle could not hold.
    rig.animator->setInt("Level", 1);
    c.set(*rig.animator);
    rig.animator->update(0.01f);
    EXPECT_TRUE(rig.animator->currentState(0).isName(c.expected)) << rig.animator->currentState(0).name();
    EXPECT_FALSE(rig.animator->getBool("Fire"));  // a trigger is consumed by the transition it starts
  }
}

// An exit time is a fraction of the state's length. The states here last 1 s, so fractions and
// seconds read the same.
TEST(Animator, ExitTimeTransitionsLeaveAtTheirPointEvenInsideACoarseStep) {
  const char* text = R"({"parameters": {"Go": "bool"}, "layers": [{"name": "Base", "default": "Once", "states": [
      {"name": "Once", "length": 1}, {"name": "Loop", "length": 1, "loop": true}, {"name": "End", "length": 1}],
     "transitions": [
      {"from": "Once", "to": "Loop", "exitTime": 0.5},
      {"from": "Loop", "to": "End", "exitTime": 0.75, "if": [["Go"]]}]}]})";
  Rig rig(graph(text));
  // Stops just short of the exit point at 0.5, so the next step has to cross it partway.
  rig.animator->update(0.49f);
  EXPECT_TRUE(rig.animator->currentState(0).isName("Once"));
  rig.animator->update(0.11f);  // 0.01 s of Once, then 0.1 s of Loop
  ASSERT_TRUE(rig.animator->currentState(0).isName("Loop"));
  EXPECT_NEAR(rig.animator->currentState(0).normalizedTime, 0.1f, 1e-4f);
  // A looping state leaves only at its exit point of a pass: Go set after 0.75 waits for the next pass.
  rig.animator->update(0.7f);  // Loop at 0.8
  rig.animator->setBool("Go", true);
  rig.animator->update(0.9f);  // to 1.7: the next exit point, 1.75, is not reached
  EXPECT_TRUE(rig.animator->currentState(0).isName("Loop"));
  rig.animator->update(0.1f);  // Loop at 1.8: left at 1.75
  ASSERT_TRUE(rig.animator->currentState(0).isName("End"));
  // The step ends at 1.8 s of Loop, 0.05 s beyond the exit point at 1.75, and that remainder is
  // played in End.
  EXPECT_NEAR(rig.animator->currentState(0).normalizedTime, 0.05f, 1e-4f);
}

// While a blend runs, the current state is still the one being left and the next state is the one
// being entered. They change over only when the blend's 0.1 s are up.
TEST(Animator, BlendStateAndFullPathsDuringAndAfterATransition) {
  Rig rig(graph(kInfantry));
  rig.animator->update(0.01f);
  rig.animator->setBool("Walking", true);
  rig.animator->update(0.05f);
  EXPECT_TRUE(rig.animator->isInTransition(0));
  EXPECT_TRUE(rig.animator->currentState(0).isFullPath("Base.Idle"));
  EXPECT_TRUE(rig.animator->nextState(0).isFullPath("Base.Walk"));
  EXPECT_FALSE(rig.animator->currentState(0).isFullPath("Base.Walk"));
  rig.animator->setBool("Reload", true);  // no transition starts while one runs
  rig.animator->update(0.04f);
  EXPECT_TRUE(rig.animator->isInTransition(0));
  EXPECT_TRUE(rig.animator->nextState(0).isName("Walk"));
  // Cleared at 0.09 s of the blend. If it were still set when the blend ends at 0.1 s, the
  // any-state transition could take Walk straight into Reload.
  rig.animator->setBool("Reload", false);
  rig.animator->update(0.02f);
  EXPECT_FALSE(rig.animator->isInTransition(0));
  EXPECT_TRUE(rig.animator->currentState(0).isFullPath("Base.Walk"));
  EXPECT_FALSE(rig.animator->nextState(0).valid());
  // Walk's time runs from the start of the blend, not its end: 0.05 + 0.04 + 0.02 = 0.11 s of a
  // 0.5 s cycle.
  EXPECT_NEAR(rig.animator->currentState(0).normalizedTime, 0.11f / 0.5f, 1e-4f);
  EXPECT_FALSE(rig.animator->isInTransition(5));  // no such layer
  EXPECT_FALSE(rig.animator->currentState(5).valid());
}

TEST(Animator, BehavioursSeeEnterUpdateAndExitInOrderWithTheirOwnFields) {
  std::vector<std::string> log;
  Recorder::log = &log;
  const char* text = R"({"parameters": {"Go": "bool"}, "layers": [{"name": "Base", "states": [
      {"name": "A", "behaviours": [{"type": "AnimTestRecorder", "fields": {"tag": "a"}}]},
      {"name": "B", "behaviours": [{"type": "AnimTestRecorder", "fields": {"tag": "b"}}]}],
     "transitions": [{"from": "A", "to": "B", "if": [["Go"]], "duration": 0.1}]}]})";
  // Needed before graph(), whose text names AnimTestRecorder: the registration in Rig's
  // constructor comes only after the parse.
  registerTestTypes();
  auto g = graph(text);
  Rig rig(g);
  rig.animator->update(0.05f);
  rig.animator->setBool("Go", true);
  rig.animator->update(0.05f);  // blend starts: A exits, B enters; B gets the update of the step
  rig.animator->update(0.1f);   // blend ends inside this step
  // Exit and enter both belong to the start of the blend; its end adds no callback. From then on
  // only b is updated, although a is still blending out.
  EXPECT_EQ(log, (std::vector<std::string>{"enter a@Base.A", "update a@Base.A", "exit a@Base.A", "enter b@Base.B",
                                           "update b@Base.B", "update b@Base.B"}));
  // Instances belong to each animator.
  Rig other(g);
  other.animator->update(0.01f);
  log.clear();
  rig.animator->update(0.01f);
  EXPECT_EQ(log, (std::vector<std::string>{"update b@Base.B"}));
  // The pointer is static but the vector is local to this test, so it has to be reset before the
  // vector goes, or a later Recorder would write through a dangling pointer.
  Recorder::log = nullptr;
}

TEST(Animator, ASwappedControllerStartsOverAtItsDefaultState) {
  Rig rig(graph(kInfantry));
  rig.animator->setBool("Walking", true);
  rig.animator->setFloat("Speed", 3);
  rig.animator->update(1.0f);
  ASSERT_TRUE(rig.animator->currentState(0).isName("Walk"));

  // Differs from the first graph where leftovers would show: "walking" in lower case, another
  // default for Speed, and a default state that is not the first listed.
  auto crew = graph(R"({"parameters": {"walking": "bool", "Speed": {"type": "float", "default": 0.5}},
      "layers": [{"name": "Crew", "default": "Idle", "states": [{"name": "Serve", "length": 1}, {"name": "Idle", "length": 2, "loop": true}]}]})");
  rig.animator->setController(crew);
  // The new default state can be read right after the swap, before any update.
  EXPECT_TRUE(rig.animator->currentState(0).isFullPath("Crew.Idle"));
  EXPECT_EQ(rig.animator->currentState(0).normalizedTime, 0.0f);
  EXPECT_FLOAT_EQ(rig.animator->getFloat("Speed"), 0.5f);
  EXPECT_FALSE(rig.animator->hasParameter("Walking"));
  EXPECT_TRUE(rig.animator->hasParameter("walking", AnimParamKind::Bool));
  rig.animator->update(0.5f);
  // 0.5 s of the new Idle's 2 s length gives 0.25; time carried over from Walk would show here.
  EXPECT_NEAR(rig.animator->currentState(0).normalizedTime, 0.25f, 1e-5f);
}

TEST(Animator, DisabledAnimatorStandsStillUntilSteppedByHandAndKeepsItsState) {
  Rig rig(graph(kInfantry));
  rig.animator->setBool("Walking", true);
  rig.frames(30);
  const float walked = rig.animator->currentState(0).normalizedTime;
  ASSERT_TRUE(rig.animator->currentState(0).isName("Walk"));

  rig.animator->setEnabled(false);
  rig.frames(30);
  // Compared exactly, since 30 frames on a disabled animator must not add even a rounding error.
  EXPECT_EQ(rig.animator->currentState(0).normalizedTime, walked);
  rig.animator->update(0.25f);
  // 0.25 s by hand is half of Walk's 0.5 s cycle.
  EXPECT_NEAR(rig.animator->currentState(0).normalizedTime, walked + 0.5f, 1e-4f);

  rig.animator->setEnabled(true);  // the level-of-detail pass toggles it every tick
  EXPECT_TRUE(rig.animator->currentState(0).isName("Walk"));
  EXPECT_TRUE(rig.animator->getBool("Walking"));
  rig.frames(15);
  // The 15 frames add another 0.25 s, so half a cycle on top of the half stepped by hand.
  EXPECT_NEAR(rig.animator->currentState(0).normalizedTime, walked + 1.0f, 1e-3f);
}

TEST(Animator, MissingOrMismatchedParametersDoNothingAndReadAsDefaults) {
  Rig rig(graph(kInfantry));
  // No parameter has this name, so the write must neither create one nor change another.
  rig.animator->setBool("Granade", true);
  rig.animator->setFloat("Reload", 3);   // a bool, not a float
  rig.animator->setInt("Speed", 2);      // a float, not an int
  EXPECT_FALSE(rig.animator->hasParameter("Granade"));
  EXPECT_FALSE(rig.animator->getBool("Granade"));
  EXPECT_FALSE(rig.animator->getBool("Reload"));
  EXPECT_EQ(rig.animator->getFloat("Speed"), 0.0f);
  // Reads the default of 1 from the graph text, which shows that a default is not simply zero.
  EXPECT_EQ(rig.animator->getInt("LevelOfDanger"), 1);
  EXPECT_EQ(rig.animator->getFloat("Nothing"), 0.0f);

  rig.animator->setBool("Walking", true);
  rig.animator->setBool("Reload", true);
  rig.animator->setAllBools(false);
  EXPECT_FALSE(rig.animator->getBool("Walking"));
  EXPECT_FALSE(rig.animator->getBool("Reload"));

  // This second animator never gets a controller: writes, updates and queries must all pass
  // without effect, and it reports no layers.
  Animator* empty = rig.object->addComponent<Animator>();
  empty->setBool("Reload", true);
  empty->update(1.0f);
  EXPECT_FALSE(empty->hasParameter("Reload"));
  EXPECT_EQ(empty->layerCount(), 0);
}
