#include "control/desktop_controls.hpp"

#include <cmath>

#include "core/enums/global_enums.hpp"
#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"

namespace game {

namespace {

bool strategyLikeMode() {
  const GameController* hub = GameController::_I.get();
  const ModeManager* modes = hub ? hub->ModeManager() : nullptr;
  if (!modes) return false;
  using M = GlobalEnums::GameMode;
  return modes->_GameMode == M::Building || modes->_GameMode == M::Strategy || modes->_GameMode == M::Sandbox;
}

// The distance the wheel's fingers start from, so that closing them never crosses over.
constexpr float kWheelBaseDistance = 200;

}  // namespace

void DesktopControls::onInput() {
  eng::Input* in = eng::Input::current();
  if (!in) return;
  const bool mouse = in->touchCount() == 0 && in->mousePresent();
  if (!mouse || !strategyLikeMode()) {
    held_ = false;
    return;
  }
  const eng::Vec2 at = in->mousePosition();
  if (!held_ && in->mouseButton(0)) {
    // A click within one frame shows as down now and up next frame, so Began is always seen first.
    held_ = true;
    last_ = at;
    in->addTouch(eng::Touch{kMouseFinger, eng::TouchPhase::Began, at, {0, 0}});
    return;
  }
  if (held_) {
    const eng::Vec2 delta = at - last_;
    last_ = at;
    if (!in->mouseButton(0)) {
      held_ = false;
      in->addTouch(eng::Touch{kMouseFinger, eng::TouchPhase::Ended, at, delta});
    } else {
      const eng::TouchPhase phase = delta != eng::Vec2(0, 0) ? eng::TouchPhase::Moved : eng::TouchPhase::Stationary;
      in->addTouch(eng::Touch{kMouseFinger, phase, at, delta});
    }
    return;
  }

  const float notches = in->mouseScrollDelta().y;
  if (notches == 0) return;
  const float change = notches * pixelsPerNotch;  // away from the user spreads: zoom in
  const float before = kWheelBaseDistance + std::fabs(change);
  const float after = before + change;
  const eng::Vec2 half{after / 2, 0};
  const eng::Vec2 move{change / 2, 0};
  in->addTouch(eng::Touch{kWheelFingers[0], eng::TouchPhase::Moved, at - half, -move});
  in->addTouch(eng::Touch{kWheelFingers[1], eng::TouchPhase::Moved, at + half, move});
}

}  // namespace game
