/*
 * Translates SDL events into the engine's input events. poll() drains the queue and passes each
 * event to translate(); what that does not recognise is checked for quit and window size changes.
 * The screen size, point scale and relative flag are shared state that decides how positions come
 * out, so a resize updates the size before later events in the queue are translated. The list of
 * held fingers lasts across calls and ties SDL's finger ids to small ones from touch down to touch
 * up.
 */
#include "engine/present/sdl_input.hpp"

#include <algorithm>

namespace eng {

// The three ranges are mapped by offset, so SDLK_c becomes Key::A + 2. This needs Key to keep A to
// Z, Alpha0 to Alpha9 and F1 to F12 consecutive and in that order.
Key keyFromSdl(SDL_Keycode code) {
  if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
  if (code >= SDLK_0 && code <= SDLK_9)
    return static_cast<Key>(static_cast<int>(Key::Alpha0) + (code - SDLK_0));
  if (code >= SDLK_F1 && code <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
  switch (code) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_RETURN: return Key::Return;
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_INSERT: return Key::Insert;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_LEFT: return Key::LeftArrow;
    case SDLK_RIGHT: return Key::RightArrow;
    case SDLK_UP: return Key::UpArrow;
    case SDLK_DOWN: return Key::DownArrow;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftControl;
    case SDLK_RCTRL: return Key::RightControl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RALT: return Key::RightAlt;
    case SDLK_MINUS: return Key::Minus;
    case SDLK_EQUALS: return Key::Equals;
    case SDLK_COMMA: return Key::Comma;
    case SDLK_PERIOD: return Key::Period;
    case SDLK_SLASH: return Key::Slash;
    case SDLK_SEMICOLON: return Key::Semicolon;
    case SDLK_QUOTE: return Key::Quote;
    case SDLK_LEFTBRACKET: return Key::LeftBracket;
    case SDLK_RIGHTBRACKET: return Key::RightBracket;
    case SDLK_BACKSLASH: return Key::Backslash;
    case SDLK_BACKQUOTE: return Key::BackQuote;
    default: return Key::None;
  }
}

// Held to at least 1 in each direction, so the size is never zero or negative.
void SdlInput::setScreenSize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

// The last row is height - 1, so the flip starts there: at height 1440 and scale 2, y = 10 becomes
// 1439 - 20 = 1419.
Vec2 SdlInput::pixel(int x, int y) const {
  return {static_cast<float>(x) * pointScale_.x, static_cast<float>(height_ - 1) - static_cast<float>(y) * pointScale_.y};
}

// Fractions cover the whole height rather than counting rows, hence no -1: y = 0.25 at height 720
// gives 540.
Vec2 SdlInput::fingerPixel(float x, float y) const {
  return {x * static_cast<float>(width_), (1.0f - y) * static_cast<float>(height_)};
}

// Finds the id of a held finger, or gives a new one the lowest free number. With 0, 1 and 2 held
// and 1 lifted, the next finger down gets 1. Nothing is returned for a move or lift of an unknown
// finger.
std::optional<int> SdlInput::fingerId(SDL_TouchID touch, SDL_FingerID finger, bool begin) {
  for (const HeldFinger& f : fingers_)
    if (f.touch == touch && f.finger == finger) return f.id;
  if (!begin) return std::nullopt;  // a finger that went down before we looked
  int id = 0;
  while (std::any_of(fingers_.begin(), fingers_.end(), [&](const HeldFinger& f) { return f.id == id; })) ++id;
  fingers_.push_back({touch, finger, id});
  return id;
}

void SdlInput::releaseFinger(SDL_TouchID touch, SDL_FingerID finger) {
  std::erase_if(fingers_, [&](const HeldFinger& f) { return f.touch == touch && f.finger == finger; });
}

namespace {

// SDL numbers the middle button before the right one, so the order is mapped by hand. -1 marks
// buttons that translate() drops.
int buttonIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

InputEvent event(InputEvent::Type type) {
  InputEvent e;
  e.type = type;
  return e;
}

}  // namespace

// True means the event was of an input kind, even if nothing was appended, as for a repeated key
// or an unmapped button. poll() takes false as the sign to look at it as a window or quit event.
bool SdlInput::translate(const SDL_Event& e, std::vector<InputEvent>& out) {
  using T = InputEvent::Type;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = e.type == SDL_KEYDOWN;
      const SDL_Keycode code = e.key.keysym.sym;
      // SDL sends no text event for Backspace or Return, so their characters are made here. This
      // stands ahead of the repeat check below, which would otherwise swallow the repeats of a
      // held Backspace.
      if (down && code == SDLK_BACKSPACE) {
        InputEvent t = event(T::Text);
        t.text = "\b";
        out.push_back(std::move(t));
      } else if (down && !e.key.repeat && (code == SDLK_RETURN || code == SDLK_KP_ENTER)) {
        InputEvent t = event(T::Text);
        t.text = "\n";
        out.push_back(std::move(t));
      }
      if (e.key.repeat) return true;
      const Key k = keyFromSdl(code);
      if (k == Key::None) return true;
      InputEvent ev = event(down ? T::KeyDown : T::KeyUp);
      ev.key = k;
      out.push_back(ev);
      return true;
    }
    case SDL_TEXTINPUT: {
      InputEvent t = event(T::Text);
      t.text = e.text.text;
      if (!t.text.empty()) out.push_back(std::move(t));
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;
      const int b = buttonIndex(e.button.button);
      if (b < 0) return true;
      InputEvent ev = event(e.type == SDL_MOUSEBUTTONDOWN ? T::MouseDown : T::MouseUp);
      ev.button = b;
      ev.position = pixel(e.button.x, e.button.y);
      out.push_back(ev);
      return true;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      if (relative_) {
        InputEvent ev = event(T::MouseMotion);
        // Only the sign of y is flipped, since a movement has no origin to measure from the
        // bottom.
        ev.delta = Vec2(float(e.motion.xrel) * pointScale_.x, -float(e.motion.yrel) * pointScale_.y);
        out.push_back(ev);
        return true;
      }
      InputEvent ev = event(T::MouseMove);
      ev.position = pixel(e.motion.x, e.motion.y);
      out.push_back(ev);
      return true;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
      // With flipped ("natural") scrolling SDL reports the opposite sign; multiplying by -1
      // restores the usual direction.
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      InputEvent ev = event(T::Scroll);
      ev.delta = Vec2(e.wheel.preciseX, e.wheel.preciseY) * flip;
      out.push_back(ev);
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;
      const auto id = fingerId(e.tfinger.touchId, e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (!id) return true;
      InputEvent ev = event(e.type == SDL_FINGERDOWN ? T::TouchBegin : e.type == SDL_FINGERUP ? T::TouchEnd : T::TouchMove);
      ev.finger = *id;
      ev.position = fingerPixel(e.tfinger.x, e.tfinger.y);
      out.push_back(ev);
      // Comes after the TouchEnd has taken its id; from here the number is free for the next
      // finger.
      if (e.type == SDL_FINGERUP) releaseFinger(e.tfinger.touchId, e.tfinger.fingerId);
      return true;
    }
    default:
      return false;
  }
}

void SdlInput::poll(std::vector<InputEvent>& out) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (translate(e, out)) continue;
    if (e.type == SDL_QUIT) {
      if (onQuit) onQuit();
    } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      std::pair<int, int> size{e.window.data1, e.window.data2};
      // The event gives the size in window units, which are fewer than the drawable's pixels on a
      // high-density display.
      if (drawableSize) size = drawableSize();
      // Skips empty sizes and ones already in effect, so handlers see only real changes.
      if (size.first < 1 || size.second < 1 || (size.first == width_ && size.second == height_)) continue;
      // Must come before the Resize event, which reads the stored size back.
      setScreenSize(size.first, size.second);
      InputEvent r = event(InputEvent::Type::Resize);
      r.position = Vec2(static_cast<float>(width_), static_cast<float>(height_));
      out.push_back(r);
      if (onResize) onResize(width_, height_);
    }
  }
}

}  // namespace eng
