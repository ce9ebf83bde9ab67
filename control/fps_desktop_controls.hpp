#pragma once
// FpsDesktopControls: mouse and keyboard in the first-person mode, for a desktop window where no touch overlay
// is at hand. While a first-person view is open the pointer is locked and hidden, except once the battle
// has ended or the game is paused (time scale 0), when the end and pause panels need clicks. Locked-pointer
// motion turns the view through the look pad's axis, the left button holds the fire button and the right
// button toggles aiming on the enabled first-person controller. F presses the overlay's interact button;
// seated, Q gets up from the machine gun or out of the car, and in the car W, A, S and D hold its pedals
// (forward, back, left, right) while they are down. B presses the bomb button while the overlay shows it.
// The other keys (W/A/S/D walking, Space, G, C, Escape) are read by the controllers and the mode manager
// themselves, as are the car's handbrake (Space) and the mouse wheel that zooms its chase camera.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
class Input;
}  // namespace eng

namespace game {

class GameController;

class FpsDesktopControls : public eng::Component {
 public:
  float lookPerPixel = 0.01f;  // look-pad units per pixel of pointer motion

  void onFrame() override;
  void onDisable() override;

  static void describe(eng::Binder<FpsDesktopControls>& b);

 private:
  void lockPointer(bool locked);
  void releaseFire();
  void seatKeys(const eng::Input& in, const GameController* hub);
  void pressBombButton(const GameController* hub);

  bool locked_ = false;  // this component locked the pointer
  bool firing_ = false;  // this component holds the fire button
};

}  // namespace game
