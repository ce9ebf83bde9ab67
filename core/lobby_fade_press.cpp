/*
 * Sums frame time and takes two steps from it: at kWaitSeconds the LobbyController is told once to
 * stop its loading display, and from that same frame a tap can enable the fade animator. FadeEnded
 * is bound by name for content to call and passes on to the controller's scene change.
 */
#include "core/lobby_fade_press.hpp"

#include "core/lobby_controller.hpp"
#include "engine/anim/animator.hpp"
#include "engine/content/binder.hpp"
#include "engine/input/input.hpp"
#include "engine/runtime/time.hpp"

namespace game {

namespace {
bool tappedThisFrame(const eng::Input& in) {
  if (in.mouseButtonDown(0)) return true;
  for (const eng::Touch& t : in.touches())
    if (t.phase == eng::TouchPhase::Began) return true;
  return false;
}
}  // namespace

void LobbyFadePress::describe(eng::Binder<LobbyFadePress>& b) {
  b.base<eng::Component>()
      .field("_Timer", &LobbyFadePress::_Timer)
      .field("_LoadingStopped", &LobbyFadePress::_LoadingStopped)
      .field("_FadeAnimator", &LobbyFadePress::_FadeAnimator)
      .field("_LobbyController", &LobbyFadePress::_LobbyController)
      .method("FadeEnded", &LobbyFadePress::FadeEnded);
}

void LobbyFadePress::onFrame() {
  _Timer += eng::Time::deltaTime();
  if (!_LoadingStopped && _Timer >= kWaitSeconds) {
    if (LobbyController* lobby = _LobbyController.get()) lobby->StopLoading();
    // Set even when no controller is linked, so the switch is tried once and not every frame.
    _LoadingStopped = true;
  }
  eng::Animator* fade = _FadeAnimator.get();
  // The enabled check lets a single tap through: once the fade runs, further taps change nothing.
  if (fade && !fade->enabled() && _Timer >= kWaitSeconds && tappedThisFrame(eng::Input::get()))
    fade->setEnabled(true);
}

void LobbyFadePress::FadeEnded() {
  if (LobbyController* lobby = _LobbyController.get()) lobby->GoToMenuFromLobby();
}

}  // namespace game
