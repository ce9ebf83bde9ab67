/*
 * Runs a small state machine around the bomb count. A press moves it from None to Micro or Big,
 * onFrame counts _CooldownRemaining down and redraws the button, and FinishCooldown returns it to
 * None. The fill is remaining over duration, so each start sets both. onEnable resets the machine
 * and may resume a long cooldown from the value that onDisable saved.
 */
#include "control/bombarding_button.hpp"

#include <algorithm>
#include <cmath>

#include "control/fps_controller.hpp"
#include "control/fps_controller_plane.hpp"
#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_group.hpp"

namespace game {

namespace {
// Rounds up so that the count shows 1 until the time has run out: 14.2 gives 15, 0.3 gives 1 and 0
// gives 0.
int wholeSecondsUp(float seconds) { return static_cast<int>(std::ceil(seconds)); }
}  // namespace

void BombardingButton::onEnable() {
  if (!_IsBombardingButton) return;
  _FpsController = eng::findObjectOfType<FpsController>();
  _FpsControllerPlane = dynamic_cast<FpsController_Plane*>(_FpsController.get());
  const FpsController_Plane* plane = _FpsControllerPlane.get();
  if (plane && plane->_IsBombardeur) {
    if (eng::UiGroup* group = getComponent<eng::UiGroup>()) group->alpha = 1;
  } else {
    // Going inactive here runs the disable step, which carries the cooldown over unchanged.
    object().setActive(false);
  }
  _HaveBombs = std::clamp(_HaveBombs, 0, _MaxBombs);
  SetOverlay(false);
  SetText(false, "");
  _State = CooldownState::None;
  _CooldownDuration = 0;
  _CooldownRemaining = 0;
  _LastShownSeconds = -1;
  // Seconds saved from a short cooldown are dropped here: with 2 bombs left the first test fails
  // and the button starts ready.
  if (_HaveBombs <= 0 && SavedValues::_BombardingCooldown > 0) ContinueBigCooldown();
}

void BombardingButton::onDisable() { SavedValues::_BombardingCooldown = _CooldownRemaining; }

void BombardingButton::onFrame() {
  if (_State == CooldownState::None) return;
  // Stopping at 0 keeps the fill and the shown seconds from going negative on the last frame.
  _CooldownRemaining = std::max(_CooldownRemaining - eng::Time::deltaTime(), 0.0f);
  UpdateTimerAndBackgroundOnButton();
  if (_CooldownRemaining <= 0) FinishCooldown();
}

void BombardingButton::PressBombardingButton() {
  FpsController_Plane* plane = _FpsControllerPlane.get();
  // With 3 bombs, the first two presses each start the 0.5 s wait; the third empties the count and
  // starts the 15 s one. A press during either wait is ignored.
  if (!plane || !plane->_IsBombardeur || _State != CooldownState::None || _HaveBombs <= 0) return;
  plane->DropBomb();
  --_HaveBombs;
  if (_HaveBombs <= 0)
    StartBigCooldown();
  else
    StartMicroCooldown();
}

void BombardingButton::SetOverlay(bool show) {
  eng::UiImage* overlay = _BombingCooldownOverlay.get();
  if (!overlay) return;
  overlay->object().setActive(show);
  if (show) overlay->setFillAmount(1);
}

void BombardingButton::SetText(bool show, const std::string& value) {
  eng::UiText* text = _BombingCooldownText.get();
  if (!text) return;
  text->object().setActive(show);
  text->text = show ? value : std::string();
}

void BombardingButton::StartMicroCooldown() {
  _State = CooldownState::Micro;
  _CooldownDuration = _CooldownRemaining = _MicroCooldown;
  SetText(false, "");
  SetOverlay(true);
  _LastShownSeconds = -1;
}

void BombardingButton::StartBigCooldown() {
  _State = CooldownState::Big;
  _CooldownDuration = _CooldownRemaining = _BigCooldown;
  SetOverlay(true);
  SetText(true, std::to_string(wholeSecondsUp(_BigCooldown)));
  // No rounded-up second equals -1, so the next update is sure to write the text.
  _LastShownSeconds = -1;
}

void BombardingButton::ContinueBigCooldown() {
  _State = CooldownState::Big;
  // The duration is the full one, not the saved rest, so the fill goes on from where it stood: 6 s
  // left of 15 gives 0.4.
  _CooldownDuration = _BigCooldown;
  _CooldownRemaining = SavedValues::_BombardingCooldown;
  SetOverlay(true);
  SetText(true, std::to_string(wholeSecondsUp(_BigCooldown)));
  UpdateTimerAndBackgroundOnButton();
}

void BombardingButton::UpdateTimerAndBackgroundOnButton() {
  // The duration is 0 while no cooldown runs, so the test also guards the division.
  if (eng::UiImage* overlay = _BombingCooldownOverlay.get(); overlay && _CooldownDuration > 0)
    overlay->setFillAmount(_CooldownRemaining / _CooldownDuration);
  if (_State != CooldownState::Big) return;
  eng::UiText* text = _BombingCooldownText.get();
  if (!text) return;
  const int seconds = wholeSecondsUp(_CooldownRemaining);
  // The text is rewritten when the whole second changes, not on every frame.
  if (seconds == _LastShownSeconds) return;
  text->text = std::to_string(seconds);
  _LastShownSeconds = seconds;
}

void BombardingButton::FinishCooldown() {
  // This must read the state before it is cleared below: the long cooldown refills the bombs, the
  // short one leaves the count alone.
  if (_State == CooldownState::Big) _HaveBombs = _MaxBombs;
  _CooldownRemaining = 0;
  _State = CooldownState::None;
  _CooldownDuration = 0;
  SetOverlay(false);
  SetText(false, "");
  _LastShownSeconds = -1;
}

void BombardingButton::registerNames() {
  eng::registerEnum<CooldownState>("BombardingButton.CooldownState", {{"None", CooldownState::None},
                                                                      {"Micro", CooldownState::Micro},
                                                                      {"Big", CooldownState::Big}});
}

void BombardingButton::describe(eng::Binder<BombardingButton>& b) {
  using B = BombardingButton;
  b.base<eng::Component>()
      .field("_FpsController", &B::_FpsController)
      .field("_IsBombardingButton", &B::_IsBombardingButton)
      .field("_BombingCooldownOverlay", &B::_BombingCooldownOverlay)
      .field("_BombingCooldownText", &B::_BombingCooldownText)
      .field("_FpsControllerPlane", &B::_FpsControllerPlane)
      .field("_MaxBombs", &B::_MaxBombs)
      .field("_MicroCooldown", &B::_MicroCooldown)
      .field("_BigCooldown", &B::_BigCooldown)
      .field("_HaveBombs", &B::_HaveBombs)
      .field("_State", &B::_State)
      .field("_CooldownDuration", &B::_CooldownDuration)
      .field("_CooldownRemaining", &B::_CooldownRemaining)
      .field("_LastShownSeconds", &B::_LastShownSeconds)
      .method("PressBombardingButton", &B::PressBombardingButton)
      .method("StartMicroCooldown", &B::StartMicroCooldown)
      .method("StartBigCooldown", &B::StartBigCooldown)
      .method("ContinueBigCooldown", &B::ContinueBigCooldown)
      .method("UpdateTimerAndBackgroundOnButton", &B::UpdateTimerAndBackgroundOnButton)
      .method("FinishCooldown", &B::FinishCooldown);
}

}  // namespace game
