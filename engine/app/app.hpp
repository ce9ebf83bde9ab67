#pragma once
// The App: the one driver of a simulation. Tests, the headless runner and the window all make one, start
// it and step it; it owns the runtime, the content (asset store and scene files), the service slots and the
// preferences, and sets up everything a run must repeat exactly: the frame time, the seed of the shared
// random generator and of UUIDs, the virtual clock and the data folder.
//
//   eng::AppConfig cfg;
//   cfg.contentRoot = "content";
//   cfg.firstScene = "Scene_Lobby";
//   cfg.seed = 42;
//   eng::App app(cfg);
//   if (!app.start()) return 1;
//   app.run(600);                                    // ten seconds at 1/60 s
//   std::string h = eng::hashText(app.stateHash());
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/app/services.hpp"
#include "engine/app/state_hash.hpp"
#include "engine/content/content.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/io/preferences.hpp"
#include "engine/runtime/runtime.hpp"

namespace eng {

struct AppConfig {
  // Real time per frame of step(); game time is min(this, max dt) times the time scale.
  float frameDt = 1.0f / 60.0f;
  // When set it wins over project.json's value; else project.json's, else the runtime's 0.333 s.
  std::optional<float> maxDt;
  // Seeds Random::shared() and UUIDs at start.
  int32_t seed = 0;
  // The virtual wall clock at the first frame, in ms since 1970 UTC (default 2024-01-01T00:00:00Z).
  int64_t clockStartMs = 1704067200000;
  // The virtual screen picking and layout see headless; a window reports its own size.
  int screenWidth = 1920;
  int screenHeight = 1080;
  // The persistent data folder, created when missing. Empty: a fresh temporary folder, removed with the
  // App (what tests want; the runner resolves --data, WW_DATA_DIR, then XDG and passes it here).
  io::Path dataFolder;
  // The content folder (project.json, scenes/, templates/, ...). Empty: none; scenes come from code.
  io::Path contentRoot;
  ContentOptions contentOptions;
  // Loaded at start when not empty.
  std::string firstScene;
  // Installs what a played scene needs beyond the runtime: the physics world with the project's settings,
  // and the input service with the UI and collider pointer events (project.json's "input" section).
  // Off for tests that add their own.
  bool playServices = false;
  // Worker threads of the job pool (the JobPool service). 0 runs every parallel loop inline on the main
  // thread, which gives the same results; headless runs use 0 unless told otherwise.
  int jobWorkers = 0;
};

class App {
 public:
  // Makes the runtime (current from now on) with the configured frame limits and clock; nothing is read
  // or loaded until start(). Scenes built in code can be added to runtime().scenes() in between.
  explicit App(AppConfig config = {});
  // Shuts the runtime down (objects get their destroy callbacks while services and preferences still
  // exist), then the services, the content and the preferences; restores the previous current App, data
  // folder and preferences; removes a temporary data folder.
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The most recently made App still alive, or null.
  static App* current();

  // In order: the data folder (made current), the preferences file in it (made current), the seeds, the
  // content (project.json when there is one, then every scene file), then the first scene, loaded now.
  // False, with an error line, when any of these fails; the App can still be stepped. A second call does
  // nothing and repeats the first answer.
  bool start();
  bool started() const { return started_; }

  // One frame of config().frameDt (starting the App first if start() was not called).
  void step();
  // One frame of the given real time: for drivers with a real clock.
  void step(float realDt);
  // `frames` frames; gives how many ran.
  int run(int frames);
  // Frames until `done` holds, checked before the first frame and after each one, at most maxFrames.
  // True when `done` held.
  bool runUntil(const std::function<bool()>& done, int maxFrames);

  // The digest of the runtime's state (see state_hash.hpp).
  uint64_t stateHash() const { return eng::stateHash(*runtime_); }

  Runtime& runtime() { return *runtime_; }
  const Runtime& runtime() const { return *runtime_; }
  // The content folder's loader and asset store; null without a content root or before start().
  Content* content() { return content_.get(); }
  ServiceSlots& services() { return services_; }
  // The store opened at start (in memory only before that).
  Preferences& preferences() { return *preferences_; }
  const io::Path& dataFolder() const { return dataFolder_; }
  const AppConfig& config() const { return config_; }

  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  void setScreenSize(int width, int height);

 private:
  void installPlayServices();

  AppConfig config_;
  App* previousApp_ = nullptr;
  // Declared first, destroyed last: services must outlive the runtime whose systems they may be.
  ServiceSlots services_;
  std::unique_ptr<Preferences> preferences_;
  Preferences* previousPrefs_ = nullptr;
  bool prefsInstalled_ = false;
  std::optional<io::DataFolderScope> folderScope_;
  io::Path dataFolder_;
  bool ownsDataFolder_ = false;
  std::unique_ptr<Runtime> runtime_;
  std::unique_ptr<Content> content_;
  int screenWidth_;
  int screenHeight_;
  bool started_ = false;
  bool startResult_ = false;
};

// The service in T's slot of the current App (see ServiceSlots::get); null without an App.
template <class T>
T* service() {
  App* app = App::current();
  return app ? app->services().get<T>() : nullptr;
}

// The screen size game code sees: the current App's, else the default virtual screen.
class Screen {
 public:
  static int width();
  static int height();
};

}  // namespace eng
