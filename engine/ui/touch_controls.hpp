#pragma once
// On-screen touch controls, as widgets on a canvas. Each writes a virtual axis or button of the input
// service, which gameplay reads like any other input:
//   Input::get().virtualAxis("Joystick"), virtualAxis("Touchpad"), virtualButton("fireBtn")
// They follow the finger (or the mouse) that pressed them, each its own pointer, so a thumb on the stick
// and another on the fire button work together. resetToRest() lets go: axes back to 0, nothing held.
#include <string>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"
#include "engine/ui/ui_handlers.hpp"

namespace eng {

template <class T>
class Binder;
class UiRect;

// The pointer of a control that no finger or mouse holds (the mouse is -1, fingers count from 0).
inline constexpr int kNoTouchPointer = -1000;

// A stick: pressed inside its rectangle, its value is the pointer's offset from the rectangle's pivot
// divided by `radius` (canvas units), kept within the unit circle; the knob follows. Release: back to 0.
class TouchJoystick : public Component, public UiPointerDownHandler, public UiPointerUpHandler, public UiDragHandler {
 public:
  std::string axisName = "Joystick";
  float radius = 100;
  Ref<UiRect> knob;

  Vec2 value() const { return value_; }
  bool isHeld() const { return pointer_ != kNoTouchPointer; }
  void resetToRest();

  void onPointerDown(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;
  void onDrag(const PointerEvent& e) override;
  bool dragUsesThreshold() const override { return false; }
  void onDisable() override { resetToRest(); }

  static void describe(Binder<TouchJoystick>& b);

 private:
  void follow(Vec2 screen);
  void write();

  Vec2 value_{0, 0};
  int pointer_ = kNoTouchPointer;
};

// A look pad: while held, the axis is this frame's pointer movement in pixels x `sensitivity` (0 in a frame
// without movement).
class TouchPad : public Component, public UiPointerDownHandler, public UiPointerUpHandler, public UiDragHandler {
 public:
  std::string axisName = "Touchpad";
  float sensitivity = 0.1f;

  bool isHeld() const { return pointer_ != kNoTouchPointer; }
  Vec2 value() const;  // this frame's
  void resetToRest();

  void onPointerDown(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;
  void onDrag(const PointerEvent& e) override;
  bool dragUsesThreshold() const override { return false; }
  void onDisable() override { resetToRest(); }

  static void describe(Binder<TouchPad>& b);

 private:
  int pointer_ = kNoTouchPointer;
};

// A button held while pressed (until the press is released, wherever the pointer went).
class TouchButton : public Component, public UiPointerDownHandler, public UiPointerUpHandler {
 public:
  std::string buttonName = "fireBtn";

  bool isHeld() const;
  bool isPressedThisFrame() const;
  bool isReleasedThisFrame() const;
  void resetToRest();

  void onPointerDown(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;
  void onDisable() override { resetToRest(); }

  static void describe(Binder<TouchButton>& b);

 private:
  int pointer_ = kNoTouchPointer;
};

}  // namespace eng
