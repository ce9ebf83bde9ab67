// Headless battle runner: runs one scene on a fixed frame time with a seeded generator and a virtual
// clock, printing the log as it goes, a summary and the state hash. See engine/app/sim_run.hpp.
#include <iostream>
#include <string>
#include <vector>

#include "core/game_types.hpp"
#include "engine/app/app.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/app/sim_run.hpp"

int main(int argc, char** argv) {
  eng::SimOptions defaults;
  defaults.contentDir = WW_CONTENT_DIR;
  std::string error;
  const auto options = eng::parseSimArgs(std::vector<std::string>(argv + 1, argv + argc), defaults, &error);
  if (!options) {
    std::cerr << "battle_sim: " << error << '\n' << eng::simUsage();
    return eng::kSimBadArguments;
  }
  if (options->help) {
    std::cout << "battle_sim " << WW_VERSION << '\n' << eng::simUsage();
    return eng::kSimOk;
  }

  // Every engine module with content classes, then every game folder.
  eng::registerEngineTypes();
  game::registerGameTypes();

  eng::SimHooks hooks;
  hooks.configure = [](eng::AppConfig& config) { config.playServices = true; };
  return eng::runSim(*options, std::cout, hooks);
}
