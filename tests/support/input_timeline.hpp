#pragma once
// An input timeline for tests: keys, mouse buttons, pointer motion, the wheel and touches written against
// frame numbers (or times at the fixed frame step), then played into a ScriptedInput frame by frame, each
// frame's events queued right before that frame runs.
//
//   test::InputTimeline t(1.0f / 64);
//   t.at(0.5).mouseDown(0, {900, 500}).drag(0, {900, 500}, {700, 500}, 20).mouseUp(0, {700, 500});
//   t.at(1.2).scroll({0, 1});
//   t.play(input.scripted(), [&] { app.step(); });   // every frame up to the last event's, plus one
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "engine/input/input_backend.hpp"

namespace game::test {

class InputTimeline {
 public:
  explicit InputTimeline(float dt) : dt_(dt) {}

  // Following events go to this frame (0 is the first frame played), or to the frame that runs at `seconds`.
  InputTimeline& frame(int n) {
    cursor_ = std::max(n, 0);
    return *this;
  }
  InputTimeline& at(double seconds) { return frame(static_cast<int>(std::lround(seconds / dt_))); }
  // Moves the cursor on by n frames.
  InputTimeline& wait(int frames) { return frame(cursor_ + frames); }
  int cursor() const { return cursor_; }

  InputTimeline& keyDown(eng::Key k) { return add(key(eng::InputEvent::Type::KeyDown, k)); }
  InputTimeline& keyUp(eng::Key k) { return add(key(eng::InputEvent::Type::KeyUp, k)); }
  // Held from the cursor for `frames` frames.
  InputTimeline& holdKey(eng::Key k, int frames) {
    keyDown(k);
    const int start = cursor_;
    frame(start + frames).keyUp(k);
    return frame(start);
  }
  InputTimeline& mouseDown(int button, eng::Vec2 p) { return add(mouse(eng::InputEvent::Type::MouseDown, button, p)); }
  InputTimeline& mouseUp(int button, eng::Vec2 p) { return add(mouse(eng::InputEvent::Type::MouseUp, button, p)); }
  InputTimeline& mouseMove(eng::Vec2 p) { return add(mouse(eng::InputEvent::Type::MouseMove, 0, p)); }
  InputTimeline& click(int button, eng::Vec2 p) { return mouseDown(button, p).mouseUp(button, p); }
  InputTimeline& scroll(eng::Vec2 delta) {
    eng::InputEvent e;
    e.type = eng::InputEvent::Type::Scroll;
    e.delta = delta;
    return add(e);
  }
  InputTimeline& touchBegin(int finger, eng::Vec2 p) { return add(touch(eng::InputEvent::Type::TouchBegin, finger, p)); }
  InputTimeline& touchMove(int finger, eng::Vec2 p) { return add(touch(eng::InputEvent::Type::TouchMove, finger, p)); }
  InputTimeline& touchEnd(int finger, eng::Vec2 p) { return add(touch(eng::InputEvent::Type::TouchEnd, finger, p)); }

  // Pointer motion from `from` to `to` in even steps over the next `frames` frames (one step a frame,
  // starting with the frame after the cursor); the cursor ends on the last of them. finger < 0 moves the
  // mouse, else that finger.
  InputTimeline& drag(int finger, eng::Vec2 from, eng::Vec2 to, int frames) {
    for (int i = 1; i <= frames; ++i) {
      wait(1);
      const eng::Vec2 p = from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames));
      if (finger < 0)
        mouseMove(p);
      else
        touchMove(finger, p);
    }
    return *this;
  }

  // The last frame that has an event.
  int lastFrame() const { return events_.empty() ? -1 : events_.rbegin()->first; }

  // Plays the frames from where the last call stopped up to `through` (default: the last event's frame and
  // one more, so that its release shows), calling `step` once per frame.
  void play(eng::ScriptedInput& input, const std::function<void()>& step, int through = -1) {
    if (through < 0) through = lastFrame() + 1;
    for (; played_ <= through; ++played_) {
      if (auto it = events_.find(played_); it != events_.end())
        for (const eng::InputEvent& e : it->second) input.push(e);
      step();
    }
  }
  // The next frame play() runs.
  int played() const { return played_; }

 private:
  InputTimeline& add(eng::InputEvent e) {
    events_[cursor_].push_back(std::move(e));
    return *this;
  }
  static eng::InputEvent key(eng::InputEvent::Type type, eng::Key k) {
    eng::InputEvent e;
    e.type = type;
    e.key = k;
    return e;
  }
  static eng::InputEvent mouse(eng::InputEvent::Type type, int button, eng::Vec2 p) {
    eng::InputEvent e;
    e.type = type;
    e.button = button;
    e.position = p;
    return e;
  }
  static eng::InputEvent touch(eng::InputEvent::Type type, int finger, eng::Vec2 p) {
    eng::InputEvent e;
    e.type = type;
    e.finger = finger;
    e.position = p;
    return e;
  }

  float dt_;
  int cursor_ = 0;
  int played_ = 0;
  std::map<int, std::vector<eng::InputEvent>> events_;
};

}  // namespace game::test
