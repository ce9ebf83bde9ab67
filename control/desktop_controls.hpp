#pragma once
// DesktopControls: lets a mouse play the strategy view the way fingers do. In the Building, Strategy and
// Sandbox modes the left mouse button is listed as touch 0 (began, moved or stationary, ended, with its
// position and movement), and each wheel notch as a one-frame spread (or closing) of two fingers around the
// pointer, which the strategy camera reads as a pinch. It runs in the input phase after the UI and the
// collider pointer events, so that widgets and build slots see the mouse only once.
//
//   runtime.addSystem(std::make_unique<game::DesktopControls>(), game::DesktopControls::kOrder);
//
// A touch screen's own fingers win: while any is listed, or while the mouse button is a finger's, nothing
// is added. While the button is held the wheel adds nothing (three fingers are no pinch).
#include "engine/input/input.hpp"
#include "engine/runtime/system.hpp"

namespace game {

class DesktopControls : public eng::System {
 public:
  static constexpr int kOrder = eng::kColliderPointerOrder + 50;
  static constexpr int kMouseFinger = 0;
  static constexpr int kWheelFingers[2] = {1, 2};

  // How far apart a wheel notch moves the two fingers, in pixels.
  float pixelsPerNotch = 120;

  void onInput() override;

 private:
  bool held_ = false;  // touch 0 is listed
  eng::Vec2 last_{0, 0};
};

}  // namespace game
