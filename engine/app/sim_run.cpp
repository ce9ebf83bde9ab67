/*
 * Turns command-line arguments into options and plays one headless run from them, writing its
 * output to the stream it is given. parseSimArgs lays the arguments over a set of defaults; runSim
 * then installs its own log sink, builds and starts an App and steps it until the frame limit, a
 * matching log line or a quit request. The sink and the frame loop communicate through two local
 * flags, matched and open. The sink has to be in place before the App exists, because lines logged
 * during loading count for the match too.
 */
#include "engine/app/sim_run.hpp"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/app/cli.hpp"
#include "engine/base/log.hpp"
#include "engine/io/data_folder.hpp"

namespace eng {

namespace {

using cli::parseInteger;
using cli::parseReal;

std::string gameTimeText(double seconds) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", seconds);
  return buf;
}

}  // namespace

// An explicit frame count wins over everything else; a text to wait for without a time gets the
// large fixed limit. Otherwise a started frame counts whole: 1 s at a dt of 0.3 is 3.33, so 4
// frames. For 0 s the quotient ends up just below zero and the result is 0.
int64_t SimOptions::frameLimit() const {
  if (frames) return *frames;
  if (!seconds && untilLog) return kUntilLogFrameLimit;
  const double secs = seconds.value_or(kDefaultSeconds);
  // A hair below the exact quotient still counts as that many frames: 5 s at 1/60 is 300 frames, though
  // 1/60 has no exact float.
  const double n = std::ceil(secs / dt - 1e-6);
  return n <= 0 ? 0 : static_cast<int64_t>(n);
}

// Only the scene default is read from its constant. The other defaults and the exit codes are
// spelled out in the text, so they have to be changed together with SimOptions and SimExit.
std::string simUsage() {
  return "usage: battle_sim [--scene NAME] [--frames N | --seconds S | --until-log TEXT] [--seed N] [--dt S]\n"
         "                  [--data DIR] [--content DIR]\n"
         "  --scene NAME      scene to run (default " +
         std::string(SimOptions::kDefaultScene) +
         ")\n"
         "  --frames N        run N frames\n"
         "  --seconds S       run S seconds of frame time\n"
         "  --until-log TEXT  run until a log line contains TEXT (--frames/--seconds then limit the run)\n"
         "  --seed N          seed of the shared random generator and of UUIDs (default 0)\n"
         "  --dt S            frame time in seconds (default 1/60)\n"
         "  --data DIR        data folder (default $WW_DATA_DIR, else $XDG_DATA_HOME/wwbattle)\n"
         "  --content DIR     content folder (default: the shipped content)\n"
         "exit codes: 0 done, 1 the scene cannot load, 2 limit reached before the --until-log text, 64 bad "
         "arguments\n";
}

std::optional<SimOptions> parseSimArgs(const std::vector<std::string>& args, std::string* error) {
  return parseSimArgs(args, SimOptions{}, error);
}

std::optional<SimOptions> parseSimArgs(const std::vector<std::string>& args, const SimOptions& defaults,
                                       std::string* error) {
  SimOptions o = defaults;
  auto fail = [&](std::string why) -> std::optional<SimOptions> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // The callback answers with an empty string when it accepts a value and with the reason when it
  // does not. Its last branch takes any name without a branch of its own, which is just --content:
  // a name added to the list needs a branch above it.
  const auto why = cli::scanOptions(
      args, {"--scene", "--frames", "--seconds", "--until-log", "--seed", "--dt", "--data", "--content"}, o.help,
      [&](const std::string& a, const std::string& v) -> std::string {
        if (a == "--scene") {
          if (v.empty()) return "--scene needs a name";
          o.scene = v;
        } else if (a == "--frames") {
          int64_t n = 0;
          if (!parseInteger(v, n) || n < 0) return "--frames takes a whole number >= 0, not '" + v + "'";
          o.frames = n;
        } else if (a == "--seconds") {
          double secs = 0;
          if (!parseReal(v, secs) || secs < 0) return "--seconds takes a number >= 0, not '" + v + "'";
          o.seconds = secs;
        } else if (a == "--until-log") {
          if (v.empty()) return "--until-log needs a text";
          o.untilLog = v;
        } else if (a == "--seed") {
          int32_t n = 0;
          if (!parseInteger(v, n)) return "--seed takes a 32-bit whole number, not '" + v + "'";
          o.seed = n;
        } else if (a == "--dt") {
          double secs = 0;
          // Zero has to be refused because frameLimit divides by this value.
          if (!parseReal(v, secs) || secs <= 0 || secs > 10)
            return "--dt takes seconds above 0 (at most 10), not '" + v + "'";
          o.dt = secs;
        } else if (a == "--data") {
          if (v.empty()) return "--data needs a folder";
          o.dataDir = v;
        } else {
          if (v.empty()) return "--content needs a folder";
          o.contentDir = v;
        }
        return {};
      });
  if (why) return fail(*why);
  if (o.frames && o.seconds) return fail("give --frames or --seconds, not both");
  return o;
}

int runSim(const SimOptions& options, std::ostream& out, const SimHooks& hooks) {
  const std::string until = options.untilLog.value_or("");
  bool matched = false;
  bool open = true;  // lines after the matching one, and after the run, are not part of the course
  // The line is written before it is tested, so the matching line itself is still printed. Every
  // string contains the empty text, hence the guard for runs without --until-log.
  LogSink previous = log::setSink([&](LogLevel level, std::string_view text) {
    if (!open) return;
    cli::writeLogLine(out, level, text);
    if (!until.empty() && text.find(until) != std::string_view::npos) {
      matched = true;
      open = false;
    }
  });
  // Puts the caller's sink back on every return below. The app is declared later and so destroyed
  // earlier, which means its shutdown lines still go to this run's sink.
  struct RestoreSink {
    LogSink sink;
    ~RestoreSink() { log::setSink(std::move(sink)); }
  } restore{std::move(previous)};

  const auto dataFolder =
      hooks.env ? io::resolveDataFolder(options.dataDir, hooks.env) : io::resolveDataFolder(options.dataDir);
  if (!dataFolder) return kSimCannotStart;

  AppConfig cfg;
  cfg.frameDt = static_cast<float>(options.dt);
  cfg.seed = options.seed;
  cfg.dataFolder = *dataFolder;
  cfg.contentRoot = options.contentDir;
  cfg.firstScene = options.scene;
  // Runs on the filled-in config before the App is built from it, so the hook can override any
  // option.
  if (hooks.configure) hooks.configure(cfg);

  App app(cfg);
  if (hooks.beforeStart) hooks.beforeStart(app);
  if (!app.start()) return kSimCannotStart;

  const int64_t limit = options.frameLimit();
  // The matching line may already have come while the scene loaded.
  for (int64_t n = 0; n < limit && !matched && !app.runtime().quitRequested(); ++n) app.step();
  // A game that asked to quit ended the run itself: no limit was reached.
  const bool limitHit = !until.empty() && !matched && !app.runtime().quitRequested();
  // Keeps lines logged by the report hook or the shutdown from landing around the summary and the
  // hash.
  open = false;

  const TimeState& t = app.runtime().timeState();
  out << "summary: frames " << t.frameCount << ", game time " << gameTimeText(t.time) << " s, scene "
      << app.runtime().scenes().activeName() << '\n';
  if (hooks.report) hooks.report(app, out);
  // Taken after the report hook, which gets a mutable app: state changed there would change the
  // hash.
  out << "state hash: " << hashText(app.stateHash()) << '\n';
  out.flush();
  return limitHit ? kSimLimitReached : kSimOk;
}

}  // namespace eng
