// The game in a window: the same App as the headless runner, on the real clock, drawn with OpenGL and
// played with keyboard, mouse and touch through SDL2. Two ways to run:
//
//   battle_app [--scene NAME] [--seed N] [--size WxH] [--frames N] [--screenshot out.png] [--data DIR] [--content DIR]
//     one scene on the real clock (see engine/present/window_run.hpp);
//   battle_app --script FILE [--seed N] [--size WxH] [--screenshot out.png --at SECONDS] [--ui on|off] [--data DIR]
//              [--content DIR]
//     plays a battle script as battle_sim does, drawn as it goes: the same fixed steps, held back to the
//     real clock when drawing is quicker (a slow machine plays slower than real time instead of taking
//     longer steps), so it prints the same course, result and state hash. With --screenshot the picture is
//     taken after the frame that reaches --at game seconds (default 10) and the run ends there. --ui off
//     draws the world without the overlay canvases (the level's opening text stays up in a scripted run,
//     which taps nothing).
#include <SDL.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "control/desktop_controls.hpp"
#include "core/battle_script.hpp"
#include "core/game_types.hpp"
#include "engine/app/app.hpp"
#include "engine/app/cli.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/base/log.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/desktop.hpp"
#include "engine/present/gl_renderer.hpp"
#include "engine/present/sdl_input.hpp"
#include "engine/present/window.hpp"
#include "engine/present/window_run.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/texture.hpp"

namespace {

bool isScriptRun(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--script") return true;
  return false;
}

std::string scriptUsage() {
  return "usage: battle_app --script FILE [--seed N] [--size WxH] [--screenshot out.png [--at SECONDS]] [--ui on|off] [--data DIR] [--content DIR]\n";
}

int runScriptInWindow(const std::vector<std::string>& args) {
  std::string scriptPath, screenshot;
  double at = 10;
  bool showUi = true;
  int width = 1920, height = 1080;  // the headless runs' screen, so picking and culling see the same view
  game::BattleRunOptions options;
  options.contentDir = WW_CONTENT_DIR;
  bool help = false;
  const auto why = eng::cli::scanOptions(
      args, {"--script", "--seed", "--size", "--screenshot", "--at", "--ui", "--data", "--content"}, help,
      [&](const std::string& a, const std::string& v) -> std::string {
        if (a == "--script") {
          scriptPath = v;
        } else if (a == "--seed") {
          int32_t n = 0;
          if (!eng::cli::parseInteger(v, n)) return "--seed takes a 32-bit whole number, not '" + v + "'";
          options.seed = n;
        } else if (a == "--size") {
          const auto x = v.find('x');
          if (x == std::string::npos || !eng::cli::parseInteger(std::string_view(v).substr(0, x), width) ||
              !eng::cli::parseInteger(std::string_view(v).substr(x + 1), height) || width < 1 || height < 1)
            return "--size takes WIDTHxHEIGHT, not '" + v + "'";
        } else if (a == "--screenshot") {
          if (v.empty()) return "--screenshot needs a file";
          screenshot = v;
        } else if (a == "--at") {
          if (!eng::cli::parseReal(v, at) || at < 0) return "--at takes game seconds, not '" + v + "'";
        } else if (a == "--ui") {
          if (v != "on" && v != "off") return "--ui takes on or off, not '" + v + "'";
          showUi = v == "on";
        } else if (a == "--data") {
          options.dataDir = v;
        } else {
          options.contentDir = v;
        }
        return {};
      });
  if (why || scriptPath.empty()) {
    std::cerr << "battle_app: " << (why ? *why : std::string("--script needs a file")) << '\n' << scriptUsage();
    return eng::kWindowBadArguments;
  }
  if (help) {
    std::cout << scriptUsage();
    return eng::kWindowOk;
  }
  std::string error;
  const auto script = game::loadBattleScript(scriptPath, &error);
  if (!script) {
    std::cerr << "battle_app: " << scriptPath << ": " << error << '\n';
    return eng::kWindowBadArguments;
  }

  eng::WindowSettings ws;
  ws.title = "wwbattle - " + script->scene;
  ws.width = width;
  ws.height = height;
  std::unique_ptr<eng::Window> window = eng::Window::open(ws, &error);
  if (!window) {
    std::cerr << "battle_app: no window: " << error << '\n';
    return eng::kWindowNoDisplay;
  }

  std::unique_ptr<eng::GlRenderer> renderer;
  eng::SdlInput input;
  eng::App* running = nullptr;
  bool quit = false, shotFailed = false, shotTaken = false;
  input.onQuit = [&] { quit = true; };
  input.drawableSize = [&] { return window->drawableSize(); };
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();

  options.attach = [&](eng::App& app) {
    running = &app;
    renderer = std::make_unique<eng::GlRenderer>(app.runtime());
    if (!renderer->ready()) {
      eng::log::error("No drawing: " + renderer->error());
      return;
    }
    renderer->setFallbackFont(std::string(WW_CONTENT_DIR) + "/fonts/DejaVuSans.ttf");
    renderer->setShowUi(showUi);
    eng::RenderSystem::of(app.runtime()).setRenderer(renderer.get());
    const auto [w, h] = window->drawableSize();
    input.setScreenSize(w, h);
    eng::applyScreenSize(app, w, h);
    if (eng::Input* in = app.runtime().findSystem<eng::Input>()) in->setBackend(&input);
  };
  options.afterFrame = [&](double seconds) {
    if (!running) return;
    if (!screenshot.empty() && !shotTaken && seconds >= at - 1e-9) {
      const eng::ScreenState& s = eng::RenderSystem::of(running->runtime()).screen();
      std::string why;
      if (eng::png::write(screenshot, renderer->readScreen(s.width, s.height), &why)) {
        std::cout << "screenshot written: " << screenshot << " at " << seconds << " s\n";
      } else {
        eng::log::error("Screenshot: " + why);
        shotFailed = true;
      }
      shotTaken = true;
    }
    window->swap();
    // Held back to the real clock: a frame is never shown before its game time.
    const double ahead = seconds - std::chrono::duration<double>(Clock::now() - start).count();
    if (ahead > 0.001) SDL_Delay(static_cast<Uint32>(ahead * 1000));
  };
  options.stop = [&] { return quit || shotTaken; };

  const int code = game::runBattleScript(*script, options, std::cout);
  running = nullptr;
  renderer.reset();
  if (shotFailed) return eng::kWindowScreenshotFailed;
  if (!screenshot.empty() && !shotTaken) return eng::kWindowScreenshotFailed;
  return shotTaken ? eng::kWindowOk : code;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Every engine module with content classes, then every game folder.
  eng::registerEngineTypes();
  game::registerGameTypes();
  if (isScriptRun(args)) return runScriptInWindow(args);

  eng::WindowOptions defaults;
  defaults.contentDir = WW_CONTENT_DIR;
  std::string error;
  const auto options = eng::parseWindowArgs(args, defaults, &error);
  if (!options) {
    std::cerr << "battle_app: " << error << '\n' << eng::windowUsage();
    return eng::kWindowBadArguments;
  }
  if (options->help) {
    std::cout << "battle_app " << WW_VERSION << '\n' << eng::windowUsage();
    return eng::kWindowOk;
  }

  eng::WindowHooks hooks;
  hooks.fallbackFont = std::string(WW_CONTENT_DIR) + "/fonts/DejaVuSans.ttf";
  // A player's window: the machine's locale, store pages open in the system's browser, and a mouse that
  // plays the strategy view as a finger does.
  hooks.beforeStart = [](eng::App& app) {
    eng::provideDesktopServices(app.services());
    app.runtime().addSystem(std::make_unique<game::DesktopControls>(), game::DesktopControls::kOrder);
  };
  return eng::runWindow(*options, hooks);
}
