// Headless battle runner: runs one scene on a fixed frame time with a seeded generator and a virtual
// clock, printing the log as it goes, a summary and the state hash. See engine/app/sim_run.hpp.
#include <iostream>
#include <string>
#include <vector>

#include "engine/anim/register.hpp"
#include "engine/app/sim_run.hpp"
#include "engine/audio/register.hpp"
#include "engine/content/content.hpp"
#include "engine/nav/register.hpp"
#include "engine/render/register.hpp"
#include "engine/ui/register.hpp"

namespace game {
void registerCoreTypes();
void registerUnitsTypes();
void registerBattlefieldTypes();
void registerControlTypes();
void registerSandboxTypes();
void registerTerrainTypes();
void registerFrontendTypes();
void registerCommunityTypes();
}  // namespace game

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
  eng::registerContentTypes();
  eng::registerRenderTypes();
  eng::registerAnimationTypes();
  eng::registerAudioTypes();
  eng::registerNavTypes();
  eng::registerUiTypes();
  game::registerCoreTypes();
  game::registerUnitsTypes();
  game::registerBattlefieldTypes();
  game::registerControlTypes();
  game::registerSandboxTypes();
  game::registerTerrainTypes();
  game::registerFrontendTypes();
  game::registerCommunityTypes();

  return eng::runSim(*options, std::cout);
}
