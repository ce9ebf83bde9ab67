#pragma once
// The input service's backend in a window: SDL2's keyboard, mouse, wheel, text and finger events become
// InputEvents, and the window's size changes are reported.
//
// poll() empties SDL's event queue, so the events reach the input service in the frame's input phase, as
// fresh as they can be. Events that are not input (quit, window changes) go to the handlers set here.
//  - Positions become pixels from the bottom-left corner (SDL counts rows from the top); finger positions,
//    0..1 across the window, are scaled by the screen size.
//  - Mouse events that SDL makes from touches are dropped: the input service already drives mouse button 0
//    from the first touch, and both together would count every tap twice. Touches that SDL makes from the
//    mouse are dropped for the same reason.
//  - Key repeats are not new presses, but a held Backspace deletes again ("\b" text) and Return or Enter
//    types "\n", which ends an input field's edit.
//  - Finger ids are small numbers: the lowest not held by another finger, as touch screens number them.
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <SDL.h>

#include "engine/input/input_backend.hpp"

namespace eng {

// The key of an SDL key code, or Key::None for keys the input service does not know.
Key keyFromSdl(SDL_Keycode code);

class SdlInput final : public InputBackend {
 public:
  // Where y is flipped and fingers are scaled; the window sets it (drawable size in pixels).
  void setScreenSize(int width, int height);
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }
  // Drawable pixels per window unit: mouse positions come in window units, which are larger pixels on a
  // high-density display.
  void setPointScale(Vec2 scale) { pointScale_ = scale; }
  // While the pointer is locked (SDL's relative mode) its position stays put: mouse motion is reported as
  // relative movement (MouseMotion) instead of positions.
  void setRelativeMotion(bool relative) { relative_ = relative; }
  bool relativeMotion() const { return relative_; }

  // Run from poll() for SDL_QUIT, and when the window's drawable size changes (after the Resize input
  // event for that size is queued).
  std::function<void()> onQuit;
  std::function<void(int width, int height)> onResize;
  // Gives the window's drawable size when its size changes; without it the event's own size is taken.
  std::function<std::pair<int, int>()> drawableSize;

  void poll(std::vector<InputEvent>& out) override;
  // Turns one SDL event into input events (appended to `out`); false for an event that is not input.
  bool translate(const SDL_Event& e, std::vector<InputEvent>& out);

 private:
  Vec2 pixel(int x, int y) const;
  Vec2 fingerPixel(float x, float y) const;
  std::optional<int> fingerId(SDL_TouchID touch, SDL_FingerID finger, bool begin);
  void releaseFinger(SDL_TouchID touch, SDL_FingerID finger);

  bool relative_ = false;

  struct HeldFinger {
    SDL_TouchID touch;
    SDL_FingerID finger;
    int id;
  };
  int width_ = 1280, height_ = 720;
  Vec2 pointScale_{1, 1};
  std::vector<HeldFinger> fingers_;
};

}  // namespace eng
