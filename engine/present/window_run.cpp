/*
 * Reads the command line of the windowed program and runs the game loop in a window until it is
 * closed, the game quits or a frame limit is reached. runWindow builds the window, sound device,
 * app, renderer and input in an order that lets each be destroyed before what it depends on. Each
 * frame steps the app, swaps, and then carries the game's wishes for resolution and pointer over
 * to SDL. Window resizes travel the other way, through the input's onResize.
 */
#include "engine/present/window_run.hpp"

#include <SDL.h>

#include <chrono>
#include <iostream>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/app/cli.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/base/log.hpp"
#include "engine/input/input.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/present/gl_renderer.hpp"
#include "engine/present/openal_device.hpp"
#include "engine/present/sdl_input.hpp"
#include "engine/present/window.hpp"
#include "engine/render/image.hpp"
#include "engine/render/render_system.hpp"

namespace eng {

using cli::parseInteger;

// An explicit frame count wins over the screenshot's default; an empty result means no limit.
std::optional<int64_t> WindowOptions::frameLimit() const {
  if (frames) return frames;
  if (!screenshot.empty()) return kDefaultScreenshotFrames;
  return std::nullopt;
}

std::string windowUsage() {
  return "usage: battle_app [--scene NAME] [--seed N] [--size WxH] [--frames N] [--screenshot out.png]\n"
         "                  [--data DIR] [--content DIR]\n"
         "  --scene NAME        scene to open (default Scene_Lobby)\n"
         "  --seed N            seed of the shared random generator and of UUIDs (default 0)\n"
         "  --size WxH          window size in pixels (default 1280x720)\n"
         "  --frames N          run N frames, then exit (default: until the window is closed)\n"
         "  --screenshot FILE   write the last frame as a PNG (after --frames N, else 5 frames) and exit\n"
         "  --data DIR          data folder (default $WW_DATA_DIR, else $XDG_DATA_HOME/wwbattle)\n"
         "  --content DIR       content folder (default: the shipped content)\n"
         "exit codes: 0 done, 1 the scene cannot load, 3 no window or OpenGL 3.3, 4 the screenshot cannot be\n"
         "written, 64 bad arguments\n";
}

// Options not given keep their value from `defaults`. The first bad value ends the parse with an
// empty result and its message in `error`, if that is not null.
std::optional<WindowOptions> parseWindowArgs(const std::vector<std::string>& args, const WindowOptions& defaults,
                                             std::string* error) {
  WindowOptions o = defaults;
  auto fail = [&](std::string why) -> std::optional<WindowOptions> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // The callback answers with an empty string to accept a value and with a message to refuse it.
  const auto why = cli::scanOptions(
      args, {"--scene", "--seed", "--size", "--frames", "--data", "--screenshot", "--content"}, o.help,
      [&](const std::string& a, const std::string& v) -> std::string {
        if (a == "--scene") {
          if (v.empty()) return "--scene needs a name";
          o.scene = v;
        } else if (a == "--seed") {
          int32_t n = 0;
          if (!parseInteger(v, n)) return "--seed takes a 32-bit whole number, not '" + v + "'";
          o.seed = n;
        } else if (a == "--size") {
          const size_t x = v.find('x');
          int w = 0, h = 0;
          // The missing x is tested first because the cuts on either side of it depend on its
          // position: "1280x720" has it at 4 and gives 1280 and 720.
          if (x == std::string::npos || !parseInteger(std::string_view(v).substr(0, x), w) ||
              !parseInteger(std::string_view(v).substr(x + 1), h) || w < 1 || h < 1 || w > 16384 || h > 16384)
            return "--size takes WIDTHxHEIGHT in pixels (1 to 16384), not '" + v + "'";
          o.width = w;
          o.height = h;
        } else if (a == "--frames") {
          int64_t n = 0;
          if (!parseInteger(v, n) || n < 1) return "--frames takes a whole number >= 1, not '" + v + "'";
          o.frames = n;
        } else if (a == "--screenshot") {
          if (v.empty()) return "--screenshot needs a file name";
          o.screenshot = v;
        } else if (a == "--data") {
          if (v.empty()) return "--data needs a folder";
          o.dataDir = v;
        } else {
          // Reached by --content as the only name left. An option added to the list above needs
          // its own branch, or its value would end up here.
          if (v.empty()) return "--content needs a folder";
          o.contentDir = v;
        }
        return {};
      });
  if (why) return fail(*why);
  return o;
}

// The app, the render system and the input each keep their own copy of the size, so changes should
// go through here to keep them equal. A runtime without an Input system is fine.
void applyScreenSize(App& app, int width, int height) {
  app.setScreenSize(width, height);
  RenderSystem::of(app.runtime()).setScreenSize(width, height);
  if (Input* in = app.runtime().findSystem<Input>())
    in->setScreenSize(Vec2(static_cast<float>(width), static_cast<float>(height)));
}

int runWindow(const WindowOptions& options, const WindowHooks& hooks) {
  // The sink below refers to this flag, which therefore has to outlive it. `restore` is declared
  // later and so puts the old sink back first, on every way out of the function.
  bool printing = true;
  LogSink previous = log::setSink([&](LogLevel level, std::string_view text) {
    if (printing) cli::writeLogLine(std::cout, level, text);
  });
  struct RestoreSink {
    LogSink sink;
    ~RestoreSink() { log::setSink(std::move(sink)); }
  } restore{std::move(previous)};

  const auto dataFolder = io::resolveDataFolder(options.dataDir);
  if (!dataFolder) return kWindowCannotStart;

  WindowSettings ws;
  ws.title = "wwbattle - " + options.scene;
  ws.width = options.width;
  ws.height = options.height;
  std::string why;
  std::unique_ptr<Window> window = Window::open(ws, &why);
  if (!window) {
    log::error("No window: " + why);
    return kWindowNoDisplay;
  }
  log::info(window->describeGl());
  // Real pixels, which on a high-density display are more than the size asked for. Rendering and
  // screen layout start from these.
  const auto [drawW, drawH] = window->drawableSize();

  AppConfig cfg;
  cfg.seed = options.seed;
  cfg.dataFolder = *dataFolder;
  cfg.contentRoot = options.contentDir;
  cfg.firstScene = options.scene;
  cfg.playServices = true;
  cfg.maxDt = 0.333f;
  cfg.screenWidth = drawW;
  cfg.screenHeight = drawH;
  // Runs after all the settings above, so the hook can override any of them.
  if (hooks.configure) hooks.configure(cfg);

  int exitCode = kWindowOk;
  {
    // Opened before the App so that it outlives the last frame the audio system hands it; without a sound
    // output the window plays on silent.
    std::unique_ptr<OpenAlAudioDevice> audio = OpenAlAudioDevice::open();
    App app(cfg);
    if (audio) AudioSystem::of(app.runtime()).setDevice(audio.get());
    // Declared after the app and so destroyed before it, while the window with its GL context
    // outlives both.
    GlRenderer renderer(app.runtime());
    if (!renderer.ready()) return kWindowNoDisplay;
    if (!hooks.fallbackFont.empty()) renderer.setFallbackFont(hooks.fallbackFont);
    RenderSystem& rs = RenderSystem::of(app.runtime());
    rs.setRenderer(&renderer);
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window->handle()), &mode) == 0)
      rs.setDisplaySize(mode.w, mode.h);
    // Set before the hook and the start, so that both already find the true size.
    applyScreenSize(app, drawW, drawH);
    if (hooks.beforeStart) hooks.beforeStart(app);

    SdlInput input;
    input.setScreenSize(drawW, drawH);
    const auto pointScale = [&] {
      const auto [sx, sy] = window->pointScale();
      return Vec2(sx, sy);
    };
    input.setPointScale(pointScale());
    bool quit = false;
    input.onQuit = [&] { quit = true; };
    input.drawableSize = [&] { return window->drawableSize(); };
    // What the window last reported; a different screen in the render system is the game asking for a
    // new resolution.
    ScreenState reported = rs.screen();
    // Updating `reported` here marks the new size as the window's own doing. Otherwise the loop
    // would take it for a request from the game and set the window's size again. The point scale
    // is read afresh because the pixel density may have changed too.
    input.onResize = [&](int w, int h) {
      input.setPointScale(pointScale());
      applyScreenSize(app, w, h);
      reported = rs.screen();
    };

    if (!app.start()) {
      // The render system lives on in the app a little longer than the renderer, so it must not
      // keep the pointer.
      rs.setRenderer(nullptr);
      return kWindowCannotStart;
    }
    if (Input* in = app.runtime().findSystem<Input>()) in->setBackend(&input);
    // Repeated for an Input system that may exist only since the start, which the earlier call
    // would have passed over.
    applyScreenSize(app, drawW, drawH);
    reported = rs.screen();

    const std::optional<int64_t> limit = options.frameLimit();
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    for (int64_t n = 0; !quit && !app.runtime().quitRequested(); ++n) {
      const Clock::time_point now = Clock::now();
      // The first frame has none before it to measure from, and the time since `last` would be
      // close to zero, so it takes the configured step.
      const float realDt = n == 0 ? cfg.frameDt : std::chrono::duration<float>(now - last).count();
      last = now;
      app.step(realDt);
      // n counts from 0, so a limit of 1 stops after one step. The picture is read before any
      // swap, because a swap leaves the back buffer's contents undefined.
      if (limit && n + 1 >= *limit) {
        if (!options.screenshot.empty()) {
          const ScreenState& s = rs.screen();
          std::string error;
          if (png::write(options.screenshot, renderer.readScreen(s.width, s.height), &error))
            log::info("Screenshot written: " + options.screenshot);
          else {
            log::error("Screenshot: " + error);
            exitCode = kWindowScreenshotFailed;
          }
        }
        break;
      }
      window->swap();
      const ScreenState& s = rs.screen();
      // Only differences from `reported` reach SDL. It is brought up to date below whether or not
      // SDL complied, so a request is made once and not in every frame.
      if (s.fullScreen != reported.fullScreen)
        SDL_SetWindowFullscreen(window->handle(), s.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      // In full screen the desktop decides the window's size, so a new resolution is not passed
      // on.
      if (!s.fullScreen && (s.width != reported.width || s.height != reported.height))
        SDL_SetWindowSize(window->handle(), s.width, s.height);
      reported.width = s.width;
      reported.height = s.height;
      reported.fullScreen = s.fullScreen;
      // The pointer as gameplay asked for it (the free walker locks and hides it).
      if (const Input* in = app.runtime().findSystem<Input>()) {
        const bool locked = in->cursorLock() == CursorLockMode::Locked;
        // Switches only on a change. The line after it asks SDL for the mode instead of trusting
        // `locked`, since SDL may refuse relative motion.
        if (locked != (SDL_GetRelativeMouseMode() == SDL_TRUE)) SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
        input.setRelativeMotion(SDL_GetRelativeMouseMode() == SDL_TRUE);
        SDL_SetWindowGrab(window->handle(), in->cursorLock() == CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
        const int shown = in->cursorVisible() ? SDL_ENABLE : SDL_DISABLE;
        if (SDL_ShowCursor(SDL_QUERY) != shown) SDL_ShowCursor(shown);
      }
      // Without a swap that waits for the display the loop would spin; about 240 frames a second will do.
      if (!window->vsync()) {
        // Measured from the start of the frame, so step and swap both count. After 1 ms of work
        // about 3.17 of the 4.17 ms are left, cut to a delay of 3.
        const float spent = std::chrono::duration<float>(Clock::now() - now).count();
        if (spent < 1.0f / 240) SDL_Delay(static_cast<Uint32>((1.0f / 240 - spent) * 1000));
      }
    }
    // Both systems belong to the app, which is destroyed after `input` and `renderer`, so their
    // pointers are taken back first.
    if (Input* in = app.runtime().findSystem<Input>()) in->setBackend(static_cast<InputBackend*>(nullptr));
    rs.setRenderer(nullptr);
    // The app and its helpers are destroyed at the closing brace below; whatever they log while
    // going down is not printed.
    printing = false;
  }
  return exitCode;
}

}  // namespace eng
