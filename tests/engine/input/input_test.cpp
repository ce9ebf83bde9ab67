// The input service: edges per frame, touches and the mouse they drive, axes, virtual controls, settings.
#include <gtest/gtest.h>

#include "engine/base/log.hpp"
#include "engine/input/input.hpp"
#include "engine/runtime/runtime.hpp"

namespace eng::test {
namespace {

// The tests step time by this amount, so expected values that depend on time are written as
// multiples of it.
constexpr float kDt = 1.0f / 60.0f;

// Tests queue events on script and then call frame(), which samples them. The assertions that
// follow read the state of that one sample, so an edge such as a button going down has to be
// checked before the next frame().
class InputTest : public ::testing::Test {
 protected:
  InputTest() : script(input.scripted()) {}
  void frame() { input.sample(kDt); }

  // Declared before script: members are initialised in declaration order, and script is a
  // reference obtained from input.
  Input input;
  ScriptedInput& script;
};

TEST_F(InputTest, FirstTouchDrivesMouseButtonZeroAndPositionSecondFingerDoesNot) {
  // The id is 3 rather than 0, so the test also shows that mouse button 0 follows whichever finger
  // is first and not the finger with id 0.
  script.touchBegin(3, {100, 200});
  frame();
  EXPECT_TRUE(input.mouseButtonDown(0));
  EXPECT_TRUE(input.mouseButton(0));
  EXPECT_EQ(input.mousePosition(), Vec2(100, 200));
  EXPECT_EQ(input.primaryFinger(), 3);

  script.touchMove(3, {110, 190});
  script.touchBegin(4, {900, 500});  // a second finger
  frame();
  EXPECT_FALSE(input.mouseButtonDown(0));
  EXPECT_TRUE(input.mouseButton(0));
  EXPECT_EQ(input.mousePosition(), Vec2(110, 190));
  EXPECT_EQ(input.touchCount(), 2);

  script.touchEnd(3, {120, 180});  // the first lifts; the second stays and must not take over the mouse
  frame();
  EXPECT_TRUE(input.mouseButtonUp(0));
  EXPECT_FALSE(input.mouseButton(0));
  EXPECT_EQ(input.mousePosition(), Vec2(120, 180));
  // Finger 4 is still down and moving here, yet the mouse stays at (120, 180) and there is no
  // primary finger. A remaining finger is not promoted when the first one lifts.
  script.touchMove(4, {950, 500});
  frame();
  EXPECT_FALSE(input.mouseButton(0));
  EXPECT_FALSE(input.mouseButtonDown(0));
  EXPECT_EQ(input.mousePosition(), Vec2(120, 180));
  EXPECT_EQ(input.primaryFinger(), -1);
  script.touchEnd(4, {950, 500});
  // Two samples are needed: the first still lists finger 4 with its ended phase, and the second
  // drops it from the list.
  frame();
  frame();
  // With no finger down a new touch is the first one again.
  script.touchBegin(5, {10, 10});
  frame();
  EXPECT_TRUE(input.mouseButtonDown(0));
  EXPECT_EQ(input.primaryFinger(), 5);
}

TEST_F(InputTest, TouchesAddedByCodeFollowTheFingersForOneFrameAndLeaveTheMouseAlone) {
  // The mouse is pressed elsewhere in the same frame as the touch, so the position checked below
  // shows that the finger wins: (10, 20) and not (300, 400).
  script.mouseDown(0, {300, 400});
  script.touchBegin(2, {10, 20});
  frame();
  ASSERT_EQ(input.primaryFinger(), 2);
  // A touch added by code is listed at once, behind the sampled fingers, without another frame().
  // That is why the count is already 2 on the next line.
  input.addTouch(Touch{7, TouchPhase::Moved, {500, 600}, {5, 0}});
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.touch(0).fingerId, 2);
  EXPECT_EQ(input.touch(1).fingerId, 7);
  EXPECT_EQ(input.touch(1).deltaPosition, Vec2(5, 0));
  EXPECT_EQ(input.primaryFinger(), 2);
  EXPECT_EQ(input.mousePosition(), Vec2(10, 20));
  frame();
  EXPECT_EQ(input.touchCount(), 1) << "gone with the next sample";

  // Without fingers a code touch is no mouse press either.
  script.touchEnd(2, {10, 20});
  frame();
  frame();
  // The script pressed the mouse button earlier and has not released it, so the state is compared
  // with what it was before the call instead of with a fixed value.
  const bool heldBefore = input.mouseButton(0);
  input.addTouch(Touch{0, TouchPhase::Began, {50, 50}, {0, 0}});
  EXPECT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.primaryFinger(), -1);
  EXPECT_EQ(input.mouseButton(0), heldBefore);
  EXPECT_FALSE(input.mouseButtonDown(0));
}

TEST_F(InputTest, PressAndReleaseWithinOneFrameGiveADownFrameThenAnUpFrame) {
  // One sample reports at most one edge per key or finger. The press shows in the first frame and
  // the release waits for the second, so a quick tap is not lost to code that polls once a frame.
  script.tap(0, {50, 60});
  script.tapKey(Key::Space);
  script.click(1, {7, 8});  // ignored while the touch is down: the mouse is read only without touches
  frame();
  EXPECT_TRUE(input.mouseButtonDown(0));
  EXPECT_FALSE(input.mouseButtonUp(0));
  EXPECT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(input.keyDown(Key::Space));
  EXPECT_TRUE(input.key(Key::Space));
  EXPECT_FALSE(input.mouseButton(1));
  // Nothing new is queued before this sample; it delivers the releases held back from the first
  // frame.
  frame();
  EXPECT_TRUE(input.mouseButtonUp(0));
  EXPECT_FALSE(input.mouseButton(0));
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input.mousePosition(), Vec2(50, 60));
  EXPECT_TRUE(input.keyUp(Key::Space));
  EXPECT_FALSE(input.key(Key::Space));
  frame();
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_FALSE(input.mouseButtonUp(0));

  // A mouse click within one frame, with the mouse present again.
  script.click(0, {300, 400});
  frame();
  EXPECT_TRUE(input.mouseButtonDown(0));
  EXPECT_EQ(input.mousePosition(), Vec2(300, 400));
  EXPECT_TRUE(input.mousePresent());
  frame();
  EXPECT_TRUE(input.mouseButtonUp(0));
  // Two taps of one key in one frame take four frames, one edge each.
  script.tapKey(Key::R);
  script.tapKey(Key::R);
  int downs = 0, ups = 0;
  for (int i = 0; i < 4; ++i) {
    frame();
    // Each bool adds 0 or 1, so if the two taps were merged into one the sums would stay below 2.
    downs += input.keyDown(Key::R);
    ups += input.keyUp(Key::R);
  }
  EXPECT_EQ(downs, 2);
  EXPECT_EQ(ups, 2);
}

TEST_F(InputTest, TouchesListPhasesDeltasAndTheEndedFrame) {
  script.touchBegin(1, {10, 10});
  frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).deltaPosition, Vec2(0, 0));
  // A sample without events for a finger that is down turns its phase from began to stationary.
  frame();
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Stationary);
  script.touchMove(1, {14, 7});
  script.touchBegin(2, {500, 500});
  frame();
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.touch(0).fingerId, 1);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Moved);
  // The delta is the new position minus the one at the previous sample: (14, 7) - (10, 10) = (4,
  // -3).
  EXPECT_EQ(input.touch(0).deltaPosition, Vec2(4, -3));
  EXPECT_EQ(input.touch(1).phase, TouchPhase::Began);
  script.touchCancel(2, {500, 500});
  frame();
  // A cancelled touch stays in the list for one frame, as an ended one does, and is gone after the
  // next sample.
  EXPECT_EQ(input.touch(1).phase, TouchPhase::Cancelled);
  frame();
  EXPECT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(5).fingerId, -1);  // out of range

  input.setMultiTouchEnabled(false);
  script.touchBegin(7, {1, 1});  // not tracked while finger 1 is down
  frame();
  EXPECT_EQ(input.touchCount(), 1);
  // The end of a finger that was not tracked must be dropped as well; it may neither add an entry
  // nor remove finger 1.
  script.touchEnd(7, {1, 1});
  frame();
  EXPECT_EQ(input.touchCount(), 1);
}

TEST_F(InputTest, MouseIsIgnoredWhileATouchIsDownAndReadAgainAfter) {
  script.mouseMove({5, 5});
  frame();
  EXPECT_TRUE(input.mousePresent());
  script.touchBegin(0, {200, 200});
  script.mouseMove({201, 201});  // a window system's copy of the touch
  script.mouseDown(0, {201, 201});
  frame();
  EXPECT_FALSE(input.mousePresent());
  EXPECT_EQ(input.mousePosition(), Vec2(200, 200));
  script.touchEnd(0, {200, 200});
  // The copied mouse release arrives together with the end of the touch. The frame still shows one
  // button release, and the position comes from the finger.
  script.mouseUp(0, {201, 201});
  frame();
  EXPECT_TRUE(input.mouseButtonUp(0));
  frame();
  EXPECT_EQ(input.mousePosition(), Vec2(200, 200));  // stays where the finger lifted until the mouse moves
  // A button event carries its own position, so the mouse takes over from the last touch position
  // even without a separate move.
  script.mouseDown(2, {40, 50});
  frame();
  EXPECT_TRUE(input.mouseButtonDown(2));
  EXPECT_FALSE(input.mouseButton(0));
  EXPECT_EQ(input.mousePosition(), Vec2(40, 50));
}

TEST_F(InputTest, KeysGiveRawHorizontalAndVertical) {
  // The held keys go down in the same frame, and h and v are the raw axis values expected after
  // it. Opposite keys cancel, as A and D give -1 + 1 = 0, and letters can be mixed with arrows.
  struct Case {
    std::vector<Key> held;
    float h, v;
  };
  const Case cases[] = {
      {{}, 0, 0},
      {{Key::D}, 1, 0},
      {{Key::A}, -1, 0},
      {{Key::A, Key::D}, 0, 0},
      {{Key::W}, 0, 1},
      {{Key::DownArrow}, 0, -1},
      {{Key::LeftArrow, Key::UpArrow}, -1, 1},
      {{Key::S, Key::RightArrow}, 1, -1},
  };
  for (const Case& c : cases) {
    for (Key k : c.held) script.keyDown(k);
    frame();
    EXPECT_EQ(input.axisRaw("Horizontal"), c.h);
    EXPECT_EQ(input.axisRaw("Vertical"), c.v);
    // Releasing the keys and sampling again returns the axis to 0, so a row does not inherit keys
    // from the row before it.
    for (Key k : c.held) script.keyUp(k);
    frame();
    EXPECT_EQ(input.axisRaw("Horizontal"), 0);
  }
}

TEST_F(InputTest, SmoothedKeyAxisMovesBySensitivityAndSnapsOnReversal) {
  script.keyDown(Key::D);
  frame();
  // The axis moves 3 units per second, so one frame gives 3 / 60 = 0.05.
  EXPECT_NEAR(input.axis("Horizontal"), 3 * kDt, 1e-6);
  // Full deflection takes 20 frames at 0.05 each. With 31 frames the sum would be 1.55, so the
  // exact 1 below shows that the value is clamped.
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(input.axis("Horizontal"), 1);
  script.keyUp(Key::D);
  script.keyDown(Key::A);
  frame();
  // Continuing from 1 would give 0.95 after this frame; the snap to 0 makes it -0.05.
  EXPECT_NEAR(input.axis("Horizontal"), -3 * kDt, 1e-6);  // from 0, not from 1
}

TEST_F(InputTest, PointerAxesArePointerMovementTimesATenthAndTheWheelToo) {
  // The first sample only sets the starting position. The second then sees a movement of (30,
  // -20), which times 0.1 gives 3 and -2, and a wheel step of 2 gives 0.2.
  script.mouseMove({100, 100});
  frame();
  script.mouseMove({130, 80});
  script.scroll({0, 2});
  frame();
  EXPECT_FLOAT_EQ(input.axisRaw("Mouse X"), 3.0f);
  EXPECT_FLOAT_EQ(input.axisRaw("Mouse Y"), -2.0f);
  EXPECT_FLOAT_EQ(input.axisRaw("Mouse ScrollWheel"), 0.2f);
  frame();
  EXPECT_EQ(input.axisRaw("Mouse X"), 0);
  EXPECT_EQ(input.axisRaw("Mouse ScrollWheel"), 0);
  // A touch that starts elsewhere is no movement; its moves are.
  script.touchBegin(0, {900, 900});
  frame();
  EXPECT_EQ(input.pointerDelta(), Vec2(0, 0));
  script.touchMove(0, {910, 900});
  frame();
  EXPECT_FLOAT_EQ(input.axisRaw("Mouse X"), 1.0f);
  script.touchEnd(0, {910, 900});
  // The touch has to leave the list before the mouse is read again, which takes one sample for its
  // ended phase and one more to drop it.
  frame();
  frame();

  // A locked pointer's relative motion is movement too, though its position stays.
  script.mouseMotion({4, -2});
  // Relative motions within a frame add up: (4, -2) + (1, 0) = (5, -2), and 5 * 0.1 = 0.5 on the
  // axis.
  script.mouseMotion({1, 0});
  frame();
  EXPECT_EQ(input.pointerDelta(), Vec2(5, -2));
  EXPECT_FLOAT_EQ(input.axisRaw("Mouse X"), 0.5f);
  frame();
  EXPECT_EQ(input.pointerDelta(), Vec2(0, 0));

  LogCapture logs;
  EXPECT_EQ(input.axisRaw("Nope"), 0);
  // The repeated lookup returns 0 again but adds no second log line, so a wrong name polled every
  // frame does not flood the log.
  EXPECT_EQ(input.axisRaw("Nope"), 0);
  EXPECT_EQ(logs.count("Input: no axis named \"Nope\""), 1);
}

TEST_F(InputTest, VirtualButtonsAndAxesAsWidgetsWriteThem) {
  frame();
  // Virtual controls are written between samples and take effect at once. The down edge lasts
  // until the next sample, while the held state stays until it is set to false.
  input.setVirtualButton("fireBtn", true);
  EXPECT_TRUE(input.virtualButtonDown("fireBtn"));
  EXPECT_TRUE(input.virtualButton("fireBtn"));
  frame();
  EXPECT_FALSE(input.virtualButtonDown("fireBtn"));
  EXPECT_TRUE(input.virtualButton("fireBtn"));
  input.setVirtualButton("fireBtn", false);
  EXPECT_TRUE(input.virtualButtonUp("fireBtn"));
  EXPECT_FALSE(input.virtualButton("other"));

  input.setVirtualAxis("Joystick", {0.5f, -0.5f});
  // Deltas accumulate within a frame, (1, 2) + (1, 0) = (2, 2), and the next sample clears them. A
  // value written by setVirtualAxis survives the sample.
  input.addVirtualAxisDelta("Touchpad", {1, 2});
  input.addVirtualAxisDelta("Touchpad", {1, 0});
  EXPECT_EQ(input.virtualAxis("Touchpad"), Vec2(2, 2));
  frame();
  EXPECT_EQ(input.virtualAxis("Touchpad"), Vec2(0, 0));
  EXPECT_EQ(input.virtualAxis("Joystick"), Vec2(0.5f, -0.5f));
}

TEST(InputSettingsTest, ProjectSectionReplacesAxesByNameAndRejectsMistakesWhole) {
  auto j = nlohmann::ordered_json::parse(R"({
    "screen": [1280, 720], "multiTouch": false,
    "axes": [{"name": "Horizontal", "negative": ["left"], "positive": ["right"]},
             {"name": "Mouse X", "source": "PointerX", "scale": 0.5},
             {"name": "Fire1", "positive": ["Space"]}]})");
  std::string error;
  auto s = InputSettings::fromJson(j, &error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->screenSize, Vec2(1280, 720));
  EXPECT_FALSE(s->multiTouch);
  // There are five default axes, as the last check of this test shows. Two entries replace
  // defaults of the same name and "Fire1" is new, so 5 + 1 = 6.
  EXPECT_EQ(s->axes.size(), 6u);
  Input input(*s);
  ScriptedInput& script = input.scripted();
  script.keyDown(Key::A);  // no longer part of "Horizontal"
  script.keyDown(Key::Space);
  script.mouseMove({10, 0});
  input.sample(kDt);
  script.mouseMove({20, 0});
  input.sample(kDt);
  EXPECT_EQ(input.axisRaw("Horizontal"), 0);
  EXPECT_EQ(input.axisRaw("Fire1"), 1);
  // The pointer moved 10 between the two samples, and the scale of 0.5 from the settings replaces
  // the default tenth: 10 * 0.5 = 5.
  EXPECT_FLOAT_EQ(input.axisRaw("Mouse X"), 5.0f);
  EXPECT_EQ(input.screenSize(), Vec2(1280, 720));

  // Each text holds one mistake: an unknown key, an axis without a name, an unknown source, a
  // screen width of zero and a misspelled field. One mistake is enough to get no settings at all,
  // together with a reason.
  const char* bad[] = {
      R"({"axes": [{"name": "H", "positive": ["NoSuchKey"]}]})",
      R"({"axes": [{"positive": ["A"]}]})",
      R"({"axes": [{"name": "H", "source": "Eyes"}]})",
      R"({"screen": [0, 5]})",
      R"({"sreen": [10, 5]})",
  };
  for (const char* text : bad) {
    std::string why;
    EXPECT_FALSE(InputSettings::fromJson(nlohmann::ordered_json::parse(text), &why)) << text;
    EXPECT_FALSE(why.empty()) << text;
  }
  std::string why;
  InputSettings::fromJson(nlohmann::ordered_json::parse(bad[0]), &why);
  // The message leads to the spot in the file by array index, axis name and field.
  EXPECT_EQ(why, "input.axes[0] (\"H\").positive: unknown key \"NoSuchKey\"");
  // From the whole project file: its section, or the defaults without one.
  auto project = InputSettings::fromProject(nlohmann::ordered_json::parse(R"({"tags": [], "input": {"multiTouch": false}})"));
  ASSERT_TRUE(project);
  EXPECT_FALSE(project->multiTouch);
  auto none = InputSettings::fromProject(nlohmann::ordered_json::parse(R"({"tags": []})"));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->axes.size(), 5u);
}

TEST(InputRuntimeTest, SampledInTheInputPhaseSoComponentsSeeTheFrameEdges) {
  // Records one entry per frame: 1 when the component sees the key go down in that frame,
  // otherwise 0.
  struct Reader : Component {
    std::vector<int> seen;
    void onFrame() override { seen.push_back(Input::get().keyDown(Key::Escape) ? 1 : 0); }
  };
  Runtime rt;
  Input& input = rt.addSystem<Input>();
  auto* reader = rt.createObject("r")->addComponent<Reader>();
  EXPECT_EQ(&Input::get(), &input);
  input.scripted().tapKey(Key::Escape);
  rt.step(kDt);
  rt.step(kDt);
  // The tap's press is sampled before the components run in the first step, and its release in the
  // second. If sampling came after the components, this would read {0, 1}.
  EXPECT_EQ(reader->seen, (std::vector<int>{1, 0}));
  EXPECT_TRUE(input.keyUp(Key::Escape));
}

}  // namespace
}  // namespace eng::test
