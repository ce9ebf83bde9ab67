/*
 * Feeds mouse and keyboard state into the virtual inputs and overlay methods that the first-person
 * controls use. Each frame starts with a mode check: outside first person the pointer and the fire
 * button are given back and nothing else runs. Inside it the pointer lock is settled first,
 * because both the look motion and the shot test read locked_, and the keys follow. locked_ and
 * firing_ record what this component has taken, so leaving the mode or being disabled undoes just
 * that.
 */
#include "control/fps_desktop_controls.hpp"

#include "control/bombarding_button.hpp"
#include "control/fps_canvas_update_buttons.hpp"
#include "control/fps_controller.hpp"
#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "engine/content/binder.hpp"
#include "engine/input/input.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/ui_events.hpp"

namespace game {

namespace {
constexpr const char* kLookAxis = "Touchpad";
constexpr const char* kFireButton = "fireBtn";

// A missing hub or mode manager counts as not in first person, so code past this test may use hub
// without a null check.
bool inFirstPerson(const GameController* hub) {
  const ModeManager* modes = hub ? hub->ModeManager() : nullptr;
  return modes && modes->_GameMode == GlobalEnums::GameMode::Fps;
}
}  // namespace

// Acts on a change alone, so calling it each frame does not keep rewriting the cursor state.
// Without an input object locked_ keeps its value, so it matches what was really applied.
void FpsDesktopControls::lockPointer(bool locked) {
  eng::Input* in = eng::Input::current();
  if (!in || locked == locked_) return;
  locked_ = locked;
  in->setCursorLock(locked ? eng::CursorLockMode::Locked : eng::CursorLockMode::None);
  in->setCursorVisible(!locked);
}

void FpsDesktopControls::releaseFire() {
  if (!firing_) return;
  firing_ = false;
  if (eng::Input* in = eng::Input::current()) in->setVirtualButton(kFireButton, false);
}

void FpsDesktopControls::onFrame() {
  eng::Input* in = eng::Input::current();
  if (!in) return;
  const GameController* hub = GameController::_I.get();
  if (!inFirstPerson(hub)) {
    lockPointer(false);
    releaseFire();
    return;
  }
  lockPointer(!hub->_GameEnded && eng::Time::timeScale() > 0);

  // At the default 0.01 per pixel, a move of 50 pixels adds 0.5 to the axis.
  if (locked_) in->addVirtualAxisDelta(kLookAxis, in->pointerDelta() * lookPerPixel);

  // While locked the pointer sits in the centre under the crosshair, where a widget test would catch every
  // shot; a free pointer over a widget is a click on it, not a shot.
  if (in->mouseButtonDown(0) && (locked_ || !eng::isPointerOverUi())) {
    firing_ = true;
    in->setVirtualButton(kFireButton, true);
  }
  // Tests the held state, not the release event, so the fire button is let go even if the frame of
  // the release was missed.
  if (firing_ && !in->mouseButton(0)) releaseFire();

  seatKeys(*in, hub);
  if (in->keyDown(eng::Key::B)) pressBombButton(hub);

  if (in->mouseButtonDown(1))
    for (FpsController* controller : eng::findObjectsOfType<FpsController>())
      if (controller->isActiveAndEnabled()) {
        // Stops at the first enabled controller, so one click toggles aiming once even when
        // several are found.
        controller->AimingButtonPressed();
        break;
      }
}

void FpsDesktopControls::seatKeys(const eng::Input& in, const GameController* hub) {
  FpsCanvasUpdateButtons* overlay = hub->_FpsCanvasUpdateButtons.get();
  if (!overlay) return;
  // F is the interact button, so it works only while the button is shown.
  const eng::Object* interact = overlay->_InteractButton.get();
  if (in.keyDown(eng::Key::F) && interact && interact->activeInHierarchy()) overlay->PressInteractButton();
  if (overlay->inCarLayout()) {
    using Press = void (FpsCanvasUpdateButtons::*)();
    struct Pedal {
      eng::Key key;
      Press press, release;
    };
    static constexpr Pedal kPedals[] = {
        {eng::Key::W, &FpsCanvasUpdateButtons::CarControlPressUp, &FpsCanvasUpdateButtons::CarControlReleaseUp},
        {eng::Key::S, &FpsCanvasUpdateButtons::CarControlPressDown, &FpsCanvasUpdateButtons::CarControlReleaseDown},
        {eng::Key::A, &FpsCanvasUpdateButtons::CarControlPressLeft, &FpsCanvasUpdateButtons::CarControlReleaseLeft},
        {eng::Key::D, &FpsCanvasUpdateButtons::CarControlPressRight,
         &FpsCanvasUpdateButtons::CarControlReleaseRight}};
    for (const Pedal& pedal : kPedals) {
      // If press and release fall in one frame, the press is sent first and the pedal does not
      // stay down.
      if (in.keyDown(pedal.key)) (overlay->*pedal.press)();
      if (in.keyUp(pedal.key)) (overlay->*pedal.release)();
    }
    if (in.keyDown(eng::Key::Q)) overlay->LeaveCar();
  } else if (overlay->inMg42Layout() && in.keyDown(eng::Key::Q)) {
    if (ModeManager* modes = hub->ModeManager()) modes->LeaveMG42machinegun();
  }
}

void FpsDesktopControls::pressBombButton(const GameController* hub) {
  // The overlay hides the button on a plane that carries no bombs; B does nothing then.
  const FpsCanvasUpdateButtons* overlay = hub->_FpsCanvasUpdateButtons.get();
  const eng::Object* button = overlay ? overlay->_BombardingButton.get() : nullptr;
  if (!button || !button->activeInHierarchy()) return;
  if (BombardingButton* bombs = button->getComponent<BombardingButton>()) bombs->PressBombardingButton();
}

void FpsDesktopControls::onDisable() {
  // Once disabled, no further onFrame comes to undo these, so a locked pointer or held fire button
  // would stay that way.
  lockPointer(false);
  releaseFire();
}

void FpsDesktopControls::describe(eng::Binder<FpsDesktopControls>& b) {
  b.base<eng::Component>().field("lookPerPixel", &FpsDesktopControls::lookPerPixel);
}

}  // namespace game
