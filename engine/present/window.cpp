/*
 * Opens an SDL window with a current OpenGL context and answers questions about its size, pixel
 * density and driver. Window::open fills the object step by step; if a step fails, the destructor
 * undoes whatever was made so far.
 */
#include "engine/present/window.hpp"

#include <epoxy/gl.h>

#include <SDL.h>

namespace eng {

std::unique_ptr<Window> Window::open(const WindowSettings& settings, std::string* error) {
  auto fail = [&](const std::string& what) -> std::unique_ptr<Window> {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  // Windowing systems copy touches into mouse events (we drop those, see sdl_input.hpp), but the mouse
  // must not be copied into touches.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("SDL video cannot start");
  // Made only once SDL has started, so that the SDL_QuitSubSystem in the destructor always has its
  // matching start. On a later failure fail() reads SDL's error text before the destructor runs.
  std::unique_ptr<Window> w(new Window());
  // The attributes must be set before the window is created, as they decide its pixel format and
  // context.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  w->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                settings.width, settings.height, flags);
  if (!w->window_) return fail("no window");
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) return fail("no OpenGL 3.3 core context");
  if (SDL_GL_MakeCurrent(w->window_, static_cast<SDL_GLContext>(w->context_)) != 0)
    return fail("the OpenGL context cannot be made current");
  // The swap interval belongs to the current context, so this has to follow SDL_GL_MakeCurrent. A
  // refusal is no failure; it only leaves vsync_ false.
  w->vsync_ = settings.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!settings.vsync) SDL_GL_SetSwapInterval(0);
  return w;
}

// The context goes before the window it was made for, and SDL itself stops last.
Window::~Window() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::pair<int, int> Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

std::pair<float, float> Window::pointScale() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const auto [dw, dh] = drawableSize();
  // Sizes below 1 would divide by zero or give a useless scale. Normally 2560 pixels over 1280
  // units give 2.
  if (w < 1 || h < 1 || dw < 1 || dh < 1) return {1.0f, 1.0f};
  return {static_cast<float>(dw) / static_cast<float>(w), static_cast<float>(dh) / static_cast<float>(h)};
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

std::string Window::describeGl() const {
  auto text = [](GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return "OpenGL " + text(GL_VERSION) + " on " + text(GL_RENDERER);
}

}  // namespace eng
