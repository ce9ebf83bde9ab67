#pragma once
// The shipped menu content on the tests' fixed step: an App on the checkout's content (strict), with play
// services (pointer events on colliders, scripted input) and an advert service that answers when told.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/game_controller.hpp"
#include "core/game_types.hpp"
#include "core/saved_values.hpp"
#include "engine/app/app.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/adverts.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/transform.hpp"
#include "engine/ui/ui_button.hpp"
#include "frontend/menu_controller.hpp"

namespace game::testing {

class ShippedSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SavedValues::restoreStartValues();
    registerGameTypes();
  }
  void TearDown() override {
    app_.reset();
    MenuController::_I = nullptr;
    GameController::_I = nullptr;
    SavedValues::restoreStartValues();
  }

  // Starts the App with nothing loaded; `contentRoot` defaults to the checkout's content.
  void startApp(const std::string& contentRoot = WW_SOURCE_DIR "/content") {
    eng::AppConfig cfg;
    cfg.contentRoot = contentRoot;
    cfg.contentOptions.strict = true;
    cfg.playServices = true;
    cfg.seed = 5;
    app_ = std::make_unique<eng::App>(cfg);
    ads_ = &app_->services().provide<eng::AdvertService>(std::make_unique<eng::FakeAdvertService>());
    ASSERT_TRUE(app_->start());
  }
  // Loads a scene now, with the persisted values the test set.
  void load(const std::string& scene) { ASSERT_TRUE(app_->runtime().scenes().loadNow(scene)); }

  eng::Runtime& runtime() const { return app_->runtime(); }
  void step(int frames = 1) { app_->run(frames); }
  std::string scene() const { return app_->runtime().scenes().activeName(); }
  eng::ScriptedInput& input() { return runtime().findSystem<eng::Input>()->scripted(); }

  // The first object of that name, or a descendant by path ("Menu Canvas/Main Menu").
  eng::Object* object(const std::string& path) const {
    const size_t slash = path.find('/');
    const std::string root = path.substr(0, slash);
    for (eng::Object* o : app_->runtime().objects()) {
      if (!o || o->name() != root) continue;
      if (slash == std::string::npos) return o;
      if (eng::Transform* t = o->transform().find(path.substr(slash + 1))) return &t->object();
    }
    return nullptr;
  }
  template <class T>
  T* component(const std::string& path) const {
    eng::Object* o = object(path);
    return o ? o->getComponent<T>() : nullptr;
  }
  // Clicks the button at `path` as a press would (nothing for a button that does not react).
  void click(const std::string& path) {
    eng::UiButton* b = component<eng::UiButton>(path);
    ASSERT_NE(b, nullptr) << path;
    b->click();
  }
  // Frames until `scene` is the active one (at most ten seconds).
  bool stepUntilScene(const std::string& name) {
    return app_->runUntil([&] { return scene() == name; }, 600);
  }
  // How many click copies exist now (each press makes one that removes itself once played).
  int clicksAlive() const {
    int n = 0;
    for (eng::Object* o : app_->runtime().objects())
      if (o && o->name() == "Click" && !o->isDestroying()) ++n;
    return n;
  }

  std::unique_ptr<eng::App> app_;
  eng::FakeAdvertService* ads_ = nullptr;
};

}  // namespace game::testing
