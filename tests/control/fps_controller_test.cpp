// The first-person controller core: which engine steps a subclass replaces, the walk on flat ground, look
// and recoil with their pitch limits, the late step's zoom, gun mover and crouch height, the battle end,
// grenades, creation's hand-offs, interaction, and the desktop mouse in the first-person mode.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "control/fps_controller_artillery.hpp"
#include "control/fps_controller_soldier_static_machinegun.hpp"
#include "control/fps_controller_soldier_ww1.hpp"
#include "control/fps_controller_tank.hpp"
#include "control/i_interactable.hpp"
#include "core/saved_values.hpp"
#include "control/scope_sight.hpp"
#include "core/voiceover_manager.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "sandbox/sandbox_weather_manager.hpp"
#include "tests/control/fps_fixture.hpp"

// Options are given by the fields each test needs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace game {
namespace {

using testing_fps::FpsOptions;
using testing_fps::FpsWorld;
using Rifleman = FpsWorld<FpsController_Soldier_WW1>;

// Counts what the base steps reach through the virtual slots.
struct SlotProbe : FpsController {
  int rotations = 0, movements = 0, firings = 0, assists = 0, returns = 0;
  eng::Vec2 lastLook{0, 0};
  void PlayerRotation(float h, float v) override {
    ++rotations;
    lastLook = {h, v};
  }
  void PlayerMovement(float, float) override { ++movements; }
  void PlayerFiring() override { ++firings; }
  void ShootingAssistStep() override { ++assists; }
  void RecoilReturningUpdate() override { ++returns; }
};

// A rifleman whose shots and assist tests are only counted.
struct FiringProbe : FpsController_Soldier_WW1 {
  int firings = 0, assists = 0;
  void PlayerFiring() override { ++firings; }
  void ShootingAssistStep() override { ++assists; }
};

// A body kind with its own creation and late steps: neither the base's runs.
struct OwnSteps : FpsController {
  int creations = 0, lates = 0;
  void onCreate() override { ++creations; }
  void onLateStep() override { ++lates; }
};
// A subclass of that with no steps of its own runs its nearest base's.
struct OwnStepsChild : OwnSteps {};

TEST(FpsControllerSteps, OwnStepsReplaceTheBasesAndTheBaseStepsReachTheSlots) {
  {
    FpsWorld<SlotProbe> w;
    SlotProbe* c = w.fps();
    const int movements = c->movements, rotations = c->rotations, assists = c->assists, returns = c->returns;
    w.step(3);
    EXPECT_EQ(c->movements - movements, 3) << "the physics step walks through the slot";
    EXPECT_EQ(c->rotations - rotations, 3) << "the frame step looks through the slot";
    EXPECT_EQ(c->assists - assists, 3) << "the assist is on by default and nothing is held";
    EXPECT_EQ(c->firings, 0);
    EXPECT_EQ(c->returns - returns, 3) << "the late step returns the recoil through the slot";
    w.script().keyDown(eng::Key::Space);
    w.step();
    EXPECT_EQ(c->firings, 1);
    EXPECT_EQ(c->assists - assists, 3) << "no assist while firing";
  }
  auto check = [](auto* c, auto& w) {
    EXPECT_EQ(c->creations, 1);
    EXPECT_EQ(c->cameraTransform.get(), nullptr) << "the base's creation did not run";
    const int lates = c->lates;
    w.eyes()->fieldOfView = 40;
    w.step(2);
    EXPECT_EQ(c->lates - lates, 2);
    EXPECT_EQ(w.eyes()->fieldOfView, 40) << "the base's late step did not run";
  };
  {
    SCOPED_TRACE("the class with own steps");
    FpsWorld<OwnSteps> w;
    check(w.fps(), w);
  }
  {
    SCOPED_TRACE("a subclass without own steps runs its nearest base's");
    FpsWorld<OwnStepsChild> w;
    check(w.fps(), w);
  }
}

// The field-gun controller has its own creation step: it takes no camera of the scene (a hand-back destroys a
// field gun's camera, which must never be the scene's), and a gun without its posts, carriage or ground points
// neither walks nor looks.
template <class Controller>
void expectStandInStill() {
  FpsOptions o;
  o.setup = [](FpsController& c) { c.object().getComponentInChildren<eng::Camera>(true)->isMain = false; };
  FpsWorld<Controller> w(o);
  Controller* c = w.fps();
  EXPECT_EQ(c->cameraTransform.get(), nullptr);
  w.step(10);
  w.script().keyDown(eng::Key::W);
  w.input().setVirtualAxis("Touchpad", {1, 1});
  const eng::Vec3 feet = w.feet();
  w.step(5);
  EXPECT_LT(eng::math::distance(w.feet(), feet), 1e-3f);
  EXPECT_EQ(c->rotation, 0);
  EXPECT_EQ(w.walkingSounds(), 0);
}

TEST(FpsControllerSteps, TheFieldGunNeitherTakesTheSceneCameraNorWalks) {
  expectStandInStill<FpsController_Artillery>();
}

TEST(FpsControllerCreation, TakesItsOwnMainCameraAndHandsItselfToTheSceneServices) {
  {
    Rifleman w(FpsOptions{.setup = [](FpsController& c) {
      SavedValues::_QualityLevel = 4;
      SavedValues::_IsFpsCrouching = true;
      c._IsSovietUnit = true;
      c._ScopeSight = c.object().addComponent<ScopeSight>();
      c._ScopeSight->_ScopeCam = c.object().addComponent<eng::Camera>();
    },
                           .extra = [](eng::CreationBatch& batch, auto& objects) {
                             eng::Object* o = batch.createObject("Voices");
                             objects["GameController"]->template getComponent<GameController>()->_VoiceoverManager =
                                 o->addComponent<VoiceoverManager>();
                           }});
    FpsController* c = w.fps();
    EXPECT_EQ(c->myTransform.get(), w.object("Body"));
    EXPECT_EQ(c->cameraTransform.get(), w.object("Eyes")) << "not the strategy camera, still the scene's main one";
    EXPECT_EQ(c->controller.get(), w.object("Body")->getComponent<eng::CharacterController>());
    EXPECT_TRUE(c->_HasShootAnimation);
    EXPECT_EQ(w.eyes()->farClip, 2000);
    EXPECT_EQ(c->_ScopeSight->_ScopeCam->farClip, 2000);
    EXPECT_FALSE(SavedValues::_IsFpsCrouching);
    EXPECT_TRUE(w.shown("Crouch Button"));
    EXPECT_TRUE(w.overlay()->_IsSovietAtTheMoment);
    EXPECT_TRUE(w.hub()->_VoiceoverManager->_IsSovietUnit);
    EXPECT_TRUE(w.overlay()->_GrenadeIconSOVIET->enabled()) << "the Soviet grenade on the Allied side";
    EXPECT_FALSE(w.overlay()->_GrenadeIconGB->enabled());
    EXPECT_EQ(w.hub()->_ActualFpsInstance.get(), c);
  }
  {
    Rifleman w(FpsOptions{.setup = [](FpsController& c) {
      SavedValues::_QualityLevel = 3;
      c._IsPlane = true;
      c._SetsActualFpsInstance = false;
    }});
    EXPECT_EQ(w.eyes()->farClip, 1000) << "only above quality 3";
    EXPECT_FALSE(w.fps()->_HasShootAnimation) << "a plane reads no animator";
    EXPECT_FALSE(w.shown("Crouch Button"));
    EXPECT_EQ(w.hub()->_ActualFpsInstance.get(), nullptr);
  }
  // In a sandbox scene the sandbox weather gives the body the effects of the weather that is on.
  {
    Rifleman w(FpsOptions{.extra = [](eng::CreationBatch& batch, auto& objects) {
      SavedValues::_LevelRain = 2;
      SavedValues::_LevelFog = 0;
      SavedValues::_LevelSnow = 4;
      eng::Object* o = batch.createObject("Sandbox");
      auto* sandbox = o->addComponent<SandboxController>();
      auto* weather = o->addComponent<SandboxWeatherManager>();
      sandbox->_SandboxWeatherManager = weather;
      for (const char* name : {"FpsRain", "FpsFog", "FpsSnow"}) {
        eng::Object* effect = batch.createObject(name);
        effect->setActive(false);
        (name[3] == 'R' ? weather->_FpsRainPrefab : name[3] == 'F' ? weather->_FpsFogPrefab : weather->_FpsSnowPrefab) =
            effect;
      }
      objects["GameController"]->template getComponent<GameController>()->_SandboxController = sandbox;
      objects["Sandbox"] = o;
    }});
    std::vector<std::string> effects;
    const eng::Object* body = w.object("Body");
    for (size_t i = 0; i < body->childCount(); ++i)
      if (body->child(i)->name().rfind("Fps", 0) == 0) effects.push_back(body->child(i)->name());
    EXPECT_EQ(effects, (std::vector<std::string>{"FpsRain", "FpsSnow"}));
  }
}

// Flat ground, one physics step a frame: the step's displacement is input x _Speed along the body's axes
// with the fall speed, seven times over on the ground, halved crouching or aiming outside a magazine change.
TEST(FpsControllerWalk, DisplacementPerPhysicsStepFromTheInput) {
  struct Case {
    const char* what;
    bool keyW, keyD;
    eng::Vec2 joystick;
    bool crouch, aim, changeMagazine;
    eng::Vec2 expected;  // (right, forward) metres per step
  };
  const float step = 2 * 0.02f * 7;  // _Speed, physics step, grounded
  const Case cases[] = {
      {"W", true, false, {0, 0}, false, false, false, {0, step}},
      {"W and D", true, true, {0, 0}, false, false, false, {step, step}},
      {"joystick", false, false, {0.5f, -1}, false, false, false, {0.5f * step, -step}},
      {"keys win over the joystick", true, false, {1, 1}, false, false, false, {0, step}},
      {"crouching", true, false, {0, 0}, true, false, false, {0, step / 2}},
      {"aiming", true, false, {0, 0}, false, true, false, {0, step / 2}},
      {"aiming during a magazine change", true, false, {0, 0}, false, true, true, {0, step}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rifleman w;
    w.step(10);  // settle on the ground
    FpsController* fps = w.fps();
    // Turned 90 degrees: forward is +X, right is -Z.
    w.object("Body")->transform().setEulerAngles({0, 90, 0});
    fps->_IsCrouching = c.crouch;
    fps->_IsAiming = c.aim;
    w.arms()->setBool("changeMagazine", c.changeMagazine);
    if (c.keyW) w.script().keyDown(eng::Key::W);
    if (c.keyD) w.script().keyDown(eng::Key::D);
    w.input().setVirtualAxis("Joystick", c.joystick);
    w.step();  // the keys arrive
    const eng::Vec3 before = w.feet();
    w.step();
    const eng::Vec3 moved = w.feet() - before;
    EXPECT_NEAR(moved.x, c.expected.y, 1e-3f);
    EXPECT_NEAR(moved.z, -c.expected.x, 1e-3f);
    EXPECT_NEAR(moved.y, 0, 1e-3f) << "the fall is stopped by the ground";
  }
  // In the air the step is not boosted, and the fall speed shows.
  Rifleman w(FpsOptions{.at = {0, 30, 0}});
  w.script().keyDown(eng::Key::W);
  w.step();
  const eng::Vec3 before = w.feet();
  w.step();
  const eng::Vec3 moved = w.feet() - before;
  EXPECT_NEAR(moved.z, 2 * 0.02f, 1e-4f);
  EXPECT_NEAR(moved.y, -8.5f * 0.02f, 1e-4f);
  EXPECT_FALSE(w.fps()->prevGrounded);
}

TEST(FpsControllerWalk, WalkingAnimationAndOneSoundWhileMovingAboveTheThreshold) {
  Rifleman w;
  w.step(5);
  FpsController* fps = w.fps();
  struct Case {
    float joystick;  // x _Speed 2
    bool walking;
  };
  for (const Case& c : {Case{0.3f, true}, Case{0.01f, false}, Case{0.011f, true}, Case{0, false}}) {
    SCOPED_TRACE(c.joystick);
    w.input().setVirtualAxis("Joystick", {0, c.joystick});
    w.step(4);
    EXPECT_EQ(w.arms()->getBool("walking"), c.walking);
    EXPECT_EQ(w.walkingSounds(), c.walking ? 1 : 0);
    EXPECT_EQ(fps->_ActualAudioSource.get() != nullptr, c.walking);
    if (c.walking) {
      EXPECT_TRUE(fps->_ActualAudioSource->transform().isChildOf(w.object("Body")->transform()));
    }
  }
  // A jump lifts the body from the ground in the next step.
  w.step(5);
  fps->Jumping();
  EXPECT_TRUE(fps->jump);
  const float y = w.feet().y;
  w.step();
  EXPECT_FALSE(fps->jump);
  EXPECT_GT(w.feet().y, y + 0.3f);
}

// Look: one unit of look-pad input turns 12 degrees, scaled by the sensitivity, by the main camera's field of
// view over 60 and, while aiming, by the aiming multiplier; the pitch stops at 60 degrees (85 on a plane) for
// look and recoil alike, and shows as the camera's local pitch.
TEST(FpsControllerLook, TurnsScaledByZoomSensitivityAndAimingWithinThePitchLimits) {
  struct Case {
    const char* what;
    float fov, sensitivity, aimingMultiplier;
    bool aiming;
    float expectedDegrees;
  };
  const Case cases[] = {
      {"plain", 60, 1, 1, false, 12},       {"zoomed to 30", 30, 1, 1, false, 6},
      {"sensitivity 2", 60, 2, 1, false, 24}, {"aiming at half", 60, 1, 0.5f, true, 6},
      {"not aiming: multiplier unused", 60, 1, 0.5f, false, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rifleman w(FpsOptions{.withAnimator = true, .setup = [c](FpsController& f) {
      f._AimingSensitivityMultiplier = c.aimingMultiplier;
    }});
    FpsController* fps = w.fps();
    SavedValues::_LookSensitivity = c.sensitivity;
    fps->_IsAiming = c.aiming;
    fps->PlayerRotation(0, 0);
    const float yaw = w.object("Body")->transform().eulerAngles().y;
    // The late step eases the field of view; set it just before the frame step reads it.
    w.eyes()->fieldOfView = c.fov;
    w.input().addVirtualAxisDelta("Touchpad", {0.25f, 0.25f});
    fps->UpdateBehavior();
    EXPECT_NEAR(w.object("Body")->transform().eulerAngles().y - yaw, c.expectedDegrees / 4, 1e-3f);
    EXPECT_NEAR(fps->rotation, c.expectedDegrees / 4, 1e-3f);
    SavedValues::_LookSensitivity = 1;
  }
  for (bool plane : {false, true}) {
    SCOPED_TRACE(plane ? "plane" : "soldier");
    Rifleman w(FpsOptions{.setup = [plane](FpsController& f) { f._IsPlane = plane; }});
    FpsController* fps = w.fps();
    const float limit = plane ? 85 : 60;
    fps->PlayerRotation(0, 100);
    EXPECT_EQ(fps->rotation, limit);
    EXPECT_NEAR(w.object("Eyes")->transform().localEulerAngles().x, 360 - limit, 1e-3f) << "pitch up is -x";
    fps->PlayerRotation(0, -100);
    EXPECT_EQ(fps->rotation, -limit);
    fps->PlayerShotRotation(-5);
    EXPECT_EQ(fps->rotation, -limit) << "recoil stops at the limit too";
    fps->rotation = limit - 0.1f;
    fps->PlayerShotRotation(5);
    EXPECT_EQ(fps->rotation, limit);
    EXPECT_NEAR(w.object("Eyes")->transform().localEulerAngles().x, 360 - limit, 1e-3f);
  }
  // The strategy camera, still the scene's main camera while the body was made, is never turned.
  Rifleman w;
  w.fps()->PlayerRotation(0, 2);
  EXPECT_NEAR(w.component<eng::Camera>("Strategy Camera")->transform().localEulerAngles().x, 0, 1e-4f);
}

TEST(FpsControllerLook, ARecoilKickReturnsGeometricallyInTheLateSteps) {
  Rifleman w;
  FpsController* fps = w.fps();
  fps->PlayerShotRotation(fps->_RecoilKick);
  EXPECT_FLOAT_EQ(fps->rotation, 0.5f);
  EXPECT_FLOAT_EQ(fps->_ActualReturningAmount, 1);
  w.step(40);
  const float left = std::pow(1 - 0.025f, 40.0f);
  EXPECT_NEAR(fps->_ActualReturningAmount, left, 1e-4f);
  EXPECT_NEAR(fps->rotation, 0.5f - (1 - left), 1e-4f) << "each shot kicks 0.5 up and takes 1 back";
}

TEST(FpsControllerLate, FieldsOfViewGunMoverAndCrouchHeightEaseTowardTheirTargets) {
  Rifleman w;
  FpsController* fps = w.fps();
  const float dt = Rifleman::kDt;
  eng::Camera* eyes = w.eyes();
  eng::Camera* weapon = w.weaponCamera();
  // Aiming with a gun mover zooms both cameras and brings the weapon to the aiming position.
  fps->SetAiming(true);
  w.step();
  EXPECT_NEAR(eyes->fieldOfView, 60 + (30 - 60) * 2 * dt, 1e-3f);
  EXPECT_NEAR(weapon->fieldOfView, eyes->fieldOfView, 1e-5f);
  w.step(200);
  EXPECT_NEAR(eyes->fieldOfView, 30, 0.01f);
  EXPECT_NEAR(weapon->fieldOfView, 30, 0.01f);
  const eng::Vec3 aim = w.object("Aiming Position")->transform().position();
  EXPECT_LT(eng::math::distance(w.object("Gun Mover")->transform().position(), aim), 1e-3f);
  // A magazine change while aiming eases back to 60 at half the rate, the weapon to its normal position.
  w.arms()->setBool("changeMagazine", true);
  const float before = eyes->fieldOfView;
  w.step();
  EXPECT_NEAR(eyes->fieldOfView, before + (60 - before) * dt, 1e-3f);
  w.step(600);
  EXPECT_NEAR(eyes->fieldOfView, 60, 0.01f);
  const eng::Vec3 normal = w.object("Normal Position")->transform().position();
  EXPECT_LT(eng::math::distance(w.object("Gun Mover")->transform().position(), normal), 1e-3f);
  // Crouching lowers the camera, standing raises it again; the weapon takes the crouching position.
  w.arms()->setBool("changeMagazine", false);
  fps->SetAiming(false);
  fps->PressCrouch();
  EXPECT_TRUE(SavedValues::_IsFpsCrouching);
  w.step(200);
  EXPECT_NEAR(w.object("Eyes")->transform().localPosition().y, 0.5f, 1e-3f);
  const eng::Vec3 crouched = w.object("Crouching Position")->transform().position();
  EXPECT_LT(eng::math::distance(w.object("Gun Mover")->transform().position(), crouched), 1e-3f);
  fps->PressCrouch();
  EXPECT_FALSE(SavedValues::_IsFpsCrouching);
  w.step(200);
  EXPECT_NEAR(w.object("Eyes")->transform().localPosition().y, 1, 1e-3f);
  // Aiming without a gun mover changes neither field of view.
  fps->_GunMover = nullptr;
  fps->SetAiming(true);
  eyes->fieldOfView = 45;
  w.step(5);
  EXPECT_EQ(eyes->fieldOfView, 45);
}

TEST(FpsControllerAiming, TheCrosshairFadesAndTheScopeFollows) {
  Rifleman w(FpsOptions{.setup = [](FpsController& c) { c._ScopeSight = c.object().addComponent<ScopeSight>(); }});
  FpsController* fps = w.fps();
  fps->AimingButtonPressed();
  EXPECT_TRUE(fps->_IsAiming);
  EXPECT_EQ(w.crosshairGroup()->alpha, 0);
  EXPECT_EQ(fps->_Crosshair.get(), w.component<Crosshair>("Crosshair")) << "looked up in the scene";
  EXPECT_EQ(fps->_ScopeSight->_DesiredAlpha, 1);
  fps->AimingButtonPressed();
  EXPECT_EQ(w.crosshairGroup()->alpha, 1);
  EXPECT_EQ(fps->_ScopeSight->_DesiredAlpha, 0);
  fps->_HideCrosshairOnAiming = false;
  fps->SetAiming(true);
  EXPECT_EQ(w.crosshairGroup()->alpha, 1);
  EXPECT_EQ(fps->_ScopeSight->_DesiredAlpha, 1);
  // Enabling again shows the crosshair by the aiming state.
  fps->setEnabled(false);
  fps->setEnabled(true);
  EXPECT_EQ(w.crosshairGroup()->alpha, 0);
}

TEST(FpsControllerBattleEnd, LookMovementAndFireStopWhileGrenadeCrouchAndAutoReloadGoOn) {
  FpsWorld<FiringProbe> w(FpsOptions{.setup = [](FpsController& c) {
    c._GrenadeCount = 2;
    c._AutoReloadTime = 0.1f;
  }});
  FiringProbe* fps = w.fps();
  w.step(5);
  const int assists = fps->assists;
  w.hub()->_GameEnded = true;
  fps->_IsLoaded = false;
  w.arms()->setBool("shoot", true);
  const eng::Vec3 feet = w.feet();
  const float yaw = w.object("Body")->transform().eulerAngles().y;
  w.script().keyDown(eng::Key::W);
  w.script().keyDown(eng::Key::Space);
  w.script().tapKey(eng::Key::G);
  w.script().tapKey(eng::Key::C);
  w.input().setVirtualAxis("Touchpad", {1, 1});
  w.step(10);
  EXPECT_EQ(fps->firings, 0);
  EXPECT_EQ(fps->assists, assists);
  EXPECT_LT(eng::math::distance(w.feet(), feet), 1e-3f);
  EXPECT_NEAR(w.object("Body")->transform().eulerAngles().y, yaw, 1e-4f);
  EXPECT_EQ(fps->rotation, 0);
  EXPECT_EQ(fps->_GrenadeCount, 1);
  EXPECT_TRUE(w.arms()->getBool("grenade"));
  EXPECT_TRUE(fps->_IsCrouching);
  EXPECT_TRUE(fps->_IsLoaded) << "the auto-reload still acts";
  EXPECT_FALSE(w.arms()->getBool("shoot"));
}

TEST(FpsControllerGrenade, ACountDropsOnceUntilTheRequestClearsAndNeverOnAPlane) {
  FpsWorld<FiringProbe> w(FpsOptions{.setup = [](FpsController& c) { c._GrenadeCount = 2; }});
  FpsController* fps = w.fps();
  fps->PressThrowGrenade();
  fps->PressThrowGrenade();
  EXPECT_EQ(fps->_GrenadeCount, 1) << "once until \"grenade\" clears";
  w.arms()->setBool("grenade", false);
  fps->PressThrowGrenade();
  EXPECT_EQ(fps->_GrenadeCount, 0);
  w.arms()->setBool("grenade", false);
  fps->PressThrowGrenade();
  EXPECT_EQ(fps->_GrenadeCount, 0);
  EXPECT_FALSE(w.arms()->getBool("grenade")) << "none left";

  Rifleman plane(FpsOptions{.setup = [](FpsController& c) {
    c._GrenadeCount = 2;
    c._IsPlane = true;
  }});
  plane.fps()->PressThrowGrenade();
  plane.fps()->PressCrouch();
  EXPECT_EQ(plane.fps()->_GrenadeCount, 2);
  EXPECT_FALSE(plane.fps()->_IsCrouching);
  // A body without an animator skips every animator step.
  Rifleman bare(FpsOptions{.withAnimator = false, .setup = [](FpsController& c) { c._GrenadeCount = 2; }});
  bare.fps()->PressThrowGrenade();
  bare.fps()->ResetAnimation();
  bare.input().setVirtualAxis("Joystick", {0, 1});
  bare.step(3);
  EXPECT_EQ(bare.fps()->_GrenadeCount, 2);
  EXPECT_FALSE(bare.fps()->_HasShootAnimation);
}

TEST(FpsControllerAnimation, ResetSetsEveryParameterFalse) {
  Rifleman w;
  for (const char* name : {"shoot", "reloading", "changeMagazine", "grenade", "walking"}) w.arms()->setBool(name, true);
  w.fps()->ResetAnimation();
  for (const char* name : {"shoot", "reloading", "changeMagazine", "grenade", "walking"})
    EXPECT_FALSE(w.arms()->getBool(name)) << name;
}

// A thing to use, with a trigger 3 m ahead of the body.
struct FakeInteractable : eng::Component, IInteractable {
  int uses = 0, labels = 0;
  void Interact() override { ++uses; }
  void SetInteractImageAndText() override { ++labels; }
};

TEST(FpsControllerInteraction, ATriggerShowsTheButtonAndPressInteractUsesTheThing) {
  auto extra = [](eng::CreationBatch& batch, auto& objects) {
    eng::Object* thing = batch.createObject("Thing");
    thing->transform().setPosition({0, 1, 3});
    auto* box = thing->addComponent<eng::BoxCollider>();
    box->setSize({2, 2, 2});
    box->setTrigger(true);
    thing->addComponent<FakeInteractable>();
    objects["Thing"] = thing;
  };
  FpsWorld<FiringProbe> w(FpsOptions{.extra = extra});
  FpsController* fps = w.fps();
  FakeInteractable* thing = w.component<FakeInteractable>("Thing");
  w.step(3);
  EXPECT_FALSE(w.shown("Interact Button"));
  w.object("Body")->transform().setPosition({0, 0.05f, 3});
  w.step(2);
  EXPECT_TRUE(w.shown("Interact Button"));
  EXPECT_EQ(fps->InteractingObject(), thing);
  EXPECT_EQ(thing->labels, 1);

  fps->PressInteract();
  EXPECT_EQ(thing->uses, 1);
  for (const char* busy : {"grenade", "reloading", "changeMagazine"}) {
    w.arms()->setBool(busy, true);
    fps->PressInteract();
    w.arms()->setBool(busy, false);
    EXPECT_EQ(thing->uses, 1) << busy;
  }
  w.object("Body")->transform().setPosition({0, 0.05f, -10});
  w.step(2);
  EXPECT_FALSE(w.shown("Interact Button"));
  EXPECT_EQ(fps->InteractingObject(), nullptr);
  fps->PressInteract();
  EXPECT_EQ(thing->uses, 1);

  // A remembered thing destroyed since reads as none.
  w.object("Body")->transform().setPosition({0, 0.05f, 3});
  w.step(2);
  ASSERT_EQ(fps->InteractingObject(), thing);
  eng::destroy(thing);
  w.step();
  EXPECT_EQ(fps->InteractingObject(), nullptr);
  fps->PressInteract();

  // A body that may not interact ignores the trigger.
  Rifleman off(FpsOptions{.at = {0, 0.05f, 3}, .setup = [](FpsController& c) { c._UnitCanInteract = false; },
                          .extra = extra});
  off.step(3);
  EXPECT_FALSE(off.shown("Interact Button"));
}

// The desktop mouse in the first-person mode: a locked, hidden pointer whose motion looks, the left button
// firing and the right one aiming; a free pointer once the battle ended or the game is paused.
TEST(FpsDesktopControlsTest, LocksThePointerLooksFiresAndAims) {
  FpsWorld<FiringProbe> w(FpsOptions{.desktop = true});
  FiringProbe* fps = w.fps();
  w.step();
  eng::Input& in = w.input();
  EXPECT_EQ(in.cursorLock(), eng::CursorLockMode::Locked);
  EXPECT_FALSE(in.cursorVisible());

  // 100 pixels to the right are one look unit: 12 degrees.
  const float yaw = w.object("Body")->transform().eulerAngles().y;
  w.script().mouseMotion({100, 0});
  w.step();
  EXPECT_NEAR(w.object("Body")->transform().eulerAngles().y - yaw, 12, 1e-3f);

  w.script().mouseDown(0, {960, 540});
  w.step(3);
  EXPECT_EQ(fps->firings, 3);
  w.script().mouseUp(0, {960, 540});
  w.step(2);
  EXPECT_EQ(fps->firings, 3);
  EXPECT_FALSE(in.virtualButton("fireBtn"));

  w.script().click(1, {960, 540});
  w.step();
  EXPECT_TRUE(fps->_IsAiming);
  // The right button finds the enabled controller, not the hub's instance.
  w.hub()->_ActualFpsInstance = nullptr;
  w.step();
  w.script().click(1, {960, 540});
  w.step();
  EXPECT_FALSE(fps->_IsAiming);

  eng::Time::setTimeScale(0);
  w.step();
  EXPECT_EQ(in.cursorLock(), eng::CursorLockMode::None);
  EXPECT_TRUE(in.cursorVisible());
  eng::Time::setTimeScale(1);
  w.step();
  EXPECT_EQ(in.cursorLock(), eng::CursorLockMode::Locked);
  w.hub()->_GameEnded = true;
  w.step();
  EXPECT_EQ(in.cursorLock(), eng::CursorLockMode::None);
  w.hub()->_GameEnded = false;
  w.modes()->_GameMode = GlobalEnums::GameMode::Strategy;
  w.step();
  EXPECT_EQ(in.cursorLock(), eng::CursorLockMode::None);
  EXPECT_TRUE(in.cursorVisible());
}

}  // namespace
}  // namespace game
