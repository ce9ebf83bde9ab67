#pragma once
// A bare battlefield run on a fixed step of one physics step per frame, with a seeded generator: a hub with
// its mode manager and whatever the test puts around it, made after the App started so that each object
// starts in the next frame.
#include <memory>
#include <string>

#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "engine/app/app.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/runtime/runtime.hpp"

namespace game::testing_field {

class FieldWorld {
 public:
  static constexpr float kDt = 0.02f;  // one physics step per frame

  explicit FieldWorld(GlobalEnums::GameMode mode = GlobalEnums::GameMode::Strategy, int32_t seed = 7) {
    eng::AppConfig cfg;
    cfg.frameDt = kDt;
    cfg.seed = seed;
    app_ = std::make_unique<eng::App>(cfg);
    app_->start();
    eng::PhysicsWorld::of(runtime());
    eng::Object* hubObject = runtime().createObject("Hub");
    modes_ = hubObject->addComponent<ModeManager>();
    hub_ = hubObject->addComponent<GameController>();
    hub_->_ModeManager = modes_;
    step();  // the mode manager's start picks its mode; the test's mode replaces it
    modes_->_GameMode = mode;
  }
  ~FieldWorld() { app_.reset(); }

  eng::Runtime& runtime() { return app_->runtime(); }
  eng::PhysicsWorld& physics() { return eng::PhysicsWorld::of(runtime()); }
  GameController& hub() { return *hub_; }
  ModeManager& modes() { return *modes_; }
  void step(int frames = 1) { app_->run(frames); }
  // Frames covering at least `seconds` of game time.
  void stepFor(float seconds) { step(static_cast<int>(seconds / kDt + 0.5f)); }

  eng::Object* object(const std::string& name, const eng::Vec3& position = {0, 0, 0}, eng::Object* parent = nullptr) {
    eng::Object* o = runtime().createObject(name, parent);
    o->transform().setPosition(position);
    return o;
  }
  // A wide static box whose top face is at `height`, on `layer`.
  eng::Object* ground(float height, int layer = 0) {
    eng::Object* g = object("Ground", {0, height - 0.5f, 0});
    g->setLayer(layer);
    g->addComponent<eng::BoxCollider>()->setSize({200, 1, 200});
    return g;
  }

 private:
  std::unique_ptr<eng::App> app_;
  ModeManager* modes_ = nullptr;
  GameController* hub_ = nullptr;
};

}  // namespace game::testing_field
