#pragma once
// A sandbox run driven by a scripted mouse: the editor's item picker and the unit picker cast from a level
// camera 20 m behind the origin, whose rig is the strategy camera; the catalogue's crate and rifleman are
// pickable, each entry has a placing ghost, and the delete sound is a template whose copies the test counts.
// A pointer movement of 10 pixels is one unit of "Mouse X" or "Mouse Y" in the frame it happens.
#include <memory>
#include <string>

#include "control/camera_controls.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/register.hpp"
#include "frontend/audio_manager.hpp"
#include "sandbox/place_rotate_object.hpp"
#include "sandbox/sandbox_selector.hpp"
#include "tests/sandbox/sandbox_fixture.hpp"
#include "units/unit_selector.hpp"

namespace game::testing_sandbox {

class EditWorld : public SandboxWorld {
 public:
  EditWorld() {
    services_ = std::make_unique<eng::UiServices>(eng::addUiServices(runtime()));
    entry(kProp)._SandboxPrefab->addComponent<eng::BoxCollider>()->setSize({2, 2, 2});
    entry(kUnit)._SandboxPrefab->addComponent<eng::BoxCollider>()->setSize({1, 2, 1});
    entry(kProp)._SandboxPrefabPlacing = templateObject("Crate Ghost");
    entry(kUnit)._SandboxPrefabPlacing = templateObject("Rifleman Ghost");
    entry(kUnit)._SandboxPrefabPlacing->addComponent<PlaceRotateObject>();

    rig_ = object("RTS Camera", {0, 0, -20});
    camera_ = rig_->addComponent<eng::Camera>();
    hub()._CameraControls = rig_->addComponent<CameraControls>();
    units_ = rig_->addComponent<UnitSelector>();
    units_->_RTScamera = camera_;
    units_->_SelectingLayerMask = eng::kAllLayers;
    selector_ = object("Item Picker")->addComponent<SandboxSelector>();
    selector_->_RtsCamera = camera_;
    selector_->_ClickableLayers = eng::kAllLayers;
    selector_->_UnitSelector = units_;
    units_->_SandboxSelector = selector_;

    auto* audio = object("Audio")->addComponent<AudioManager>();
    audio->_DeleteSoldier = templateObject("Delete Sound");
    hub()._AudioManager = audio;
    step();
  }
  ~EditWorld() {
    eng::Time::setTimeScale(1);
    SavedValues::restoreStartValues();
  }

  eng::ScriptedInput& mouse() { return services_->input.scripted(); }
  eng::Object& rig() { return *rig_; }
  SandboxSelector& selector() { return *selector_; }
  UnitSelector& units() { return *units_; }
  bool cameraControl() { return hub().CameraControls()->_Control; }
  int deleteSounds() {
    int n = 0;
    for (eng::Object* o : runtime().objects())
      if (o && o->name().rfind("Delete Sound", 0) == 0 && o->activeInHierarchy() && !o->isDestroying()) ++n;
    return n;
  }

  // A placed crate or rifleman, started.
  eng::Object* put(int kind, const eng::Vec3& at = {0, 0, 0}, const std::string& text = "",
                   GlobalEnums::Faction side = GlobalEnums::Faction::Ally) {
    eng::Object* o = Editor(*this).place(kind, at, 0, text, side);
    step();
    return o;
  }
  eng::Vec2 screenOf(const eng::Vec3& world) const {
    const eng::Vec3 s = camera_->worldToScreenPoint(world);
    return {s.x, s.y};
  }
  // The pointer goes down over the object's centre (one frame).
  void press(const eng::Object& o) {
    pointer_ = screenOf(o.transform().position());
    mouse().mouseMove(pointer_);
    step();
    mouse().mouseDown(0, pointer_);
    step();
  }
  // The held pointer moves by (dx, dy) pixels in one frame.
  void drag(float dx, float dy) {
    pointer_ += eng::Vec2(dx, dy);
    mouse().mouseMove(pointer_);
    step();
  }
  void release() {
    mouse().mouseUp(0, pointer_);
    step();
  }
  size_t steps() { return history()._SandboxHistoryRecords.size(); }
  const SandboxHistoryRecord& lastStep() { return *history()._SandboxHistoryRecords.back(); }

 private:
  std::unique_ptr<eng::UiServices> services_;
  eng::Object* rig_ = nullptr;
  eng::Camera* camera_ = nullptr;
  UnitSelector* units_ = nullptr;
  SandboxSelector* selector_ = nullptr;
  eng::Vec2 pointer_{0, 0};
};

}  // namespace game::testing_sandbox
