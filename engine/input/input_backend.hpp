#pragma once
// Where input comes from: a backend hands over the raw events that arrived since it was last asked, in
// arrival order. The window's backend turns device events into these; tests use ScriptedInput.
//
// Positions are pixels from the bottom-left corner of the screen, x right, y up (a window backend flips
// its top-left device coordinates).
#include <string>
#include <vector>

#include "engine/input/keys.hpp"
#include "engine/math/math.hpp"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };
const char* touchPhaseName(TouchPhase phase);

struct InputEvent {
  enum class Type {
    KeyDown,
    KeyUp,
    MouseDown,    // button, position
    MouseUp,      // button, position
    MouseMove,    // position
    MouseMotion,  // delta: movement of a locked pointer, whose position stays where it is
    Scroll,       // delta (y up is away from the user)
    TouchBegin,   // finger, position
    TouchMove,    // finger, position
    TouchEnd,     // finger, position
    TouchCancel,  // finger, position
    Text,         // text: UTF-8 typed characters; "\b" is a backspace
    Resize,       // position holds the new screen size in pixels
  };
  Type type = Type::KeyDown;
  Key key = Key::None;
  int button = 0;
  int finger = 0;
  Vec2 position{0, 0};
  Vec2 delta{0, 0};
  std::string text;
};

class InputBackend {
 public:
  virtual ~InputBackend() = default;
  // Appends the events that arrived since the last call.
  virtual void poll(std::vector<InputEvent>& out) = 0;
};

// A backend driven by code: each call queues events for the next sample, in call order.
class ScriptedInput final : public InputBackend {
 public:
  void poll(std::vector<InputEvent>& out) override;

  void keyDown(Key key);
  void keyUp(Key key);
  void tapKey(Key key);  // down and up: the next sample shows it down, the one after up
  void mouseMove(Vec2 position);
  void mouseMotion(Vec2 delta);  // a locked pointer's relative movement in pixels, y up
  void mouseDown(int button, Vec2 position);
  void mouseUp(int button, Vec2 position);
  void click(int button, Vec2 position);  // down and up at one spot
  void scroll(Vec2 delta);
  void touchBegin(int finger, Vec2 position);
  void touchMove(int finger, Vec2 position);
  void touchEnd(int finger, Vec2 position);
  void touchCancel(int finger, Vec2 position);
  void tap(int finger, Vec2 position);  // begin and end at one spot
  void type(std::string text);
  void resize(Vec2 size);

  void push(InputEvent event) { queue_.push_back(std::move(event)); }
  size_t pending() const { return queue_.size(); }

 private:
  std::vector<InputEvent> queue_;
};

}  // namespace eng
