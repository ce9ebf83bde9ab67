#pragma once
// A bare battlefield run on a fixed step of one physics step per frame, with a seeded generator: a hub with
// its mode manager and whatever the test puts around it, made after the App started so that each object
// starts in the next frame.
#include <memory>
#include <string>
#include <vector>

#include "battlefield/explosion.hpp"
#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "engine/app/app.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/runtime/runtime.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace game {
void registerBattlefieldTypes();
}

namespace game::testing_field {

class FieldWorld {
 public:
  static constexpr float kDt = 0.02f;  // one physics step per frame

  explicit FieldWorld(GlobalEnums::GameMode mode = GlobalEnums::GameMode::Strategy, int32_t seed = 7) {
    registerBattlefieldTypes();  // templates are copied through the class descriptions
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
  // Templates sit under an inactive holder: they never run, while their copies are made active.
  eng::Object* templateObject(const std::string& name) {
    if (!templates_) {
      templates_ = object("Templates");
      templates_->setActive(false);
    }
    return object(name, {0, 0, 0}, templates_);
  }
  // A blast template with a sphere trigger of this radius.
  Explosion* blastTemplate(float radius, int damage = 100) {
    eng::Object* o = templateObject("Blast");
    auto* trigger = o->addComponent<eng::SphereCollider>();
    trigger->setTrigger(true);
    trigger->setRadius(radius);
    auto* blast = o->addComponent<Explosion>();
    blast->_Trigger = trigger;
    blast->_ExplosionDamage = damage;
    return blast;
  }
  // A body the physics moves, without gravity, so that an impulse shows as its velocity.
  eng::RigidBody* floatingBody(const std::string& name, const eng::Vec3& position) {
    eng::Object* o = object(name, position);
    o->addComponent<eng::SphereCollider>()->setRadius(0.25f);
    auto* body = o->addComponent<eng::RigidBody>();
    body->setUseGravity(false);
    return body;
  }
  // Live blasts (templates excluded).
  std::vector<Explosion*> blasts() { return runtime().findObjectsOfType<Explosion>(); }

 private:
  std::unique_ptr<eng::App> app_;
  ModeManager* modes_ = nullptr;
  GameController* hub_ = nullptr;
  eng::Object* templates_ = nullptr;
};

// An infantry unit that keeps every hit it takes.
class HitRecorder : public SoldierWW1_Soldier {
 public:
  struct Hit {
    int damage;
    GlobalEnums::TypeOfDamage type;
  };
  std::vector<Hit> hits;
  void TakeDamage(int pDamage, GlobalEnums::TypeOfDamage type) override { hits.push_back({pDamage, type}); }
};

// A unit standing still: a kinematic body, so that triggers see it and blasts do not move it.
inline HitRecorder* standingUnit(FieldWorld& w, const std::string& name, const eng::Vec3& position) {
  eng::Object* o = w.object(name, position);
  o->addComponent<eng::CapsuleCollider>();
  o->addComponent<eng::RigidBody>()->setKinematic(true);
  return o->addComponent<HitRecorder>();
}

}  // namespace game::testing_field
