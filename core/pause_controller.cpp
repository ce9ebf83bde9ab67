/*
 * Switches between the battle overlays and the pause screens. Each switch hides every listed panel
 * through DisableAllCanvases, shows one and plays the click sound. PauseGame also sets the time
 * scale to 0 and stores the overlay in _LastActiveCanvas, which ContinueGame shows again, so a
 * pause has to come before a continue. The menu methods change only the screen and leave the time
 * scale alone.
 */
#include "core/pause_controller.hpp"

#include "core/click_sound.hpp"
#include "core/game_controller.hpp"
#include "core/info_controller.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {

namespace {
void setShown(const eng::Ref<eng::Object>& panel, bool shown) {
  if (eng::Object* p = panel.get()) p->setActive(shown);
}
// An unset panel counts as hidden.
bool isShown(const eng::Ref<eng::Object>& panel) {
  const eng::Object* p = panel.get();
  return p && p->activeSelf();
}
}  // namespace

void PauseController::PauseGame() {
  runtime().setTimeScale(0);
  // Has to run before the panels are hidden; afterwards neither tested overlay would be active and
  // the first-person one would be stored each time.
  SetLastActiveCanvas();
  DisableAllCanvases();
  setShown(_PauseMenu, true);
  PlayClickSound(*this);
}

void PauseController::ContinueGame() {
  // Time goes on at scale 1, whatever the scale was before the pause.
  runtime().setTimeScale(1);
  DisableAllCanvases();
  setShown(_LastActiveCanvas, true);
  PlayClickSound(*this);
}

void PauseController::showOnly(const eng::Ref<eng::Object>& panel) {
  DisableAllCanvases();
  setShown(panel, true);
  PlayClickSound(*this);
}

void PauseController::GoToMainPauseMenu() { showOnly(_PauseMenu); }
void PauseController::GoToQuitAskMenu() { showOnly(_QuitAskMenu); }
void PauseController::GoToRestartAskMenu() { showOnly(_RestartAskMenu); }
void PauseController::GoToOptionsMenu() { showOnly(_OptionsMenu); }

void PauseController::DisableAllCanvases() {
  // _LastActiveCanvas is not listed because SetLastActiveCanvas makes it refer to one of the first
  // three.
  for (const eng::Ref<eng::Object>* panel : {&_BuildCanvas, &_RTSCanvas, &_FPSCanvas, &_PauseMenu, &_OptionsMenu,
                                             &_RestartAskMenu, &_QuitAskMenu, &_LevelAskMenu})
    setShown(*panel, false);
  // The info boxes are reached through the hub, and a missing hub or info controller just skips
  // this step.
  if (const GameController* hub = GameController::_I.get())
    if (game::InfoController* info = hub->_InfoController.get()) info->CloseBox();
}

// The build overlay wins if it and the strategy overlay are both active. The first-person overlay
// is the fallback and is not tested itself.
void PauseController::SetLastActiveCanvas() {
  if (isShown(_BuildCanvas))
    _LastActiveCanvas = _BuildCanvas;
  else if (isShown(_RTSCanvas))
    _LastActiveCanvas = _RTSCanvas;
  else
    _LastActiveCanvas = _FPSCanvas;
}

void PauseController::describe(eng::Binder<PauseController>& b) {
  using P = PauseController;
  b.base<eng::Component>()
      .field("_BuildCanvas", &P::_BuildCanvas)
      .field("_RTSCanvas", &P::_RTSCanvas)
      .field("_FPSCanvas", &P::_FPSCanvas)
      .field("_PauseMenu", &P::_PauseMenu)
      .field("_OptionsMenu", &P::_OptionsMenu)
      .field("_RestartAskMenu", &P::_RestartAskMenu)
      .field("_QuitAskMenu", &P::_QuitAskMenu)
      .field("_LevelAskMenu", &P::_LevelAskMenu)
      .field("_LastActiveCanvas", &P::_LastActiveCanvas)
      .method("PauseGame", &P::PauseGame)
      .method("ContinueGame", &P::ContinueGame)
      .method("GoToMainPauseMenu", &P::GoToMainPauseMenu)
      .method("GoToQuitAskMenu", &P::GoToQuitAskMenu)
      .method("GoToRestartAskMenu", &P::GoToRestartAskMenu)
      .method("GoToOptionsMenu", &P::GoToOptionsMenu)
      .method("DisableAllCanvases", &P::DisableAllCanvases)
      .method("SetLastActiveCanvas", &P::SetLastActiveCanvas);
}

}  // namespace game
