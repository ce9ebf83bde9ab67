// Headless battle runner. Two ways to run:
//
//   battle_sim [--script FILE] [--seed N] [--scans grid|plain] [--threads N] [--data DIR] [--content DIR]
//     plays a battle script (core/battle_script.hpp) from the build phase to its end; with no arguments at
//     all, the shipped sample battle's script with its own seed.
//   battle_sim --scene NAME [--frames N | --seconds S | --until-log TEXT] [--seed N] [--dt S] [--data DIR]
//              [--content DIR]
//     runs one scene on a fixed frame time, printing the log, a summary and the state hash (any of
//     --scene, --frames, --seconds, --until-log or --dt chooses this way). See engine/app/sim_run.hpp.
// Either way, --audio-log prints each sound started (engine/audio/audio_log.hpp); the run stays silent.
#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/battle_script.hpp"
#include "core/game_types.hpp"
#include "engine/app/app.hpp"
#include "engine/app/cli.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/app/sim_run.hpp"
#include "engine/audio/audio_log.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/base/huge_pages.hpp"

namespace {

const char* kDefaultScript = WW_CONTENT_DIR "/scripts/sample_battle.json";

std::string scriptUsage() {
  return "usage: battle_sim [--script FILE] [--seed N] [--scans grid|plain] [--threads N] [--data DIR] [--content DIR]\n"
         "  --script FILE     battle script to play (default: the shipped sample battle)\n"
         "  --seed N          seed of the shared random generator (default: the script's)\n"
         "  --scans MODE      neighbour searches through the spatial grid (default) or plain list walks\n"
         "  --threads N       worker threads for the animation level of detail (default 0: on the main thread)\n"
         "  --data DIR        data folder (default: a temporary folder, removed after the run)\n"
         "  --content DIR     content folder (default: the shipped content)\n"
         "  --audio-log       print each sound started: frame, clip, position and volume (either way of running)\n"
         "exit codes: 0 the battle ended, 1 it cannot start, 2 no result by the time limit, 64 bad arguments\n"
         "or, to run one scene for a while:\n";
}

bool isSceneRun(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--scene" || a == "--frames" || a == "--seconds" || a == "--until-log" || a == "--dt") return true;
  return false;
}

int runScript(const std::vector<std::string>& args, eng::AudioDevice* audio) {
  std::string scriptPath = kDefaultScript;
  game::BattleRunOptions options;
  options.contentDir = WW_CONTENT_DIR;
  options.audioDevice = audio;
  bool help = false;
  const auto why = eng::cli::scanOptions(
      args, {"--script", "--seed", "--scans", "--threads", "--data", "--content"}, help,
      [&](const std::string& a, const std::string& v) -> std::string {
        if (a == "--script") {
          if (v.empty()) return "--script needs a file";
          scriptPath = v;
        } else if (a == "--seed") {
          int32_t n = 0;
          if (!eng::cli::parseInteger(v, n)) return "--seed takes a 32-bit whole number, not '" + v + "'";
          options.seed = n;
        } else if (a == "--scans") {
          if (v != "grid" && v != "plain") return "--scans takes grid or plain, not '" + v + "'";
          options.plainScans = v == "plain";
        } else if (a == "--threads") {
          int n = 0;
          if (!eng::cli::parseInteger(v, n) || n < 0 || n > 64)
            return "--threads takes a whole number from 0 to 64, not '" + v + "'";
          options.threads = n;
        } else if (a == "--data") {
          if (v.empty()) return "--data needs a folder";
          options.dataDir = v;
        } else {
          if (v.empty()) return "--content needs a folder";
          options.contentDir = v;
        }
        return {};
      });
  if (why) {
    std::cerr << "battle_sim: " << *why << '\n' << scriptUsage() << eng::simUsage();
    return eng::kSimBadArguments;
  }
  if (help) {
    std::cout << "battle_sim " << WW_VERSION << '\n' << scriptUsage() << eng::simUsage();
    return eng::kSimOk;
  }
  std::string error;
  const auto script = game::loadBattleScript(scriptPath, &error);
  if (!script) {
    std::cerr << "battle_sim: " << error << '\n';
    return game::kBattleCannotStart;
  }
  return game::runBattleScript(*script, options, std::cout);
}

}  // namespace

int main(int argc, char** argv) {
  eng::restartWithHugePages(argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  // The sound log is the same for both ways of running, so it is taken out before either reads the rest.
  const auto audioLogFlag = std::remove(args.begin(), args.end(), std::string("--audio-log"));
  const bool audioLog = audioLogFlag != args.end();
  args.erase(audioLogFlag, args.end());
  std::optional<eng::AudioLogDevice> audioDevice;
  if (audioLog) audioDevice.emplace(std::cout);
  eng::AudioDevice* audio = audioDevice ? &*audioDevice : nullptr;

  // Every engine module with content classes, then every game folder.
  eng::registerEngineTypes();
  game::registerGameTypes();

  if (!isSceneRun(args)) return runScript(args, audio);

  eng::SimOptions defaults;
  defaults.contentDir = WW_CONTENT_DIR;
  std::string error;
  const auto options = eng::parseSimArgs(args, defaults, &error);
  if (!options) {
    std::cerr << "battle_sim: " << error << '\n' << eng::simUsage();
    return eng::kSimBadArguments;
  }
  if (options->help) {
    std::cout << "battle_sim " << WW_VERSION << '\n' << scriptUsage() << eng::simUsage();
    return eng::kSimOk;
  }

  eng::SimHooks hooks;
  hooks.configure = [](eng::AppConfig& config) { config.playServices = true; };
  if (audio) hooks.beforeStart = [audio](eng::App& app) { eng::AudioSystem::of(app.runtime()).setDevice(audio); };
  return eng::runSim(*options, std::cout, hooks);
}
