#pragma once
// The windowed run behind battle_app: its command line, and one run of the App on the real clock in an SDL
// window, drawn by the GL renderer and fed by SDL's events.
//
//   battle_app [--scene NAME] [--seed N] [--size WxH] [--frames N] [--screenshot out.png]
//              [--data DIR] [--content DIR]
//
// Frames take the real time between them, capped at 0.333 s of game time as in every run. Without
// --frames the run lasts until the window is closed. With --screenshot the last frame (after --frames N,
// or 5 without it) is written as a PNG of the window's size and the run ends. Log lines are printed as
// they come, as "[frame] LEVEL text".
//
// The seam: the window writes back into the simulation only input events, the screen size and capture
// results, so a windowed run and a headless run of the same input step the same way.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class App;
struct AppConfig;

// Process exit codes of a windowed run.
enum WindowExit : int {
  kWindowOk = 0,
  kWindowCannotStart = 1,      // the scene, the data folder or the content could not be loaded
  kWindowNoDisplay = 3,        // no window or no OpenGL 3.3 core context
  kWindowScreenshotFailed = 4,
  kWindowBadArguments = 64,
};

struct WindowOptions {
  static constexpr int kDefaultScreenshotFrames = 5;

  std::string scene = "Scene_Lobby";
  int32_t seed = 0;
  int width = 1280;
  int height = 720;
  std::optional<int64_t> frames;
  std::string screenshot;  // empty: none
  std::string dataDir;     // empty: WW_DATA_DIR, then the XDG data home
  std::string contentDir;  // the caller's default when not given
  bool help = false;

  // The frames the run may take, or nothing for "until the window closes".
  std::optional<int64_t> frameLimit() const;
};

std::optional<WindowOptions> parseWindowArgs(const std::vector<std::string>& args, const WindowOptions& defaults,
                                             std::string* error);
std::string windowUsage();

struct WindowHooks {
  // Before the App is made (register scenes in code, change the config), and before it starts.
  std::function<void(AppConfig&)> configure;
  std::function<void(App&)> beforeStart;
  // Texts without a readable font of their own are drawn with this font file.
  std::string fallbackFont;
};

int runWindow(const WindowOptions& options, const WindowHooks& hooks = {});

// The one place the screen size reaches the simulation: the App's, the render system's and the input
// service's (which lays out and picks the widgets) all take the window's size.
void applyScreenSize(App& app, int width, int height);

}  // namespace eng
