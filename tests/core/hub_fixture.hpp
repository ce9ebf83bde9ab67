#pragma once
// A battle-like scene built in code around the hub, run by the App on a fixed step: the managers, the fade
// panel, the three overlays, the five pause menus and the two info panels, each reachable by name (also
// while inactive). Scenes are built the way content loads them: everything exists before any creation
// callback runs.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/game_controller.hpp"
#include "core/info_controller.hpp"
#include "core/mode_manager.hpp"
#include "core/pause_controller.hpp"
#include "core/saved_values.hpp"
#include "core/scenes_controller.hpp"
#include "engine/app/app.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_group.hpp"
#include "frontend/ad_manager.hpp"
#include "frontend/audio_manager.hpp"

namespace game::testing_hub {

struct HubOptions {
  bool withAdManager = true;
  bool withFadePanel = true;
  bool resetUiFadeOnStart = true;
  std::string nextLevel = "Level2";
  std::string nextScene = "Scene_Next";
  int lateObjects = 0;  // "Late 0", "Late 1", ... start inactive
  // Runs inside the batch before the standard objects are made (objects that must come first).
  std::function<void(eng::CreationBatch&, std::map<std::string, eng::Ref<eng::Object>>&)> before;
  // Runs inside the batch, after the standard objects exist (extra objects, field changes).
  std::function<void(eng::CreationBatch&, std::map<std::string, eng::Ref<eng::Object>>&)> extra;
};

class HubWorld {
 public:
  // 1/64 s is exact in binary, so frame times add up without drift.
  static constexpr float kDt = 1.0f / 64.0f;

  explicit HubWorld(float dt = kDt) {
    SavedValues::restoreStartValues();
    eng::AppConfig cfg;
    cfg.frameDt = dt;
    app_ = std::make_unique<eng::App>(cfg);
  }
  ~HubWorld() {
    app_.reset();
    SavedValues::restoreStartValues();
  }

  // Registers a hub scene under `name`; every load builds it afresh.
  void addHubScene(const std::string& name, HubOptions options = {}) {
    app_->runtime().scenes().add(name, [this, options](eng::Runtime& rt) { build(rt, options); });
  }
  // A scene with nothing in it, to tell where a load went.
  void addPlainScene(const std::string& name) {
    app_->runtime().scenes().add(name, [](eng::Runtime& rt) { rt.createObject("Plain"); });
  }
  // Starts the App and loads `first` now (its components start in the first frame).
  void start(const std::string& first) {
    app_->start();
    app_->runtime().scenes().loadNow(first);
  }

  eng::App& app() { return *app_; }
  eng::Runtime& runtime() { return app_->runtime(); }
  void step(int frames = 1) { app_->run(frames); }
  std::string scene() const { return app_->runtime().scenes().activeName(); }

  eng::Object* object(const std::string& name) const {
    auto it = objects_.find(name);
    return it == objects_.end() ? nullptr : it->second.get();
  }
  bool shown(const std::string& name) const {
    const eng::Object* o = object(name);
    return o && o->activeSelf();
  }
  template <class T>
  T* component(const std::string& name) const {
    eng::Object* o = object(name);
    return o ? o->getComponent<T>() : nullptr;
  }
  GameController* hub() const { return component<GameController>("GameController"); }
  ScenesController* scenes() const { return component<ScenesController>("ScenesController"); }
  PauseController* pause() const { return component<PauseController>("PauseController"); }
  InfoController* info() const { return component<InfoController>("InfoController"); }
  ModeManager* modes() const { return component<ModeManager>("ModeManager"); }
  float fade() const {
    const eng::UiGroup* g = component<eng::UiGroup>("UIfade");
    return g ? g->alpha : -1.0f;
  }
  // Copies of the click template made so far in this scene.
  int clicks() const {
    int n = 0;
    for (const eng::Object* o : app_->runtime().objects())
      if (o && o->name() == "Click" && o != object("Click")) ++n;
    return n;
  }

  // The overlays and menus the pause controller switches, and the info panels.
  static constexpr const char* kOverlays[] = {"BuildCanvas", "RTSCanvas", "FPSCanvas"};
  static constexpr const char* kMenus[] = {"PauseMenu", "OptionsMenu", "RestartAskMenu", "QuitAskMenu",
                                           "LevelAskMenu"};
  static constexpr const char* kInfoPanels[] = {"Lightbox", "InfoBox", "Tab1", "Tab2", "Tab3"};

 private:
  void build(eng::Runtime& rt, const HubOptions& options) {
    objects_.clear();
    eng::CreationBatch batch(rt);
    auto make = [&](const std::string& name, bool active = true, eng::Object* parent = nullptr) {
      eng::Object* o = batch.createObject(name, parent);
      o->setActive(active);
      objects_[name] = o;
      return o;
    };
    if (options.before) options.before(batch, objects_);

    GameController* hub = make("GameController")->addComponent<GameController>();
    hub->_ModeManager = make("ModeManager")->addComponent<ModeManager>();
    ScenesController* flow = make("ScenesController")->addComponent<ScenesController>();
    flow->_NextLevel = options.nextLevel;
    flow->_NextScene = options.nextScene;
    flow->_ResetUiFadeOnStart = options.resetUiFadeOnStart;
    hub->_ScenesController = flow;
    PauseController* pause = make("PauseController")->addComponent<PauseController>();
    hub->_PauseController = pause;
    InfoController* info = make("InfoController")->addComponent<InfoController>();
    hub->_InfoController = info;
    AudioManager* audio = make("AudioManager")->addComponent<AudioManager>();
    audio->_Click = make("Click", false);
    hub->_AudioManager = audio;
    if (options.withAdManager) make("AdManager")->addComponent<AdManager>();
    hub->_LoadingText = make("Loading Text");

    if (options.withFadePanel) {
      eng::Object* panel = make("UIfade");
      panel->setTag("UIfade");
      panel->addComponent<eng::UiGroup>()->alpha = 0.25f;  // the start of the scene flow makes it opaque
    }

    pause->_BuildCanvas = make("BuildCanvas");
    pause->_RTSCanvas = make("RTSCanvas", false);
    pause->_FPSCanvas = make("FPSCanvas", false);
    pause->_PauseMenu = make("PauseMenu", false);
    pause->_OptionsMenu = make("OptionsMenu", false);
    pause->_RestartAskMenu = make("RestartAskMenu", false);
    pause->_QuitAskMenu = make("QuitAskMenu", false);
    pause->_LevelAskMenu = make("LevelAskMenu", false);

    info->_Lightbox = make("Lightbox", false);
    eng::Object* box = make("InfoBox", false);
    info->_InfoBox = box;
    info->_Head = make("Info Head", true, box)->addComponent<eng::UiText>();
    info->_Content = make("Info Content", true, box)->addComponent<eng::UiText>();
    info->_Tab1 = make("Tab1", false, box);
    info->_Tab2 = make("Tab2", false, box);
    info->_Tab3 = make("Tab3", false, box);

    for (int i = 0; i < options.lateObjects; ++i)
      hub->_ObjectsToLateActivate.emplace_back(make("Late " + std::to_string(i), false));

    if (options.extra) options.extra(batch, objects_);
  }

  std::unique_ptr<eng::App> app_;
  std::map<std::string, eng::Ref<eng::Object>> objects_;
};

}  // namespace game::testing_hub
