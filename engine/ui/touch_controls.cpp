/*
 * Turns pointer events on three widgets into virtual axes and buttons of the input service. Each
 * control remembers the id of the pointer that pressed it and ignores drags and releases from
 * other pointers. The stick keeps its own value and writes it out on change, while the pad and the
 * button keep their state in Input and read it back from there.
 */
#include "engine/ui/touch_controls.hpp"

#include "engine/content/binder.hpp"
#include "engine/content/ref_codec.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui_rect.hpp"

namespace eng {

// --- TouchJoystick --------------------------------------------------------------------------------------

void TouchJoystick::write() {
  Input::get().setVirtualAxis(axisName, value_);
  if (UiRect* k = knob.get()) k->setAnchoredPosition(value_ * radius);
}

// With radius 100, an offset of (30, 40) gives (0.3, 0.4). An offset of (150, 0) gives (1.5, 0),
// which is cut to (1, 0), so the knob stops 100 units out.
void TouchJoystick::follow(Vec2 screen) {
  const UiRect* r = getComponent<UiRect>();
  // Without a rectangle or a positive radius the last value stays, which also avoids dividing by
  // zero.
  if (!r || radius <= 0) return;
  const Vec2 offset = r->layout().toLocal(screen);  // from the pivot, in canvas units
  Vec2 v = offset / radius;
  const float len = glm::length(v);
  if (len > 1) v /= len;
  value_ = v;
  write();
}

void TouchJoystick::resetToRest() {
  pointer_ = kNoTouchPointer;
  value_ = {0, 0};
  write();
}

// The newest press takes over the stick: a second finger replaces the first, whose later drags and
// release are then ignored.
void TouchJoystick::onPointerDown(const PointerEvent& e) {
  pointer_ = e.pointerId;
  follow(e.position);
}

void TouchJoystick::onDrag(const PointerEvent& e) {
  if (e.pointerId == pointer_) follow(e.position);
}

void TouchJoystick::onPointerUp(const PointerEvent& e) {
  if (e.pointerId == pointer_) resetToRest();
}

void TouchJoystick::describe(Binder<TouchJoystick>& b) {
  b.base<Component>()
      .field("axisName", &TouchJoystick::axisName)
      .field("radius", &TouchJoystick::radius)
      .field("knob", &TouchJoystick::knob);
}

// --- TouchPad -------------------------------------------------------------------------------------------

Vec2 TouchPad::value() const { return Input::get().virtualAxis(axisName); }

void TouchPad::resetToRest() {
  pointer_ = kNoTouchPointer;
  Input::get().setVirtualAxis(axisName, {0, 0});
}

void TouchPad::onPointerDown(const PointerEvent& e) { pointer_ = e.pointerId; }

void TouchPad::onDrag(const PointerEvent& e) {
  // Adds to the axis instead of setting it: a move of (20, -5) at sensitivity 0.1 adds (2, -0.5).
  if (e.pointerId == pointer_) Input::get().addVirtualAxisDelta(axisName, e.delta * sensitivity);
}

// Unlike resetToRest, this leaves the axis alone, so movement already added this frame can still
// be read.
void TouchPad::onPointerUp(const PointerEvent& e) {
  if (e.pointerId == pointer_) pointer_ = kNoTouchPointer;
}

void TouchPad::describe(Binder<TouchPad>& b) {
  b.base<Component>().field("axisName", &TouchPad::axisName).field("sensitivity", &TouchPad::sensitivity);
}

// --- TouchButton ----------------------------------------------------------------------------------------

bool TouchButton::isHeld() const { return Input::get().virtualButton(buttonName); }
bool TouchButton::isPressedThisFrame() const { return Input::get().virtualButtonDown(buttonName); }
bool TouchButton::isReleasedThisFrame() const { return Input::get().virtualButtonUp(buttonName); }

void TouchButton::resetToRest() {
  pointer_ = kNoTouchPointer;
  Input::get().setVirtualButton(buttonName, false);
}

void TouchButton::onPointerDown(const PointerEvent& e) {
  pointer_ = e.pointerId;
  Input::get().setVirtualButton(buttonName, true);
}

void TouchButton::onPointerUp(const PointerEvent& e) {
  // If a second pointer has pressed since, the first one's release does not match and the button
  // stays held.
  if (e.pointerId == pointer_) resetToRest();
}

void TouchButton::describe(Binder<TouchButton>& b) { b.base<Component>().field("buttonName", &TouchButton::buttonName); }

}  // namespace eng
