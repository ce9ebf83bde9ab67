#pragma once
// A hub scene with the strategy camera on its rig, scripted input and a physics world: the rig stands at
// (0, 50, -80) unturned, the camera looks down 35 degrees with a field of view of 30, the side stops are
// -50 and 50, the hub's terrain quality component counts its re-applies and its tutorial keeps the steps
// reported. A sandbox world adds the sandbox controller and a ground box on the "Terrain" layer whose top
// is at height 0.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "control/camera_controls.hpp"
#include "terrain/terrain_optimizations.hpp"
#include "core/tutorial_controller.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/transform.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "tests/core/hub_fixture.hpp"

namespace game::testing_camera {

struct QualityProbe : TerrainOptimizations {
  int calls = 0;
  void UpdateTerrainOptimizations() override { ++calls; }
};

struct CameraOptions {
  bool sandbox = false;
  std::function<void(eng::CreationBatch&, std::map<std::string, eng::Ref<eng::Object>>&)> extra;
};

class CameraWorld : public testing_hub::HubWorld {
 public:
  explicit CameraWorld(CameraOptions o = {}) {
    input_ = static_cast<eng::Input*>(&runtime().addSystem(std::make_unique<eng::Input>(), eng::kInputOrder));
    runtime().layers().setName(10, "Terrain");
    eng::PhysicsWorld::of(runtime());
    testing_hub::HubOptions h;
    h.extra = [o](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      auto make = [&](const std::string& name, eng::Object* parent = nullptr) {
        eng::Object* obj = batch.createObject(name, parent);
        objects[name] = obj;
        return obj;
      };
      GameController* hub = objects["GameController"]->getComponent<GameController>();
      hub->_TerrainOptimizations = make("Quality")->addComponent<QualityProbe>();
      hub->_TutorialController = make("Tutorial")->addComponent<TutorialController>();
      if (o.sandbox) {
        eng::Object* ground = make("Ground");
        ground->setLayer(10);
        ground->transform().setPosition({0, -0.5f, 0});
        ground->addComponent<eng::BoxCollider>()->setSize({400, 1, 400});
      }
      eng::Object* rig = make("RTS Camera");
      rig->transform().setPosition({0, 50, -80});
      eng::Object* flat = make("Flat", rig);
      eng::Object* cam = make("Camera", rig);
      cam->transform().setLocalEulerAngles({35, 0, 0});
      auto* camera = cam->addComponent<eng::Camera>();
      camera->fieldOfView = 30;
      auto* controls = cam->addComponent<CameraControls>();
      controls->_Camera = camera;
      controls->_FlatTransform = flat;
      controls->_LeftStop = -50;
      controls->_RightStop = 50;
      hub->_CameraControls = controls;
      objects["ModeManager"]->getComponent<ModeManager>()->_RtsCamera = camera;
      make("Target")->transform().setPosition({80, 0, 40});
      if (o.sandbox) {
        auto* sandbox = make("Sandbox")->addComponent<SandboxController>();
        hub->_SandboxController = sandbox;
        controls->_SandboxController = sandbox;
        objects["ModeManager"]->getComponent<ModeManager>()->_Sandbox = true;
      }
      if (o.extra) o.extra(batch, objects);
    };
    addHubScene("Camera", h);
    start("Camera");
  }

  eng::ScriptedInput& script() { return input_->scripted(); }
  eng::Input& input() { return *input_; }
  CameraControls* controls() const { return component<CameraControls>("Camera"); }
  eng::Camera* camera() const { return component<eng::Camera>("Camera"); }
  eng::Transform& cam() const { return object("Camera")->transform(); }
  float fov() const { return camera()->fieldOfView; }
  QualityProbe* quality() const { return component<QualityProbe>("Quality"); }
  SandboxController* sandbox() const { return component<SandboxController>("Sandbox"); }
  bool tutorialStepReported(int step) const {
    const std::vector<int>& steps = component<TutorialController>("Tutorial")->reportedSteps();
    return std::find(steps.begin(), steps.end(), step) != steps.end();
  }

  // Runs until the delayed set-up has happened, and the camera's first frame after it (in which a drag
  // is still blocked, as after a pinch).
  void setUp() {
    for (int i = 0; i < 30 && !controls()->_SetUp; ++i) step();
    step();
  }

 private:
  eng::Input* input_ = nullptr;
};

}  // namespace game::testing_camera
