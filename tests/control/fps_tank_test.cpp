// The tank's first-person controller: the differential tracks, wheels and engine sounds, the hull's drive on
// its rigid body with the world-stabilised turret, the third-person and gun-sight looks and the switch
// between them, the main gun with its kick, explosion, direct damage and reload, the shooting assist, the
// crosshair, breaking what the hull runs into, and the way points' view of the vehicle.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "battlefield/breakable_object.hpp"
#include "battlefield/explosion.hpp"
#include "battlefield/way.hpp"
#include "battlefield/way_point.hpp"
#include "battlefield/way_points_manager.hpp"
#include "control/crosshair.hpp"
#include "control/fps_controller_tank.hpp"
#include "core/game_types.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/input/input.hpp"
#include "control/tps_raycast_camera.hpp"
#include "control/weapon_parts.hpp"
#include "core/saved_values.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/register.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_group.hpp"
#include "tests/control/recording_units.hpp"
#include "tests/core/hub_fixture.hpp"
#include "units/auto_shoot_target.hpp"
#include "units/bone.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/soldier_ww1_military_vehicle.hpp"
#include "units/soldier_ww1_soldier.hpp"
#include "units/vehicle_track.hpp"

namespace game {
namespace {

using Faction = GlobalEnums::Faction;

using testing_units::Damage;
using testing_units::RecordingSoldier;
using testing_units::RecordingVehicle;

// Tests the tank controller in a small world built in code, where one step lasts 0.02 seconds and
// distances, angles and times can be worked out by hand. The fixture builds hull, turret, gun,
// tracks, cameras and sound templates, lets the test add targets through a callback, starts the
// scene and then switches to the first-person mode. The tests either call the controller's methods
// directly, to check a single step, or hold scripted keys and step the world, to check the whole
// path from input to motion. Spawned effects are counted as copies of the named templates. Saved
// values are static and shared between tests, so they are compared by difference or set before
// use.
constexpr int kDamage = 120;
constexpr float kMass = 25000;
constexpr float kGunHeight = 2.6f;  // the gun's height above the hull's origin

// A tank body on flat ground in a hub scene, in the first-person mode: the hull's rigid body with the
// controller, the turret and gun, two tracks with two wheels each, the camera rig with its pull-in and the
// main camera, two muzzle effects, a crosshair, and templates for the explosion, rev and reload sounds.
// Targets are placed by the test.
class TankWorld : public testing_hub::HubWorld {
 public:
  // Fifty steps make a second; the step counts in the tests are worked out from this.
  static constexpr float kDt = 1.0f / 50.0f;

  // The callback runs while the scene is being built, after the tank is wired and before anything
  // starts, so it can add objects and still override the controller's fields.
  explicit TankWorld(std::function<void(eng::CreationBatch&, std::map<std::string, eng::Ref<eng::Object>>&,
                                        FpsController_Tank&)>
                         extra = {})
      : HubWorld(kDt) {
    // Types and UI services have to be in place before the scene is started, because the scene
    // contains components of both.
    eng::registerEngineTypes();
    registerGameTypes();
    ui_ = std::make_unique<eng::UiServices>(eng::addUiServices(runtime()));
    testing_hub::HubOptions hub;
    hub.extra = [this, extra](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      build(batch, objects, extra);
    };
    addHubScene("Scene_Tank", hub);
    start("Scene_Tank");
    step();
    // Set only after the scene has started and made one step, so every step a test makes itself
    // runs in the first-person mode.
    modes()->_GameMode = GlobalEnums::GameMode::Fps;
  }

  FpsController_Tank* tank() const { return component<FpsController_Tank>("Tank"); }
  eng::RigidBody* hull() const { return component<eng::RigidBody>("Tank"); }
  eng::Object* turret() const { return object("Turret"); }
  eng::Object* gun() const { return object("Gun"); }
  VehicleTrack* track(const char* name) const { return component<VehicleTrack>(name); }
  eng::Camera* eyes() const { return component<eng::Camera>("Eyes"); }
  eng::ScriptedInput& script() { return eng::Input::current()->scripted(); }
  // Read from the forward direction in the world, so it shows whether the turret holds its heading
  // while the hull turns beneath it.
  float turretWorldYaw() const {
    const eng::Vec3 f = turret()->transform().forward();
    float yaw = std::atan2(f.x, f.z) * eng::math::kRad2Deg;
    return yaw < 0 ? yaw + 360 : yaw;
  }
  // Counts what was spawned from a template: objects sharing its name, except the registered one
  // and those already being destroyed. Two shots that both burst would give 2 for the explosion.
  int copies(const std::string& name) {
    int n = 0;
    for (const eng::Object* o : runtime().objects())
      if (o && o->name() == name && o != object(name) && !o->isDestroying()) ++n;
    return n;
  }
  // The first living copy in the runtime's order, or null when nothing was spawned. Tests that use
  // it check the count first.
  eng::Object* copy(const std::string& name) {
    for (eng::Object* o : runtime().objects())
      if (o && o->name() == name && o != object(name) && !o->isDestroying()) return o;
    return nullptr;
  }

 private:
  // Owned here so that the UI services last as long as the world that uses them.
  std::unique_ptr<eng::UiServices> ui_;

  void build(eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects,
             const std::function<void(eng::CreationBatch&, std::map<std::string, eng::Ref<eng::Object>>&,
                                      FpsController_Tank&)>& extra) {
    // Creates an object, places it relative to its parent and registers it under its name. Names
    // have to be unique, as a second object of the same name would take over the entry.
    auto make = [&](const std::string& name, eng::Object* parent = nullptr, eng::Vec3 at = {0, 0, 0}) {
      eng::Object* obj = batch.createObject(name, parent);
      obj->transform().setLocalPosition(at);
      objects[name] = obj;
      return obj;
    };
    GameController* hub = objects["GameController"]->getComponent<GameController>();
    // One metre thick and centred half a metre down, so the surface lies at height 0.
    make("Ground", nullptr, {0, -0.5f, 0})->addComponent<eng::BoxCollider>()->setSize({400, 1, 400});
    // A second camera marked as main next to the tank's own, as in a scene that also has a
    // strategy view.
    make("Strategy Camera", nullptr, {0, 40, -40})->addComponent<eng::Camera>()->isMain = true;
    eng::Object* cross = make("Crosshair");
    cross->addComponent<eng::UiGroup>()->alpha = 1;
    hub->_Crosshair = cross->addComponent<Crosshair>();

    eng::Object* templates = make("Templates");
    // The inactive parent keeps the originals from playing or exploding; they serve only to be
    // copied.
    templates->setActive(false);
    make("Explosion", templates)->addComponent<Explosion>();
    make("Rev Sound", templates);
    make("Reload Sound", templates);
    hub->_BloodParticle = make("Blood", templates)->addComponent<eng::ParticleSystem>();

    // The hull starts half a metre above the ground and its box begins at its origin. Without
    // gravity it stays there, so neither friction nor ground contact disturbs the measured speeds.
    eng::Object* body = make("Tank", nullptr, {0, 0.5f, 0});
    auto* rb = body->addComponent<eng::RigidBody>();
    rb->setMass(kMass);
    rb->setUseGravity(false);
    rb->setFreezeRotation(true);
    body->addComponent<eng::BoxCollider>()->setSize({3, 1.5f, 6});
    body->getComponent<eng::BoxCollider>()->setCenter({0, 0.75f, 0});
    auto* soldier = body->addComponent<SoldierWW1_FPS>();
    soldier->_IsFpsTank = true;
    soldier->_Damage = kDamage;
    auto* c = body->addComponent<FpsController_Tank>();
    // Soldier and controller refer to each other, and both links are needed: the gun takes damage
    // and shot sounds from the soldier, while the soldier leads to the controller.
    soldier->_FpsController = c;
    c->_Soldier = soldier;
    c->_RB = rb;
    // Gives 2 metres a second forward and also doubles the hull's turning rate; the driving
    // distances below follow from it.
    c->_Speed = 2;
    c->_FpsRange = 200;
    c->_AutoReloadTime = 4;
    c->_HittingLayers = eng::kAllLayers;
    c->_TankCrosshairLayermask = eng::kAllLayers;
    c->_Visual = make("Visual", body);
    // With the hull at 0.5 the gun line lies 3.1 m above the ground, which is the height targets
    // have to cover.
    eng::Object* turret = make("Turret", body, {0, kGunHeight, 0});
    c->_TankTurret = turret;
    eng::Object* gun = make("Gun", turret);
    c->_TankTurretCannon = gun;
    c->_ShootingTransform = make("Muzzle", gun, {0, 0, 3});
    c->_AimCameraSocket = make("Sight", gun, {0.4f, 0.3f, 0});
    // The two flashes stand 3 and 6 m in front of the gun, so a test can tell which one was picked
    // as nearest.
    c->_ShotTransforms = {make("Flash Near", gun, {0, 0, 3})->addComponent<eng::ParticleSystem>(),
                          make("Flash Far", gun, {0, 0, 6})->addComponent<eng::ParticleSystem>()};
    c->_ShotTransforms[1]->object().addComponent<PitchChanger>();
    for (const char* side : {"L", "R"}) {
      auto* track = make(std::string("Track ") + side, body)->addComponent<VehicleTrack>();
      std::vector<eng::Ref<eng::Object>> wheels;
      for (int i = 0; i < 2; ++i) wheels.push_back(make(std::string("Wheel ") + side + std::to_string(i), body));
      (side[0] == 'L' ? c->_Tread_L : c->_Tread_R) = track;
      (side[0] == 'L' ? c->_Wheels_L : c->_Wheels_R) = wheels;
    }
    c->_EngineAudioSource = make("Engine", body)->addComponent<eng::AudioSource>();
    c->_TankMovingAudioSource = make("Track Noise", body)->addComponent<eng::AudioSource>();
    // Starts silent, so that a fade-in can be measured from zero.
    c->_TankMovingAudioSource->volume = 0;
    for (const char* name : {"Shot Sound 1", "Shot Sound 2"}) {
      eng::Object* s = make(name, body);
      auto* source = s->addComponent<eng::AudioSource>();
      source->playOnCreate = false;
      // The character at index 11 is the digit that ends the name, and it decides which of the two
      // sources is filled.
      s->addComponent<PitchChanger>()->_Audiosource = source;
      (name[11] == '1' ? soldier->_ShotSoundAudioSource1 : soldier->_ShotSoundAudioSource2) = source;
    }
    c->_RevSound = objects["Rev Sound"];
    c->_TankReloadSound = objects["Reload Sound"];
    c->_ExplosionTemplate = objects["Explosion"];

    eng::Object* rig = make("Camera Rig", body, {0, 3, 0});
    // The rig starts as a child of the hull; the controller frees it during its delayed start,
    // which is why many tests first make 15 steps.
    c->cameraTransform = rig;
    c->_CameraTransformOffset = {0, 3, 0};
    c->_CameraTransformOrigin = rig;
    // Ten metres behind the rig and two above it, the third-person view.
    eng::Object* eyes = make("Eyes", rig, {0, 2, -10});
    eng::Camera* view = eyes->addComponent<eng::Camera>();
    view->isMain = true;
    rig->addComponent<TPSRaycastCamera>()->camTransform = eyes;
    c->_WeaponCamera = make("Weapon Camera", eyes)->addComponent<eng::Camera>();
    eng::Object* mark = make("Tank Crosshair");
    c->_TankCustomCrosshair = mark;
    make("Tank Crosshair Image", mark)->addComponent<eng::UiImage>();
    // Called last, so what a test sets on the controller is not overwritten by the defaults above.
    if (extra) extra(batch, objects, *c);
  }
};

// --- Tracks, wheels and engine ------------------------------------------------------------------------------

TEST(TankTracks, InputsGiveDifferentialTrackCommandsWithTheSlowerSideRaised) {
  struct Case {
    float h, v, left, right;
  };
  // The rows fit v + h(1 - |v|) for the left track and v - h(1 - |v|) for the right, before the
  // slower side is raised: 0.5 and 0.5 give 0.75 and 0.25. Rows with opposite signs or equal sides
  // show where nothing is raised.
  const Case cases[] = {
      {1, 1, 0.9142f, 0.9142f},   // normalised to 0.707 each: 0.914 and 0.5, raised to equal
      {0.5f, 0.5f, 0.75f, 0.5f},  // 0.75 and 0.25, raised to 0.5
      {1, 0, 1, -1},              // counter-rotation, equal magnitudes
      {0.1f, 0.9f, 0.91f, 0.91f}, // 0.91 and 0.89, raised to 0.91
      {-0.5f, 0.5f, 0.5f, 0.75f}, // the mirror turn raises the left side
      {0, -1, -1, -1},
  };
  TankWorld w;
  FpsController_Tank* c = w.tank();
  const float step = eng::Time::fixedDeltaTime();
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "(" << k.h << ", " << k.v << ")");
    // The wheels keep turning from case to case, so each case is measured from the angle the one
    // before left.
    const float wheelL = eng::math::deltaAngle(0, w.object("Wheel L0")->transform().localEulerAngles().x);
    c->HandleEngineAndTracks(k.h, k.v);
    // The scroll speed is the command times the default multiplier: a command of 0.75 gives 0.06.
    EXPECT_NEAR(w.track("Track L")->scrollSpeed, k.left * 0.08f, 1e-4f);
    EXPECT_NEAR(w.track("Track R")->scrollSpeed, k.right * 0.08f, 1e-4f);
    EXPECT_TRUE(c->_Move);
    // Only the size of the throttle counts, so full reverse raises the pitch to 1.03 just as full
    // forward does.
    EXPECT_NEAR(c->_EngineAudioSource->pitch, 1 + std::abs(k.v * 0.03f), 1e-6f);
    const float turned =
        eng::math::deltaAngle(wheelL, eng::math::deltaAngle(0, w.object("Wheel L0")->transform().localEulerAngles().x));
    // A full command turns a wheel at 80 degrees a second, 1.6 degrees in a step of 0.02 s. A
    // negative command turns it back.
    EXPECT_NEAR(turned, k.left * 80 * step, 1e-2f);
  }
  // Without input the tracks must stop at once and the moving flag must clear, with nothing left
  // from the last case.
  c->HandleEngineAndTracks(0, 0);
  EXPECT_EQ(w.track("Track L")->scrollSpeed, 0);
  EXPECT_EQ(w.track("Track R")->scrollSpeed, 0);
  EXPECT_FALSE(c->_Move);
}

TEST(TankTracks, ARevNeedsItsAllowanceAndComesBackOnceTheThrottleIsOff) {
  TankWorld w;
  FpsController_Tank* c = w.tank();
  // Standing still keeps the rev allowed; the timer runs only inside the movement step.
  c->_RevTimer = 0;
  c->_CanRev = true;
  // The time alone would be enough here, so the missing sound shows that the throttle has to be
  // high as well.
  for (int i = 0; i < 30; ++i) c->HandleEngineAndTracks(0, 0.3f);  // too little throttle, 0.6 s
  EXPECT_EQ(w.copies("Rev Sound"), 0);
  c->_RevTimer = 0;
  // Nineteen steps make 0.38 s, one short of the allowance.
  for (int i = 0; i < 19; ++i) c->HandleEngineAndTracks(0, 1);
  EXPECT_EQ(w.copies("Rev Sound"), 0) << "0.4 s of allowance not reached";
  // The twentieth step reaches 0.4 s on paper; the second call covers a rounded sum that falls
  // just below it.
  c->HandleEngineAndTracks(0, 1);
  c->HandleEngineAndTracks(0, 1);
  EXPECT_EQ(w.copies("Rev Sound"), 1);
  EXPECT_FALSE(c->_CanRev);
  // Another 0.8 s at full throttle is twice the allowance, yet no second sound comes while the rev
  // is not allowed again.
  for (int i = 0; i < 40; ++i) c->HandleEngineAndTracks(0, 1);
  EXPECT_EQ(w.copies("Rev Sound"), 1) << "once per start-off";
  // Letting the throttle drop is not enough by itself: the permission returns in the world step
  // that follows.
  c->HandleEngineAndTracks(0, 0.05f);
  w.step();  // the late step allows it again
  EXPECT_TRUE(c->_CanRev);
}

TEST(TankTracks, TrackNoiseFadesInAndOutWithTheLeftTrack) {
  TankWorld w;
  // The track command's magnitude is at most 1: the default multiplier never scrolls past the noise's
  // threshold, so tanks set their own.
  eng::AudioSource* noise = w.tank()->_TankMovingAudioSource.get();
  // Driving with the default multiplier has to leave the noise silent, although the track is
  // moving.
  w.script().keyDown(eng::Key::W);
  w.step(10);
  EXPECT_EQ(noise->volume, 0);
  w.tank()->_TreadSpeedMultiplier = 0.25f;
  w.script().keyDown(eng::Key::W);
  w.step(10);
  // The fade-in runs at 2 a second, so ten steps give 0.4. The tolerance takes up one step more or
  // less.
  EXPECT_NEAR(noise->volume, 10 * 2 * TankWorld::kDt, 0.05f);
  w.step(30);
  // Full volume is due after half a second; the exact comparison after 0.8 s shows that it is
  // capped at 1.
  EXPECT_EQ(noise->volume, 1);
  w.script().keyUp(eng::Key::W);
  w.step(11);
  // Fading out takes twice as long, at 1 a second. Eleven steps are made and ten counted, as the
  // release may take one to be seen, which leaves about 0.8.
  EXPECT_NEAR(noise->volume, 1 - 10 * TankWorld::kDt, 0.05f);
}

// --- Drive and turret ----------------------------------------------------------------------------------------

TEST(TankDrive, TheHullTurnsAtTheInputAsReceivedAndTheTurretKeepsItsWorldYaw) {
  TankWorld w;
  FpsController_Tank* c = w.tank();
  w.step(15);  // past the delayed start: the rig is free of the hull
  // Were the rig still a child of the hull, every turn of the hull would swing the camera too.
  EXPECT_EQ(w.object("Camera Rig")->transform().parent(), nullptr);
  const float turretYaw = w.turretWorldYaw();
  const float hullYaw = w.object("Tank")->transform().eulerAngles().y;
  w.script().keyDown(eng::Key::D);
  // _Speed 2 doubles the turn: 20 degrees a second, 90 degrees in 4.5 s.
  w.step(225);
  w.script().keyUp(eng::Key::D);
  // One more step lets the release take effect before the angles are read.
  w.step();
  EXPECT_NEAR(eng::math::deltaAngle(hullYaw, w.object("Tank")->transform().eulerAngles().y), 90, 1.0f);
  EXPECT_NEAR(eng::math::deltaAngle(turretYaw, w.turretWorldYaw()), 0, 0.01f);
  // The hull turned by +90 while the turret kept its world heading, so relative to the hull the
  // turret stands at -90, which reads as 270.
  EXPECT_NEAR(c->_TankTurret->transform().localEulerAngles().y, 270, 1.0f);

  const eng::Vec3 from = w.object("Tank")->transform().position();
  // Taken after the turn, so the drive is measured along the hull's new heading and not along a
  // world axis.
  const eng::Vec3 forward = w.object("Tank")->transform().forward();
  w.script().keyDown(eng::Key::W);
  w.step(50);
  const eng::Vec3 moved = w.object("Tank")->transform().position() - from;
  EXPECT_NEAR(glm::dot(moved, forward), 2.0f, 0.1f) << "_Speed metres a second along the hull";
  EXPECT_GT(w.track("Track L")->scrollSpeed, 0);
  EXPECT_NEAR(eng::math::deltaAngle(turretYaw, w.turretWorldYaw()), 0, 0.01f);
}

TEST(TankLook, ThirdPersonStepsTheCameraAndTheTurretFollowsByTheScaledSpeed) {
  // The speed grows linearly from a minimum share to the full value over the given distance: 6 of
  // 12 degrees is half way, so 0.15 + 0.85 * 0.5 = 0.575 of 27. Larger distances stay at 27, and a
  // distance of 0 still leaves the minimum share.
  EXPECT_NEAR(FpsController_Tank::GetScaledSpeed(6, 27, 12, 0.15f), 27 * (0.15f + 0.85f * 0.5f), 1e-4f);
  EXPECT_NEAR(FpsController_Tank::GetScaledSpeed(12, 27, 12, 0.15f), 27, 1e-4f);
  EXPECT_NEAR(FpsController_Tank::GetScaledSpeed(40, 27, 12, 0.15f), 27, 1e-4f);
  EXPECT_NEAR(FpsController_Tank::GetScaledSpeed(0, 10, 6, 0.2f), 2, 1e-4f);
  // Angles are folded to within half a turn of zero, so that limits such as -40 and 60 can be
  // compared directly.
  EXPECT_NEAR(FpsController_Tank::NormalizeAngle(350), -10, 1e-4f);
  EXPECT_NEAR(FpsController_Tank::NormalizeAngle(-190), 170, 1e-4f);

  TankWorld w;
  FpsController_Tank* c = w.tank();
  w.step(15);
  const float dt = eng::Time::deltaTime();
  const float start = c->_TurretTargetWorldYaw;
  // The camera takes 5 degrees for each unit of input without scaling by time, so 1.2 units make 6
  // degrees in one call.
  c->PlayerRotationTPS(6.0f / 5, 0);  // one input frame: the camera steps 6 degrees
  EXPECT_NEAR(eng::math::deltaAngle(start, c->_CameraYaw), 6, 1e-4f);
  // The turret does not jump with the camera. At 6 degrees of lag it moves at 0.575 of its speed,
  // about 0.31 degrees in a 0.02 s step.
  EXPECT_NEAR(eng::math::deltaAngle(start, c->_TurretTargetWorldYaw), 27 * 0.575f * dt, 1e-3f);
  EXPECT_NEAR(eng::math::deltaAngle(start, w.turretWorldYaw()), 27 * 0.575f * dt, 1e-2f);
  // Only the turret's target goes back; the camera keeps its 6 degrees. The next 20 therefore make
  // a lag of 26, well past the 12 where full speed begins.
  c->_TurretTargetWorldYaw = start;
  c->PlayerRotationTPS(20.0f / 5, 0);
  EXPECT_NEAR(eng::math::deltaAngle(start, c->_TurretTargetWorldYaw), 27 * dt, 1e-3f) << "full speed beyond 12";

  for (int i = 0; i < 100; ++i) c->PlayerRotationTPS(0, -1);
  EXPECT_EQ(c->_CameraPitch, 60) << "looking down stops at the limit";
  // The camera reaches its limit quickly but the gun follows slowly, so these calls without input
  // give it time to arrive.
  for (int i = 0; i < 500; ++i) c->PlayerRotationTPS(0, 0);
  // The camera looks down 60 degrees while the gun stops at 20, so the two limits are kept apart.
  EXPECT_NEAR(c->_CannonTargetPitch, 20, 1e-4f) << "the gun's wanted pitch is its own limit";
  EXPECT_NEAR(FpsController_Tank::NormalizeAngle(w.gun()->transform().localEulerAngles().x), 20, 1e-2f);
  // Upwards the camera's limit is -40, since negative pitch looks up.
  for (int i = 0; i < 100; ++i) c->PlayerRotationTPS(0, 1);
  EXPECT_EQ(c->_CameraPitch, -40);
}

TEST(TankLook, TheSightFollowsFastFarAndSmoothlyNearAndSwitchingViewsMovesNothing) {
  TankWorld w;
  FpsController_Tank* c = w.tank();
  w.step(15);
  // Leaves the turret far behind: the camera is 30 degrees away, while at 27 degrees a second the
  // turret covers little more than 3 in these steps. A sight that took its heading from the camera
  // would visibly jump.
  c->PlayerRotationTPS(30.0f / 5, 0);
  w.step(5);
  const float yaw = w.turretWorldYaw();
  const float pitch = c->_CannonTargetPitch;
  c->SetAiming(true);
  EXPECT_TRUE(c->_IsAiming);
  w.step();
  EXPECT_NEAR(eng::math::deltaAngle(yaw, w.turretWorldYaw()), 0, 0.05f) << "entering the sight";
  EXPECT_NEAR(c->_CannonTargetPitch, pitch, 1e-3f);
  // In the sight the camera sits at the socket on the gun and no longer hangs behind the tank.
  EXPECT_LT(eng::math::distance(w.eyes()->transform().position(), w.object("Sight")->transform().position()), 1e-3f);

  const float dt = eng::Time::deltaTime();
  // The saved sensitivity is shared state, so it is set to 1 to make the rate measured further
  // down independent of other tests.
  SavedValues::_LookSensitivity = 1;
  const float from = c->_TurretTargetWorldYaw;
  c->_AimDesiredWorldYaw = from + 30;
  c->PlayerRotationWhileAiming(0, 0);
  // 30 degrees away the turret moves at its full 140 degrees a second, 2.8 degrees in a 0.02 s
  // step.
  EXPECT_NEAR(eng::math::deltaAngle(from, c->_TurretTargetWorldYaw), 140 * dt, 1e-3f) << "beyond the slowdown";
  c->_AimDesiredWorldYaw = c->_TurretTargetWorldYaw + 8;
  const float near = c->_TurretTargetWorldYaw;
  c->PlayerRotationWhileAiming(0, 0);
  // Close to the aim the speed is proportional to what remains: 8 degrees times 4 is 32 a second,
  // or 0.64 in a step, so the sight settles without overshooting.
  EXPECT_NEAR(eng::math::deltaAngle(near, c->_TurretTargetWorldYaw), 8 * 4 * dt, 1e-3f) << "inside it";
  const float aimYaw = c->_AimDesiredWorldYaw;
  c->PlayerRotationWhileAiming(1, 0);
  // Input moves the wanted yaw, not the turret itself: one unit is 120 degrees a second at
  // sensitivity 1, 2.4 in a step.
  EXPECT_NEAR(c->_AimDesiredWorldYaw - aimYaw, 120 * dt, 1e-3f);

  w.step(10);
  const float sightYaw = w.turretWorldYaw();
  const float sightPitch = FpsController_Tank::NormalizeAngle(w.gun()->transform().localEulerAngles().x);
  c->SetAiming(false);
  w.step();
  EXPECT_NEAR(eng::math::deltaAngle(sightYaw, w.turretWorldYaw()), 0, 0.05f) << "leaving the sight";
  EXPECT_NEAR(FpsController_Tank::NormalizeAngle(w.gun()->transform().localEulerAngles().x), sightPitch, 0.05f);
  // The camera has to take over the turret's heading on leaving. With its old yaw the turret would
  // start swinging back towards it.
  EXPECT_NEAR(eng::math::deltaAngle(sightYaw, c->_CameraYaw), 0, 0.05f);
}

// --- Main gun ----------------------------------------------------------------------------------------------------

TEST(TankGun, AMissStillKicksPlaysAndUnloadsAndTheReloadSoundComesOnce) {
  TankWorld w;
  FpsController_Tank* c = w.tank();
  w.step(15);
  // The counter is static and keeps the shots of earlier tests, so only its growth is checked.
  const int shots = SavedValues::_FpsShotsFired;
  const eng::Vec3 before = w.hull()->velocity();
  const eng::Vec3 along = w.gun()->transform().forward();
  c->PlayerFiring();
  EXPECT_EQ(SavedValues::_FpsShotsFired, shots + 1);
  EXPECT_FALSE(c->_IsLoaded);
  const eng::Vec3 kick = w.hull()->velocity() - before;
  // The recoil pushes the hull against the gun's direction, hence the minus, and it comes although
  // the shell hits nothing.
  EXPECT_NEAR(glm::dot(kick, along), -420 / kMass, 1e-5f);
  EXPECT_EQ(w.copies("Explosion"), 0);
  // With no hit point to compare distances to, the first flash is used.
  EXPECT_EQ(c->_NearestShootingPart.get(), c->_ShotTransforms[0].get());
  EXPECT_TRUE(c->_ShotTransforms[0]->isPlaying());
  EXPECT_NE(c->_Soldier->_ShotSoundAudioSource1->pitch, 1) << "a new pitch for each shot sound";
  EXPECT_NE(c->_Soldier->_ShotSoundAudioSource2->pitch, 1);
  // With nothing in the way the crosshair is put 75 m out along the gun.
  EXPECT_NEAR(eng::math::distance(c->_TankCustomCrosshair->transform().position(),
                                  w.gun()->transform().position() + along * 75.0f),
              0, 1e-3f);

  // A second shot without a reload must do nothing at all, not even count.
  c->PlayerFiring();
  EXPECT_EQ(SavedValues::_FpsShotsFired, shots + 1) << "not loaded";
  // 4 s reload: the sound 2.4 s before, once.
  w.step(79);
  // The sound is due 4 - 2.4 = 1.6 s after the shot, which is step 80, so 79 steps are still
  // silent and two more bring it.
  EXPECT_EQ(w.copies("Reload Sound"), 0);
  w.step(2);
  EXPECT_EQ(w.copies("Reload Sound"), 1);
  w.step(70);
  // 151 steps are 3.02 s, so the sound has long been played while the gun is still empty. The 50
  // that follow pass the 4 s.
  EXPECT_FALSE(c->_IsLoaded);
  EXPECT_EQ(w.copies("Reload Sound"), 1);
  w.step(50);
  EXPECT_TRUE(c->_IsLoaded);
  EXPECT_EQ(w.copies("Reload Sound"), 1);
}

TEST(TankGun, AHitBurstsAsThePlayersOrWithoutExplosivesDamagesBoneOrVehicle) {
  // Declared before the world because the callback fills them in while the world is being
  // constructed.
  RecordingSoldier* enemy = nullptr;
  RecordingVehicle* vehicle = nullptr;
  TankWorld w([&](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects,
                  FpsController_Tank&) {
    // One-metre cubes, so the face turned to the tank lies half a metre nearer than the centre;
    // the hit points below depend on it.
    auto box = [&](const std::string& name, eng::Vec3 at) {
      eng::Object* o = batch.createObject(name);
      o->transform().setPosition(at);
      o->addComponent<eng::BoxCollider>()->setSize({1, 1, 1});
      objects[name] = o;
      return o;
    };
    // The soldier's movement capsule stands in front of his head: shells pass through it.
    eng::Object* soldier = batch.createObject("Enemy");
    // The capsule reaches from 1.6 to 3.6 m and so crosses the gun line at 3.1, with its front at
    // 27.4, ahead of the head's face at 29.5. A shell stopped by it would burst at the wrong
    // distance.
    soldier->transform().setPosition({0, kGunHeight - 1, 28});
    auto* capsule = soldier->addComponent<eng::CharacterController>();
    capsule->setRadius(0.6f);
    capsule->setHeight(2);
    capsule->setCenter({0, 1, 0});
    enemy = soldier->addComponent<RecordingSoldier>();
    enemy->_Faction = Faction::Enemy;
    Bone* head = box("Head", {0, 0.5f + kGunHeight, 30})->addComponent<Bone>();
    // The bone is an object of its own; this link is how a hit on it reaches the soldier.
    head->_SoldierParent = enemy;
    head->_IsHead = true;
    // Gives the bone a velocity in which the push of a hit can be seen, without gravity pulling it
    // out of the gun line first.
    head->object().addComponent<eng::RigidBody>()->setUseGravity(false);
    vehicle = box("Vehicle", {0, 0.5f + kGunHeight, -30})->addComponent<RecordingVehicle>();
  });
  FpsController_Tank* c = w.tank();
  w.step(15);

  c->PlayerFiring();
  ASSERT_EQ(w.copies("Explosion"), 1);
  const Explosion* blast = w.copy("Explosion")->getComponent<Explosion>();
  EXPECT_TRUE(blast->_IsOwnedByFpsPlayer);
  EXPECT_EQ(blast->_ExplosionDamage, kDamage);
  // 29.5 is the near face of the head, which shows that the shell passed the capsule.
  EXPECT_NEAR(w.copy("Explosion")->transform().position().z, 29.5f, 1e-3f);
  EXPECT_TRUE(enemy->taken.empty()) << "the explosion does the damage";
  // The flash at 6 m is closer to the hit than the one at 3 m; after a miss it would have been the
  // first.
  EXPECT_EQ(c->_NearestShootingPart.get(), c->_ShotTransforms[1].get()) << "the flash nearer the hit";

  c->_ShootsExplosives = false;
  // Loaded by hand to save the 4 s of reloading.
  c->_IsLoaded = true;
  c->PlayerFiring();
  ASSERT_EQ(enemy->taken.size(), 1u);
  // Without an explosion the shell does the damage itself: the bone marked as head takes 5 * 120 =
  // 600, while the vehicle below takes the plain 120.
  EXPECT_EQ(enemy->taken[0].amount, kDamage * 5);
  EXPECT_EQ(enemy->taken[0].kind, GlobalEnums::TypeOfDamage::FromFps);
  EXPECT_TRUE(enemy->_EnemySawFPS);
  EXPECT_EQ(w.copies("Blood"), 1);
  EXPECT_GT(w.object("Head")->getComponent<eng::RigidBody>()->velocity().z, 0) << "pushed against the normal";
  // Still the copy from the first shot, so the second made none.
  EXPECT_EQ(w.copies("Explosion"), 1);

  c->_TurretTargetWorldYaw = 180;
  // Applies the new heading to the turret at once, so the gun points backwards without the many
  // steps a swing would take.
  c->ApplyTurretStabilization();
  c->_IsLoaded = true;
  c->PlayerFiring();
  ASSERT_EQ(vehicle->taken.size(), 1u);
  EXPECT_EQ(vehicle->taken[0].amount, kDamage);
  // The crosshair is compared after one more step, which lets it be placed on the vehicle's near
  // face at -29.5.
  w.step();
  EXPECT_NEAR(c->_TankCustomCrosshair->transform().position().z, -29.5f, 1e-3f) << "the crosshair at the hit";
}

TEST(TankGun, TheAssistFiresAtAnEnemyAfterItsTimeWhateverTheSupportFlag) {
  RecordingSoldier* enemy = nullptr;
  TankWorld w([&](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects,
                  FpsController_Tank& c) {
    enemy = batch.createObject("Enemy")->addComponent<RecordingSoldier>();
    enemy->_Faction = Faction::Enemy;
    eng::Object* mark = batch.createObject("Mark");
    // The box is 2 m high around 2.6 m, so the gun line at 3.1 passes through it. The enemy itself
    // has no collider; the mark stands for him.
    mark->transform().setPosition({0, kGunHeight, 40});
    mark->setLayer(c._AutoshootLayer);
    mark->addComponent<eng::BoxCollider>()->setSize({2, 2, 2});
    mark->addComponent<AutoShootTarget>()->_Soldier = enemy;
    objects["GameController"]->getComponent<GameController>()->_FpsAutoShootLayermask = eng::kAllLayers;
    // The flag is off and the delay far too long for this test, so a shot can only come from the
    // required assist time of 0.5 s.
    c._UnitSupportsShootingAssist = false;
    c._DelayInAutoShoot = 100;
    c._RequiredAutoShootingTime = 0.5f;
  });
  FpsController_Tank* c = w.tank();
  SavedValues::_ShootingAssist = 1;
  // 20 steps are 0.4 s, short of the required time; ten more make 0.6 s and pass it.
  w.step(20);
  EXPECT_TRUE(c->_IsLoaded);
  w.step(10);
  EXPECT_FALSE(c->_IsLoaded) << "fired once the assist time had passed";
  EXPECT_EQ(w.copies("Explosion"), 1);
}

// --- Collision and the way points' vehicle ------------------------------------------------------------------

TEST(TankDrive, RunningIntoABreakableBreaksItAndTheWayPointsSeeTheTank) {
  TankWorld w([](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects,
                 FpsController_Tank&) {
    eng::Object* fence = batch.createObject("Fence");
    // The fence's near face is at 4.75 and the hull's front at 3, so at 2 m/s they meet after
    // roughly 0.9 s, inside the 1.2 s driven below.
    fence->transform().setPosition({0, 1, 5});
    fence->addComponent<eng::BoxCollider>()->setSize({4, 2, 0.5f});
    fence->addComponent<BreakableObject>();
    objects["Fence"] = fence;
  });
  // One step is enough for the way points to be given the tank as the player's vehicle.
  w.step();
  EXPECT_EQ(currentPlayerVehicle().object, w.object("Tank"));
  EXPECT_FALSE(currentPlayerVehicle().isCar);
  w.script().keyDown(eng::Key::W);
  w.step(60);
  EXPECT_TRUE(w.component<BreakableObject>("Fence")->_AlreadyBroken);
}

TEST(TankDrive, DrivingToAPointOfTheBodysPathAdvancesTheWayFromAVehiclesReach) {
  TankWorld w([](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects,
                 FpsController_Tank&) {
    objects["Ways"] = batch.createObject("Ways");
    objects["Ways"]->addComponent<WayPointsManager>();
    for (int i = 0; i < 2; ++i) {
      eng::Object* point = batch.createObject("Point " + std::to_string(i));
      // The points lie at 20 and 60 m, so coming within reach of the first leaves the second far
      // out of reach and the index can only advance by one.
      point->transform().setPosition({0, 3, 20.0f + 40 * i});
      auto* sphere = point->addComponent<eng::SphereCollider>();
      sphere->setRadius(2);
      // As triggers the spheres do not block anything that drives into them.
      sphere->setTrigger(true);
      WayPoint* p = point->addComponent<WayPoint>();
      p->_WayType = WayType::Ally;
      p->_WayIndex = 1;
      p->_OrderIndex = i;
      objects["Point " + std::to_string(i)] = point;
    }
  });
  WayPointsManager* manager = w.component<WayPointsManager>("Ways");
  std::shared_ptr<Way> way = manager->_Ways[1];
  // The way's points are set by hand, which fixes their order and number for this test.
  way->_WayPoints = {w.component<WayPoint>("Point 0"), w.component<WayPoint>("Point 1")};
  way->_CurrentWaypointIndex = 0;
  auto* body = w.component<SoldierWW1_FPS>("Tank");
  body->_MyWay = way;
  body->_Faction = Faction::Ally;
  w.step();
  EXPECT_EQ(way->_CurrentWaypointIndex, 0);
  w.script().keyDown(eng::Key::W);
  w.step(25);
  // After half a second the tank has gone 1 m, which leaves about 19 m to the point.
  EXPECT_EQ(way->_CurrentWaypointIndex, 0);
  // A vehicle reaches a point from farther than a soldier does: 14 m, not 4.
  w.step(200);
  EXPECT_EQ(way->_CurrentWaypointIndex, 1);
  // The tank has covered about 9 m and is still some 11 m from the point. That is within a
  // vehicle's 14 m but far outside a soldier's 4, so the advance must come from the longer reach.
  EXPECT_LT(w.object("Tank")->transform().position().z, 10);
}

}  // namespace
}  // namespace game
