/*
 * Builds raw input events from code and holds them until the next poll. The script calls fill in
 * an event and pass it to push, which appends it to one queue, so the order of calls is the order
 * of delivery. A poll hands over the whole queue and leaves it empty. Nothing is timed here:
 * events queued between two polls arrive together.
 */
#include "engine/input/input_backend.hpp"

namespace eng {

const char* touchPhaseName(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began: return "Began";
    case TouchPhase::Moved: return "Moved";
    case TouchPhase::Stationary: return "Stationary";
    case TouchPhase::Ended: return "Ended";
    case TouchPhase::Cancelled: return "Cancelled";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "?";
}

// Appends after whatever the caller already has in `out`. The events are moved, so the queue must
// be cleared afterwards, or the next poll would deliver the same presses again.
void ScriptedInput::poll(std::vector<InputEvent>& out) {
  for (InputEvent& e : queue_) out.push_back(std::move(e));
  queue_.clear();
}

namespace {
InputEvent keyEvent(InputEvent::Type t, Key k) {
  InputEvent e;
  e.type = t;
  e.key = k;
  return e;
}
// Stores the number in both `button` and `finger`, so one helper serves mouse and touch events;
// the type tells which field counts. Moves and resizes pass 0 because they have neither.
InputEvent pointerEvent(InputEvent::Type t, int buttonOrFinger, Vec2 p) {
  InputEvent e;
  e.type = t;
  e.button = buttonOrFinger;
  e.finger = buttonOrFinger;
  e.position = p;
  return e;
}
}  // namespace

void ScriptedInput::keyDown(Key key) { push(keyEvent(InputEvent::Type::KeyDown, key)); }
void ScriptedInput::keyUp(Key key) { push(keyEvent(InputEvent::Type::KeyUp, key)); }
// Both events sit in the queue together, so a single poll delivers the press and its release.
void ScriptedInput::tapKey(Key key) {
  keyDown(key);
  keyUp(key);
}
void ScriptedInput::mouseMove(Vec2 p) { push(pointerEvent(InputEvent::Type::MouseMove, 0, p)); }
void ScriptedInput::mouseMotion(Vec2 delta) {
  InputEvent e;
  e.type = InputEvent::Type::MouseMotion;
  e.delta = delta;
  push(std::move(e));
}
void ScriptedInput::mouseDown(int button, Vec2 p) { push(pointerEvent(InputEvent::Type::MouseDown, button, p)); }
void ScriptedInput::mouseUp(int button, Vec2 p) { push(pointerEvent(InputEvent::Type::MouseUp, button, p)); }
void ScriptedInput::click(int button, Vec2 p) {
  mouseDown(button, p);
  mouseUp(button, p);
}
void ScriptedInput::scroll(Vec2 delta) {
  InputEvent e;
  e.type = InputEvent::Type::Scroll;
  e.delta = delta;
  push(std::move(e));
}
void ScriptedInput::touchBegin(int f, Vec2 p) { push(pointerEvent(InputEvent::Type::TouchBegin, f, p)); }
void ScriptedInput::touchMove(int f, Vec2 p) { push(pointerEvent(InputEvent::Type::TouchMove, f, p)); }
void ScriptedInput::touchEnd(int f, Vec2 p) { push(pointerEvent(InputEvent::Type::TouchEnd, f, p)); }
void ScriptedInput::touchCancel(int f, Vec2 p) { push(pointerEvent(InputEvent::Type::TouchCancel, f, p)); }
void ScriptedInput::tap(int f, Vec2 p) {
  touchBegin(f, p);
  touchEnd(f, p);
}
void ScriptedInput::type(std::string text) {
  InputEvent e;
  e.type = InputEvent::Type::Text;
  e.text = std::move(text);
  push(std::move(e));
}
void ScriptedInput::resize(Vec2 size) { push(pointerEvent(InputEvent::Type::Resize, 0, size)); }

}  // namespace eng
