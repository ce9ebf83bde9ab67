/*
 * Builds a run in two stages and tears it down in a fixed order. The constructor makes the runtime
 * and the job pool and becomes the current App; start() then goes through folder, preferences,
 * types, seeds, content and first scene, each step relying on the ones before it. The stepping
 * calls start the App if needed and hand frames to the runtime. The current App is one
 * process-wide pointer, which the Screen functions also read, and nested Apps restore the one
 * before them.
 */
#include "engine/app/app.hpp"

#include <cstdlib>
#include <system_error>
#include <utility>

#include "engine/app/engine_types.hpp"
#include "engine/base/log.hpp"
#include "engine/input/input_settings.hpp"
#include "engine/jobs/job_pool.hpp"
#include "engine/physics/register.hpp"
#include "engine/ui/register.hpp"
#include "engine/base/random.hpp"

namespace eng {

namespace {

App*& currentApp() {
  static App* app = nullptr;
  return app;
}

std::optional<io::Path> makeTemporaryFolder() {
  std::error_code ec;
  io::Path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  // mkdtemp overwrites the six X's in place, so the pattern must be a writable string, and
  // afterwards it holds the real folder name.
  std::string pattern = (base / "wwbattle-app-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return std::nullopt;
  return io::Path(pattern);
}

}  // namespace

App::App(AppConfig config)
    : config_(std::move(config)),
      previousApp_(std::exchange(currentApp(), this)),
      preferences_(std::make_unique<Preferences>()),
      runtime_(std::make_unique<Runtime>()),
      screenWidth_(config_.screenWidth),
      screenHeight_(config_.screenHeight) {
  services_.attach(runtime_.get());
  // A negative worker count is taken as 0.
  services_.provide<JobPool>(std::make_unique<JobPool>(config_.jobWorkers < 0 ? 0 : config_.jobWorkers));
  runtime_->setWallClockStart(config_.clockStartMs);
  if (config_.maxDt) runtime_->setMaxDeltaTime(*config_.maxDt);
}

App::~App() {
  // The content was built on a reference to the runtime, so it goes first. The runtime follows
  // while the services and preferences its objects may use still exist.
  content_.reset();
  runtime_.reset();
  services_.attach(nullptr);
  services_.clear();
  // The previous store is put back before this one is destroyed, so the global pointer never
  // refers to a dead object.
  if (prefsInstalled_) setPreferences(previousPrefs_);
  preferences_.reset();
  // The folder stops being the current one before it may be deleted below.
  folderScope_.reset();
  if (ownsDataFolder_) {
    std::error_code ec;
    std::filesystem::remove_all(dataFolder_, ec);
  }
  if (currentApp() == this) currentApp() = previousApp_;
}

App* App::current() { return currentApp(); }

bool App::start() {
  // startResult_ turns true only on the last line of start(), so after any early return later
  // calls answer false.
  if (started_) return startResult_;
  started_ = true;
  runtime_->makeCurrent();

  if (config_.dataFolder.empty()) {
    auto temp = makeTemporaryFolder();
    if (!temp) {
      log::error("Cannot create a temporary data folder");
      return false;
    }
    dataFolder_ = *temp;
    ownsDataFolder_ = true;
  } else {
    dataFolder_ = config_.dataFolder;
    if (!io::createFolder(dataFolder_)) {
      log::error("Cannot create the data folder '" + dataFolder_.string() + "'");
      return false;
    }
  }
  folderScope_.emplace(dataFolder_);
  preferences_ = Preferences::openFile(dataFolder_);
  previousPrefs_ = setPreferences(preferences_.get());
  prefsInstalled_ = true;

  // Every engine class content can name; calls by method name (scheduled, bound in content) resolve even
  // when scenes are built in code.
  registerEngineTypes();

  Random::shared().seed(config_.seed);
  // Going through uint32_t keeps a negative seed from being sign-extended: -1 becomes 4294967295,
  // not a value with all 64 bits set.
  seedUuids(static_cast<uint64_t>(static_cast<uint32_t>(config_.seed)));

  if (!config_.contentRoot.empty()) {
    if (!io::isFolder(config_.contentRoot)) {
      log::error("No content folder at '" + config_.contentRoot.string() + "'");
      return false;
    }
    content_ = std::make_unique<Content>(*runtime_, config_.contentRoot, config_.contentOptions);
    // project.json is optional: when absent it is skipped, but one that exists and does not load
    // fails the start.
    if (io::exists(config_.contentRoot / "project.json") && !content_->loadProject()) {
      log::error("Cannot apply '" + (config_.contentRoot / "project.json").string() + "'");
      return false;
    }
    // The configured limit is the driver's choice and wins over the project's.
    if (config_.maxDt) runtime_->setMaxDeltaTime(*config_.maxDt);
    content_->registerScenes();
  }
  if (config_.playServices) installPlayServices();

  if (!config_.firstScene.empty()) {
    // Scene files are read when built, and a builder cannot fail; a file that is not JSON at all is
    // caught here so that the run does not go on in an empty world.
    bool readable = true;
    if (content_) {
      const std::string path = content_->scenePath(config_.firstScene);
      // An empty path means the content knows no file for this scene, so loadNow alone decides
      // whether it can be loaded.
      if (!path.empty()) {
        std::string why;
        auto text = io::readText(config_.contentRoot / path, &why);
        // Clearing text on a parse failure lets one branch report both cases, with why filled by
        // whichever call failed.
        if (text && !json::parse(*text, &why)) text.reset();
        if (!text) {
          log::error("Cannot read the scene file '" + path + "': " + why);
          readable = false;
        }
      }
    }
    if (!readable || !runtime_->scenes().loadNow(config_.firstScene)) {
      log::error("Cannot load the scene '" + config_.firstScene + "'");
      return false;
    }
  }
  startResult_ = true;
  return true;
}

void App::step() { step(config_.frameDt); }

void App::step(float realDt) {
  if (!started_) start();
  runtime_->step(realDt);
}

int App::run(int frames) {
  int n = 0;
  for (; n < frames; ++n) step();
  return n;
}

bool App::runUntil(const std::function<bool()>& done, int maxFrames) {
  // Starting here lets the first done() check see a started App, even when maxFrames is 0.
  if (!started_) start();
  if (done()) return true;
  for (int n = 0; n < maxFrames; ++n) {
    step();
    if (done()) return true;
  }
  return false;
}

void App::setScreenSize(int width, int height) {
  screenWidth_ = width;
  screenHeight_ = height;
}

int Screen::width() {
  const App* app = App::current();
  return app ? app->screenWidth() : AppConfig{}.screenWidth;
}

int Screen::height() {
  const App* app = App::current();
  return app ? app->screenHeight() : AppConfig{}.screenHeight;
}

void App::installPlayServices() {
  InputSettings input;
  if (content_) {
    applyPhysicsSettings(*runtime_, content_->project());
    std::string why;
    if (auto fromProject = InputSettings::fromProject(content_->project().raw, &why))
      input = *fromProject;
    else
      log::error("project.json input settings: " + why);
  }
  // Set after the project's settings, because copying them in replaces the whole struct.
  input.screenSize = Vec2(static_cast<float>(config_.screenWidth), static_cast<float>(config_.screenHeight));
  addUiServices(*runtime_, input);
}

}  // namespace eng
