// The game in a window: the same App as the headless runner, on the real clock, drawn with OpenGL and
// played with keyboard, mouse and touch through SDL2. See engine/present/window_run.hpp.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "control/desktop_controls.hpp"
#include "core/game_types.hpp"
#include "engine/app/app.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/present/window_run.hpp"

int main(int argc, char** argv) {
  eng::WindowOptions defaults;
  defaults.contentDir = WW_CONTENT_DIR;
  std::string error;
  const auto options = eng::parseWindowArgs(std::vector<std::string>(argv + 1, argv + argc), defaults, &error);
  if (!options) {
    std::cerr << "battle_app: " << error << '\n' << eng::windowUsage();
    return eng::kWindowBadArguments;
  }
  if (options->help) {
    std::cout << "battle_app " << WW_VERSION << '\n' << eng::windowUsage();
    return eng::kWindowOk;
  }

  // Every engine module with content classes, then every game folder.
  eng::registerEngineTypes();
  game::registerGameTypes();

  eng::WindowHooks hooks;
  hooks.fallbackFont = std::string(WW_CONTENT_DIR) + "/fonts/DejaVuSans.ttf";
  // A mouse plays the strategy view as a finger does.
  hooks.beforeStart = [](eng::App& app) {
    app.runtime().addSystem(std::make_unique<game::DesktopControls>(), game::DesktopControls::kOrder);
  };
  return eng::runWindow(*options, hooks);
}
