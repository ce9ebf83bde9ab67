#pragma once
// Shared set-up of the front-end tests: an App on a fixed step whose scenes are built in code, with the
// persisted values back at their start values before and after each test.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/saved_values.hpp"
#include "engine/app/app.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/ui/ui_rect.hpp"

namespace game::testing {

class FrontendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SavedValues::restoreStartValues();
    eng::AppConfig cfg;
    cfg.seed = 11;
    app_ = std::make_unique<eng::App>(cfg);
    ASSERT_TRUE(app_->start());
  }
  void TearDown() override {
    app_.reset();
    SavedValues::restoreStartValues();
  }

  eng::Runtime& runtime() { return app_->runtime(); }
  eng::App& app() { return *app_; }
  void step(int frames = 1) { app_->run(frames); }
  // Frames of 1/60 s until `seconds` of game time have passed.
  void runSeconds(float seconds) { app_->run(static_cast<int>(seconds * 60.0f + 0.5f)); }

  // A scene built by `build`, loaded now (outside a step).
  void loadScene(const std::string& name, std::function<void(eng::Runtime&)> build) {
    runtime().scenes().add(name, std::move(build));
    runtime().scenes().loadNow(name);
  }

  // A screen-overlay canvas at scale 1 and a child rectangle of the given size.
  eng::UiRect* canvasRect(const std::string& name = "Canvas") {
    eng::Object* canvas = runtime().createObject(name);
    canvas->addComponent<eng::UiCanvas>();
    return canvas->getComponent<eng::UiRect>();
  }
  eng::UiRect* rectUnder(eng::Object* parent, float width, float height, const std::string& name = "Rect") {
    eng::Object* o = runtime().createObject(name, parent);
    eng::UiRect* r = o->addComponent<eng::UiRect>();
    r->setSizeDelta({width, height});
    return r;
  }

  std::unique_ptr<eng::App> app_;
};

}  // namespace game::testing
