#pragma once
// A first-person body on a flat ground box in a hub scene, built in code: the hub with its mode manager (in
// the first-person mode), the overlay with its crosshair, a walking sound, the strategy camera (the scene's
// main camera until the body's own one exists), and the body: character controller, own main camera with a
// weapon camera, the shipped first-person animator, gun mover with its three positions. The controller
// class is chosen by the test, so that subclasses' steps can be seen.
#include <functional>
#include <map>
#include <string>

#include "control/fps_desktop_controls.hpp"
#include "control/fps_controller.hpp"
#include "control/crosshair.hpp"
#include "control/fps_canvas_update_buttons.hpp"
#include "core/game_types.hpp"
#include "engine/anim/anim_library.hpp"
#include "engine/anim/animator.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/register.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_group.hpp"
#include "tests/core/hub_fixture.hpp"

namespace game::testing_fps {

// Counts how often its object was shown: an overlay marker's flash restarts whatever runs on enable.
class EnableCounter : public eng::Component {
 public:
  int enables = 0;
  void onEnable() override { ++enables; }
};

inline const eng::AnimGraph* armsGraph() {
  eng::AnimGraphLibrary::instance().setRoot(WW_SOURCE_DIR "/content");
  return eng::AnimGraphLibrary::instance().get("animators/fps_rifleman.anim.json");
}

struct FpsOptions {
  eng::Vec3 at{0, 0.05f, 0};  // the body's feet
  bool withAnimator = true;
  bool desktop = false;  // a FpsDesktopControls object before the body
  // Runs on the controller inside the scene batch, before any creation step.
  std::function<void(FpsController&)> setup;
  std::function<void(eng::CreationBatch&, std::map<std::string, eng::Ref<eng::Object>>&)> extra;
};

template <class Controller>
class FpsWorld : public testing_hub::HubWorld {
 public:
  static constexpr float kDt = 1.0f / 50.0f;  // one physics step a frame

  explicit FpsWorld(FpsOptions options = {}) : HubWorld(kDt) {
    eng::registerEngineTypes();
    registerGameTypes();
    ui_ = std::make_unique<eng::UiServices>(eng::addUiServices(runtime()));
    testing_hub::HubOptions hub;
    hub.extra = [this, options](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      build(batch, objects, options);
    };
    addHubScene("Scene_Fps", hub);
    start("Scene_Fps");
    step();  // everything starts; the mode manager opens in the build mode
    modes()->_GameMode = GlobalEnums::GameMode::Fps;
    for (const char* marker : {"Hit Marker", "Headshot Marker"}) component<EnableCounter>(marker)->enables = 0;
  }

  Controller* fps() const { return component<Controller>("Body"); }
  eng::Animator* arms() const { return component<eng::Animator>("Arms"); }
  eng::Camera* eyes() const { return component<eng::Camera>("Eyes"); }
  eng::Camera* weaponCamera() const { return component<eng::Camera>("Weapon Camera"); }
  FpsCanvasUpdateButtons* overlay() const { return component<FpsCanvasUpdateButtons>("FPSCanvas"); }
  eng::UiGroup* crosshairGroup() const { return component<eng::UiGroup>("Crosshair"); }
  // Times the hit marker and the headshot marker were flashed since the overlay opened.
  int flashes(const char* marker) const { return component<EnableCounter>(marker)->enables; }
  eng::ScriptedInput& script() { return eng::Input::current()->scripted(); }
  eng::Input& input() { return *eng::Input::current(); }
  eng::Vec3 feet() const { return object("Body")->transform().position(); }
  int walkingSounds() {
    int n = 0;
    for (const eng::Object* o : runtime().objects())
      if (o && o->name() == "Walking" && o != object("Walking") && !o->isDestroying()) ++n;
    return n;
  }

 private:
  std::unique_ptr<eng::UiServices> ui_;

  void build(eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects,
             const FpsOptions& o) {
    auto make = [&](const std::string& name, eng::Object* parent = nullptr) -> eng::Object* {
      eng::Object* obj = batch.createObject(name, parent);
      objects[name] = obj;
      return obj;
    };
    GameController* hub = objects["GameController"]->template getComponent<GameController>();

    eng::Object* ground = make("Ground");
    ground->transform().setPosition({0, -0.5f, 0});
    ground->addComponent<eng::BoxCollider>()->setSize({400, 1, 400});

    eng::Camera* strategy = make("Strategy Camera")->template addComponent<eng::Camera>();
    strategy->isMain = true;
    strategy->object().transform().setPosition({0, 40, -40});

    eng::Object* canvas = make("FPSCanvas");
    hub->_FpsCanvasUpdateButtons = canvas->addComponent<FpsCanvasUpdateButtons>();
    eng::Object* cross = make("Crosshair", canvas);
    cross->addComponent<eng::UiGroup>();
    hub->_Crosshair = cross->addComponent<Crosshair>();
    FpsCanvasUpdateButtons* overlay = hub->_FpsCanvasUpdateButtons.get();
    overlay->_Crosshair = hub->_Crosshair;
    overlay->_CrouchButton = make("Crouch Button", canvas)->template addComponent<eng::UiImage>();
    overlay->_InteractButton = make("Interact Button", canvas);
    overlay->_GrenadeIconGB = make("Grenade GB", canvas)->template addComponent<eng::UiImage>();
    overlay->_GrenadeIconSOVIET = make("Grenade SOVIET", canvas)->template addComponent<eng::UiImage>();
    overlay->_GrenadeIconGER = make("Grenade GER", canvas)->template addComponent<eng::UiImage>();
    overlay->_CrossHairHitEffect = make("Hit Marker", canvas);
    objects["Hit Marker"]->template addComponent<EnableCounter>();
    overlay->_HeadshotHitEffect = make("Headshot Marker", canvas);
    objects["Headshot Marker"]->template addComponent<EnableCounter>();

    eng::Object* walking = make("Walking");
    walking->setActive(false);
    walking->addComponent<eng::AudioSource>();
    objects["AudioManager"]->template getComponent<AudioManager>()->_Walking = walking;

    if (o.desktop) make("Desktop")->template addComponent<FpsDesktopControls>();
    if (o.extra) o.extra(batch, objects);

    eng::Object* body = make("Body");
    body->transform().setPosition(o.at);
    auto* cc = body->addComponent<eng::CharacterController>();
    cc->setRadius(0.35f);
    cc->setHeight(1.8f);
    cc->setCenter({0, 0.9f, 0});
    Controller* c = body->addComponent<Controller>();
    eng::Object* eyes = make("Eyes", body);
    eyes->transform().setLocalPosition({0, 1, 0});
    eng::Camera* own = eyes->addComponent<eng::Camera>();
    own->isMain = true;
    eng::Camera* weapon = make("Weapon Camera", eyes)->template addComponent<eng::Camera>();
    c->_WeaponCamera = weapon;
    if (o.withAnimator) {
      eng::Object* armsNode = make("Arms", eyes);
      auto* animator = armsNode->addComponent<eng::Animator>();
      animator->setController(armsGraph());
      c->_Animator = animator;
    }
    eng::Object* mover = make("Gun Mover", eyes);
    mover->transform().setLocalPosition({0.2f, -0.2f, 0.5f});
    c->_GunMover = mover;
    auto pose = [&](const char* name, eng::Vec3 at) -> eng::Object* {
      eng::Object* p = make(name, eyes);
      p->transform().setLocalPosition(at);
      return p;
    };
    c->_WeaponNormalPosition = pose("Normal Position", {0.2f, -0.2f, 0.5f});
    c->_WeaponAimingPosition = pose("Aiming Position", {0, -0.1f, 0.4f});
    c->_WeaponCrouchingPosition = pose("Crouching Position", {0.2f, -0.3f, 0.5f});
    if (o.setup) o.setup(*c);
  }
};

}  // namespace game::testing_fps
