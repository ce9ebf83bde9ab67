// SDL events, pushed into SDL's own queue, reach the input service through the window's backend.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/input/input.hpp"
#include "engine/present/sdl_input.hpp"
#include "engine/runtime/runtime.hpp"

using namespace eng;

namespace {

// Pushes hand-made SDL events into the queue, steps the runtime and reads the outcome from Input.
// SetUp starts SDL's event subsystem, adds Input to the runtime and gives it the SdlInput backend;
// the static builders fill in events. One step is one frame: events pushed before it arrive
// together, and presses, releases and deltas are expected to last for that frame alone. The
// expected positions rest on the 800 by 600 size set in SetUp, with y turned to count from the
// bottom.
struct SdlQueue : ::testing::Test {
  Runtime runtime;
  Input* input = nullptr;
  SdlInput backend;

  void SetUp() override {
    // The event queue alone: no display is needed.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // The queue belongs to the process and not to the fixture, so leftovers are dropped before a
    // test pushes its own events.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // The runtime takes ownership of the system; input is only a pointer to it.
    input = static_cast<Input*>(&runtime.addSystem(std::make_unique<Input>(), kInputOrder));
    input->setBackend(&backend);
    input->setScreenSize({800, 600});
    backend.setScreenSize(800, 600);
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

  void step() { runtime.step(1.0f / 60); }

  // SDL copies the event, so a local one will do. It returns 1 when queued, 0 when a filter
  // dropped it and a negative number on error. A failed ASSERT here leaves push only, not the
  // calling test.
  static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  static SDL_Event key(Uint32 type, SDL_Keycode code, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = code;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(code);
    return e;
  }
  // The field which names the source: SDL_TOUCH_MOUSEID marks a mouse event that SDL made from a
  // touch.
  static SDL_Event mouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  static SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
  }
  // SDL gives finger positions as shares of the window, 0 to 1, with y from the top.
  // SDL_MOUSE_TOUCHID as touch marks a touch made from the mouse.
  static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
};

}  // namespace

TEST_F(SdlQueue, KeysArriveAsTheirKeysWithRepeatsIgnored) {
  push(key(SDL_KEYDOWN, SDLK_w));
  push(key(SDL_KEYDOWN, SDLK_SPACE));
  step();
  EXPECT_TRUE(input->keyDown(Key::W));
  EXPECT_TRUE(input->key(Key::Space));
  // W gets no key-up in this test, so it must still read as held after the repeat.
  push(key(SDL_KEYDOWN, SDLK_w, true));  // auto-repeat while held
  push(key(SDL_KEYUP, SDLK_SPACE));
  step();
  EXPECT_FALSE(input->keyDown(Key::W)) << "a repeat is not a new press";
  EXPECT_TRUE(input->key(Key::W));
  EXPECT_TRUE(input->keyUp(Key::Space));
}

TEST_F(SdlQueue, KeyNamesCoverLettersDigitsAndTheNamedKeys) {
  struct Case {
    SDL_Keycode code;
    Key key;
  };
  // The ends of the letter and digit ranges are tried, keypad Enter shares Return, and a key
  // without a counterpart gives None.
  const Case cases[] = {{SDLK_a, Key::A},           {SDLK_z, Key::Z},         {SDLK_0, Key::Alpha0},
                        {SDLK_9, Key::Alpha9},      {SDLK_F12, Key::F12},     {SDLK_ESCAPE, Key::Escape},
                        {SDLK_KP_ENTER, Key::Return}, {SDLK_LEFT, Key::LeftArrow}, {SDLK_RSHIFT, Key::RightShift},
                        {SDLK_BACKQUOTE, Key::BackQuote}, {SDLK_CAPSLOCK, Key::None}};
  for (const Case& c : cases) EXPECT_EQ(keyFromSdl(c.code), c.key) << SDL_GetKeyName(c.code);
}

TEST_F(SdlQueue, TypingGivesTextWithBackspaceAndReturnAsCharacters) {
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  std::snprintf(t.text.text, sizeof t.text.text, "%s", "h\xC3\xA9");
  push(t);
  push(key(SDL_KEYDOWN, SDLK_BACKSPACE));
  push(key(SDL_KEYDOWN, SDLK_BACKSPACE, true));  // a held backspace deletes again
  push(key(SDL_KEYDOWN, SDLK_RETURN));
  step();
  // Text and control characters keep the order of the events. The backspaces are passed on as
  // characters, not applied: the é, two bytes in UTF-8, is still there.
  EXPECT_EQ(input->inputString(), "h\xC3\xA9\b\b\n");
}

TEST_F(SdlQueue, MouseButtonsMotionAndWheelArriveWithYFromTheBottom) {
  push(mouseMotion(100, 0));
  push(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 100, 0));
  step();
  EXPECT_TRUE(input->mousePresent());
  // 600 - 1 - 0 = 599.
  EXPECT_EQ(input->mousePosition(), Vec2(100, 599)) << "the top row is the highest y";
  // SDL numbers the right button 3, the input service 1.
  EXPECT_TRUE(input->mouseButtonDown(1));
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 1;
  // Both wheel amounts are set alike, so the result is the same whichever one is read.
  wheel.wheel.preciseY = 1.0f;
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  push(wheel);
  // No motion event goes with this, so the new position must come from the button event itself.
  push(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 100, 599));
  step();
  EXPECT_TRUE(input->mouseButtonUp(1));
  EXPECT_EQ(input->mousePosition(), Vec2(100, 0));
  EXPECT_EQ(input->mouseScrollDelta(), Vec2(0, -1)) << "flipped wheels are turned back";
}

// A locked pointer stays where it is; its movement reaches the pointer delta from SDL's relative motion,
// y up, while the position is left alone.
TEST_F(SdlQueue, ALockedPointerMovesByItsRelativeMotionAndKeepsItsPosition) {
  push(mouseMotion(100, 100));
  step();
  backend.setRelativeMotion(true);
  SDL_Event e = mouseMotion(400, 300);
  e.motion.xrel = 7;
  e.motion.yrel = -3;
  push(e);
  push(e);
  step();
  // The two events add up: 7 + 7 = 14 across, and 3 + 3 = 6 upwards because SDL's y points down.
  EXPECT_EQ(input->pointerDelta(), Vec2(14, 6));
  // Still the first position, 600 - 1 - 100 = 499; the 400, 300 in the locked events is ignored.
  EXPECT_EQ(input->mousePosition(), Vec2(100, 499));
  step();
  EXPECT_EQ(input->pointerDelta(), Vec2(0, 0)) << "motion counts in its own frame only";
}

TEST_F(SdlQueue, FingersBecomeTouchesInPixelsAndTheirMouseCopiesAreDropped) {
  // What SDL sends for a tap on a touch screen: its own mouse copy first (which = SDL_TOUCH_MOUSEID),
  // then the finger, on the way down and on the way up.
  push(mouseMotion(200, 150, SDL_TOUCH_MOUSEID));
  push(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 200, 150, SDL_TOUCH_MOUSEID));
  push(finger(SDL_FINGERDOWN, 9001, 0.25f, 0.25f));
  step();
  ASSERT_EQ(input->touchCount(), 1);
  EXPECT_EQ(input->touch(0).fingerId, 0) << "fingers are numbered from 0";
  EXPECT_EQ(input->touch(0).phase, TouchPhase::Began);
  // 0.25 * 800 = 200 and 600 - 0.25 * 600 = 450. Being a share of the height, y is turned without
  // the 1 taken off for mouse rows.
  EXPECT_EQ(input->touch(0).position, Vec2(200, 450));
  EXPECT_TRUE(input->mouseButtonDown(0)) << "the first touch drives mouse button 0";
  EXPECT_FALSE(input->mousePresent()) << "no real mouse was used";

  push(finger(SDL_FINGERMOTION, 9001, 0.5f, 0.5f));
  push(mouseMotion(400, 300, SDL_TOUCH_MOUSEID));
  step();
  ASSERT_EQ(input->touchCount(), 1);
  EXPECT_EQ(input->touch(0).phase, TouchPhase::Moved);
  // From (200, 450) to (400, 300).
  EXPECT_EQ(input->touch(0).deltaPosition, Vec2(200, -150));
  EXPECT_TRUE(input->mouseButton(0));

  push(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 400, 300, SDL_TOUCH_MOUSEID));
  push(finger(SDL_FINGERUP, 9001, 0.5f, 0.5f));
  step();
  // An ended touch stays listed for one frame so that its end can be seen, and is gone after the
  // next step.
  ASSERT_EQ(input->touchCount(), 1);
  EXPECT_EQ(input->touch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(input->mouseButtonUp(0));
  step();
  EXPECT_EQ(input->touchCount(), 0);
  EXPECT_FALSE(input->mouseButton(0));
  EXPECT_FALSE(input->mouseButtonDown(0)) << "the copied mouse press did not count as a second tap";
  EXPECT_FALSE(input->mouseButtonUp(0));
  EXPECT_FALSE(input->mousePresent());

  // The next tap's finger takes the lowest free number again; touches made from the mouse are dropped.
  push(finger(SDL_FINGERDOWN, 42, 0.1f, 0.9f));
  push(finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
  step();
  ASSERT_EQ(input->touchCount(), 1);
  EXPECT_EQ(input->touch(0).fingerId, 0);
  // 0.1 * 800 = 80 and 600 - 0.9 * 600 = 60, compared loosely since neither share is exact in a
  // float.
  EXPECT_NEAR(input->touch(0).position.x, 80, 1e-3f);
  EXPECT_NEAR(input->touch(0).position.y, 60, 1e-3f);
}

TEST_F(SdlQueue, AWindowSizeChangeReachesTheScreenAndTheDriver) {
  std::pair<int, int> reported{0, 0};
  backend.onResize = [&](int w, int h) { reported = {w, h}; };
  bool quit = false;
  backend.onQuit = [&] { quit = true; };
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  e.window.data1 = 1024;
  e.window.data2 = 512;
  push(e);
  SDL_Event q{};
  q.type = SDL_QUIT;
  push(q);
  step();
  EXPECT_EQ(input->screenSize(), Vec2(1024, 512));
  EXPECT_EQ(reported, std::make_pair(1024, 512));
  EXPECT_TRUE(quit);
  // Fingers now scale by the new size.
  push(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
  step();
  ASSERT_EQ(input->touchCount(), 1);
  // 0.5 * 1024 = 512 and 512 - 0.5 * 512 = 256; the old size would give (400, 300).
  EXPECT_EQ(input->touch(0).position, Vec2(512, 256));
}
