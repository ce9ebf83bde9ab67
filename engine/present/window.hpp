#pragma once
// The SDL2 window with its OpenGL 3.3 core context, current on the thread that opened it. One window per
// process: it starts SDL's video and event parts and stops them when it closes.
#include <memory>
#include <string>
#include <utility>

struct SDL_Window;

namespace eng {

struct WindowSettings {
  std::string title = "wwbattle";
  int width = 1280;
  int height = 720;
  bool resizable = true;
  bool hidden = false;  // for off-screen work (captures in tests)
  bool vsync = true;    // when the driver allows it
};

class Window {
 public:
  // Null, with the reason in `error`, when SDL, the window or a 3.3 core context cannot be had.
  static std::unique_ptr<Window> open(const WindowSettings& settings, std::string* error = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* handle() const { return window_; }
  // The size in pixels that GL draws into (on a high-density display larger than the window's size).
  std::pair<int, int> drawableSize() const;
  // Drawable pixels per window unit along x and y (1 but on high-density displays).
  std::pair<float, float> pointScale() const;
  // True when swaps wait for the display (so the loop needs no pause of its own).
  bool vsync() const { return vsync_; }
  // Shows the frame just drawn.
  void swap();
  // One line naming the GL version and renderer, for the log.
  std::string describeGl() const;

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool vsync_ = false;
};

}  // namespace eng
