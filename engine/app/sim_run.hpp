#pragma once
// The headless run behind battle_sim: its command line, and one run from start to the state hash.
//
//   battle_sim --scene NAME [--frames N | --seconds S | --until-log TEXT] [--seed N] [--dt S]
//              [--data DIR] [--content DIR]
//
// Every log line is printed as it comes, as "[frame] LEVEL text", then a summary line and, last,
// "state hash: <16 hex digits>". --frames or --seconds alone (or neither: kDefaultSeconds) end the run;
// beside --until-log they limit it (else kUntilLogFrameLimit frames do); a quit the game asks for (the
// runtime's requestQuit) ends it after that frame, with kSimOk. The frame that logs the matching
// line runs to its end, but the lines after the match, and those of the shutdown, are not printed, so the
// printed course ends at the match.
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace eng {

class App;
struct AppConfig;

// Process exit codes of a run.
enum SimExit : int {
  kSimOk = 0,            // ran its frames or seconds, met the --until-log text, or the game quit
  kSimCannotStart = 1,   // the scene (or the data folder, or the content) could not be loaded
  kSimLimitReached = 2,  // --until-log text not seen within the frame or time limit
  kSimBadArguments = 64,
};

struct SimOptions {
  static constexpr const char* kDefaultScene = "Scene_Lobby";
  static constexpr double kDefaultSeconds = 5.0;
  static constexpr int64_t kUntilLogFrameLimit = 36000;  // ten minutes at 1/60 s

  std::string scene = kDefaultScene;
  std::optional<int64_t> frames;
  std::optional<double> seconds;
  std::optional<std::string> untilLog;
  int32_t seed = 0;
  double dt = 1.0 / 60.0;  // as given; frames run at its nearest float
  std::string dataDir;     // --data; empty: WW_DATA_DIR, then the XDG data home
  std::string contentDir;  // --content; the caller's default when not given
  bool help = false;

  // The number of frames the run may take: --frames, or --seconds over --dt rounded up, or the defaults.
  int64_t frameLimit() const;
};

// Reads the arguments after the program name over `defaults`. Nothing, and a one-line reason in *error,
// when they are malformed: an unknown option, a missing or bad value, --frames with --seconds.
std::optional<SimOptions> parseSimArgs(const std::vector<std::string>& args, const SimOptions& defaults,
                                       std::string* error);
std::optional<SimOptions> parseSimArgs(const std::vector<std::string>& args, std::string* error);
std::string simUsage();

// Ways for the caller (the game's runner, tests) to take part in a run.
struct SimHooks {
  // After the App is made, before it starts (register scenes in code, set services, change the config).
  std::function<void(AppConfig&)> configure;
  std::function<void(App&)> beforeStart;
  // Lines of its own printed after the summary, before the hash line.
  std::function<void(App&, std::ostream&)> report;
  // Environment for the data folder (the process's by default).
  std::function<std::optional<std::string>(const char*)> env;
};

// One run as described above; returns the exit code. Output goes to `out`; the log sink is restored after.
int runSim(const SimOptions& options, std::ostream& out, const SimHooks& hooks = {});

}  // namespace eng
