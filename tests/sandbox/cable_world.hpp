#pragma once
// A scene for the pole-and-cable network: the hub, a cable rig template (two end bones and a chosen number
// of middle bones under an inactive holder) and poles made to order, each with its cable anchor 5 m up.
#include <memory>
#include <vector>

#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "engine/app/app.hpp"
#include "engine/runtime/runtime.hpp"
#include "sandbox/cable_rig.hpp"
#include "sandbox/pole_controller.hpp"

namespace game {
void registerGameTypes();
}

namespace game::testing_cables {

inline constexpr float kAnchorHeight = 5;

class CableWorld {
 public:
  explicit CableWorld(int middleBones = 3) {
    registerGameTypes();
    eng::AppConfig cfg;
    cfg.frameDt = 0.02f;
    cfg.seed = 5;
    app_ = std::make_unique<eng::App>(cfg);
    app_->start();
    eng::Object* hubObject = runtime().createObject("Hub");
    hubObject->addComponent<ModeManager>();
    hub_ = hubObject->addComponent<GameController>();
    eng::Object* holder = runtime().createObject("Templates");
    holder->setActive(false);
    eng::Object* cable = runtime().createObject("Cable", holder);
    rig_ = cable->addComponent<CableRig>();
    rig_->boneStart = runtime().createObject("Start", cable);
    rig_->boneEnd = runtime().createObject("End", cable);
    for (int i = 0; i < middleBones; ++i) rig_->middleBones.emplace_back(runtime().createObject("Middle", cable));
  }
  ~CableWorld() { app_.reset(); }

  eng::Runtime& runtime() { return app_->runtime(); }
  void step(int frames = 1) { app_->run(frames); }
  GameController& hub() { return *hub_; }
  CableRig& rigTemplate() { return *rig_; }

  // A pole at `position` whose anchor faces `anchorYaw` degrees about +Y.
  PoleController* addPole(const eng::Vec3& position, float anchorYaw = 0) {
    eng::Object* o = runtime().createObject("Pole");
    o->transform().setPosition(position);
    eng::Object* anchor = runtime().createObject("Anchor", o);
    anchor->transform().setLocalPosition({0, kAnchorHeight, 0});
    anchor->transform().setRotation(eng::math::euler(0, anchorYaw, 0));
    auto* pole = o->addComponent<PoleController>();
    pole->cableAnchor = anchor;
    pole->cablePrefab = rig_;
    return pole;
  }

  // The live cables the hub lists.
  std::vector<CableRig*> cables() {
    std::vector<CableRig*> out;
    for (const eng::Ref<eng::Object>& c : hub_->_CableInstances)
      if (eng::Object* o = c.get(); o && !o->isDestroying()) out.push_back(o->getComponent<CableRig>());
    return out;
  }

 private:
  std::unique_ptr<eng::App> app_;
  GameController* hub_ = nullptr;
  CableRig* rig_ = nullptr;
};

}  // namespace game::testing_cables
