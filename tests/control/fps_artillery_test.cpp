// The player's field gun on the crew's flat battle ground: how the state follows the crew it is handed,
// the anchor command, the shot and the reload, laying the carriage and barrel, the predicted path, driving
// with its obstacle probes, lying on the ground (tilt, climb limit, the fall, the roof), tipping over and
// the hand-back when the crew is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battlefield/artillery_projectile.hpp"
#include "control/artillery_state_button.hpp"
#include "control/fps_controller_artillery.hpp"
#include "core/game_types.hpp"
#include "core/saved_values.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/runtime/runtime.hpp"
#include "tests/units/crew_fixture.hpp"
#include "units/soldier_ww1_fps.hpp"

namespace game {
namespace {

using namespace testing_crew;

// The player's gun at (40, 0, 0) facing +Z with four ground points (wheels and trail), a carriage with a
// barrel and muzzle, two wheels, a shell template, and, as asked, the two crew members "A" and "B" at their
// aim posts, a rigid body, sphere probes at the wheels and a box probe at the trail. The scene has keyboard
// input.
struct GunSetup {
  bool crew = true;
  // This also chooses how the gun falls: with a body the physics takes over, without one the
  // controller uses its own vertical velocity.
  bool rigidBody = false;
  // Switched off, the controller's template reference stays unset, which is the case the
  // logged-error test needs.
  bool shellTemplate = true;
  bool probes = false;
};

// CrewWorld makes the crew and the bare gun and calls build() to fit the gun out; this class then
// adds the input system. Tests call begin() before they use the gun, and change the setup only
// through GunSetup.
class GunWorld : public CrewWorld {
 public:
  // The comma expression registers the types before the base class is constructed, which is the
  // last moment: the base runs build(), and that adds components of those types.
  explicit GunWorld(GunSetup setup = {})
      : CrewWorld((registerTypes(), members(setup)), [setup](CrewWorld& w) { build(w, setup); }) {
    // The runtime owns the input system, so keys_ is a plain pointer that is valid as long as this
    // world's runtime.
    auto& input = static_cast<eng::Input&>(runtime().addSystem(std::make_unique<eng::Input>(), eng::kInputOrder));
    keys_ = &input.scripted();
  }
  eng::ScriptedInput& keys() { return *keys_; }
  FpsController_Artillery& gun() const { return *playersGun(); }
  eng::Transform& root() const { return playersGun()->transform(); }
  eng::Object* carriage() const { return object("Carriage"); }
  eng::Object* barrel() const { return object("Barrel"); }
  eng::Object* muzzle() const { return object("Muzzle"); }
  eng::Object* leftWheel() const { return object("Wheel L"); }

  // A box collider on "Terrain" (ground) or "Default" (an obstacle), made after the world began.
  eng::Object* box(const std::string& name, const eng::Vec3& at, const eng::Vec3& size, bool ground,
                   const eng::Vec3& euler = {0, 0, 0}) {
    eng::Object* o = runtime().createObject(name);
    // The layer decides the role: the gun lies on "Terrain", while its obstacle mask holds only
    // "Default". A ground box is therefore no wall to the probes.
    o->setLayer(ground ? eng::Layers::layer("Terrain") : 0);
    o->transform().setPose(at, eng::math::euler(euler.x, euler.y, euler.z));
    // The size is applied as scale, so a box centred at z 30 with depth 1 has its faces at 29.5
    // and 30.5.
    o->transform().setLocalScale(size);
    o->addComponent<eng::BoxCollider>();
    return o;
  }
  // The template is itself an ArtilleryProjectile in the scene; counting only initialised ones
  // leaves it out.
  int shells() const {
    int n = 0;
    for (const ArtilleryProjectile* p : eng::findObjectsOfType<ArtilleryProjectile>())
      if (p->isInitialized) ++n;
    return n;
  }

 private:
  eng::ScriptedInput* keys_ = nullptr;

  // The shell is copied from its template, which needs its type described.
  static int registerTypes() {
    eng::registerEngineTypes();
    registerGameTypes();
    return 0;
  }

  static std::vector<MemberSetup> members(const GunSetup& setup) {
    if (!setup.crew) return {};
    // The list order is the reverse of the post order: A comes first but stands at post 1. Tests
    // that speak of list member 0 mean A.
    return {{"A", eng::Vec3{40, 0, 0} + kPosts[1], 1, Serves::PlayersGun},
            {"B", eng::Vec3{40, 0, 0} + kPosts[0], 0, Serves::PlayersGun}};
  }

  static void build(CrewWorld& w, const GunSetup& setup) {
    FpsController_Artillery* gun = w.playersGun();
    eng::Object& root = gun->object();
    const eng::Vec3 points[4] = {{-0.95f, 0, 0.2f}, {0.95f, 0, 0.2f}, {0.25f, 0, -3.1f}, {-0.25f, 0, -3.1f}};
    for (int i = 0; i < 4; ++i) {
      eng::Object* p = w.make("Ground Point " + std::to_string(i), &root);
      p->transform().setLocalPosition(points[i]);
      gun->groundRaycastPoints[static_cast<size_t>(i)] = p;
    }
    eng::Object* carriage = w.make("Carriage", &root);
    carriage->transform().setLocalPosition({0, 0.7f, 0});
    eng::Object* barrel = w.make("Barrel", carriage);
    barrel->transform().setLocalPosition({0, 0.3f, 0});
    eng::Object* muzzle = w.make("Muzzle", barrel);
    // With the barrel level the muzzle is 0.7 + 0.3 = 1 above the gun's origin and 2.3 ahead of
    // it. As a child of the barrel, which is a child of the carriage, it follows both traverse and
    // elevation.
    muzzle->transform().setLocalPosition({0, 0, 2.3f});
    gun->_TankTurret = carriage;
    gun->_TankTurretCannon = barrel;
    gun->_ShootingTransform = muzzle;
    for (const char* side : {"L", "R"}) {
      eng::Object* wheel = w.make(std::string("Wheel ") + side, &root);
      wheel->transform().setLocalPosition({side[0] == 'L' ? -0.95f : 0.95f, 0.6f, 0});
      (side[0] == 'L' ? gun->_Wheels_L : gun->_Wheels_R).emplace_back(wheel);
    }
    // The sources hold a pointer to this clip, so it is static and outlives each world a test
    // creates.
    static eng::AudioClip noise("noise", 1);
    // Pointers to the controller's own fields, so that the loop below fills them in place.
    eng::Ref<eng::AudioSource>* sounds[] = {&gun->wheelMovementAudioSource, &gun->horizontalRotationAudioSource,
                                            &gun->verticalRotationAudioSource};
    const char* names[] = {"Wheel Noise", "Traverse Noise", "Elevation Noise"};
    for (int i = 0; i < 3; ++i) {
      auto* source = w.make(names[i], &root)->addComponent<eng::AudioSource>();
      source->clip = eng::Asset<eng::AudioClip>(&noise);
      source->loop = true;
      *sounds[i] = source;
    }
    gun->obstacleMask = eng::layerMask({"Default"});
    gun->rotationSpeed = 25;
    if (setup.shellTemplate) {
      eng::Object* shell = w.make("Shell Template");
      // Parked far below the ground, away from the gun, its predicted path and the obstacle
      // probes.
      shell->transform().setPosition({0, -50, 0});
      gun->artilleryProjectileTemplate = shell->addComponent<ArtilleryProjectile>();
    }
    if (setup.rigidBody) {
      auto* body = root.addComponent<eng::RigidBody>();
      // Kinematic means that the controller moves the gun itself. The tests read a body that is no
      // longer kinematic as the sign that the physics fall has begun.
      body->setKinematic(true);
      auto* collider = root.addComponent<eng::BoxCollider>();
      collider->setTrigger(true);
      gun->_RB = body;
    }
    if (setup.probes) {
      for (const float x : {-0.95f, 0.95f}) {
        eng::Object* probe = w.make("Probe " + std::to_string(x), &root);
        probe->transform().setLocalPosition({x, 0.6f, 0});
        gun->_backwardCollisionPoints.emplace_back(probe);
      }
      eng::Object* box = w.make("Probe Box", &root);
      // Turned by -90 degrees, the box's forward axis points to the gun's left. That is the side
      // the trail swings to when the gun turns right.
      box->transform().setLocalPose({0, 0.5f, -2.3f}, eng::math::euler(0, -90, 0));
      box->transform().setLocalScale({0.3f, 0.4f, 0.3f});
      gun->_collisionBoxes.emplace_back(box);
    }
    // The character and the controller refer to each other, and both links are set here; the
    // tipping and empty-crew tests use this character as the one being played.
    if (auto* body = root.getComponent<SoldierWW1_FPS>(); !body) {
      auto* fps = root.addComponent<SoldierWW1_FPS>();
      fps->_IsArtillery = true;
      fps->_FpsController = gun;
      gun->_Soldier = fps;
    }
  }
};

std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>> crewOf(GunWorld& w) { return {w.member("A"), w.member("B")}; }

// Both members to their aim posts and the gun laying.
void reachAiming(GunWorld& w) {
  // The members' states must be set before the hand-over, because SetArtillerymen derives the
  // gun's starting state from them.
  for (const char* name : {"A", "B"}) w.member(name)->SetCrewState(CrewState::MovingToAim);
  w.gun().SetArtillerymen(crewOf(w));
  // 400 steps are 6.25 s at 64 steps a second. A failed assertion leaves only this helper, not the
  // test that called it.
  ASSERT_TRUE(w.stepUntil([&] { return w.gun().artilleryState == CrewState::Aiming; }, 400));
}

TEST(FpsArtillery, StartsFromTheCrewStatesItIsHandedTheSecondDeciding) {
  struct Case {
    CrewState first, second;
    CrewState start;
  };
  // The mixed rows show who decides: Reloading with AtPosition gives MovingToIdle as the second
  // member asks, and AtPosition with MovingToReload gives MovingToAim, again from the second.
  const Case cases[] = {
      {CrewState::MovingToAim, CrewState::MovingToAim, CrewState::MovingToAim},
      {CrewState::AtPosition, CrewState::AtPosition, CrewState::MovingToIdle},
      {CrewState::Reloading, CrewState::AtPosition, CrewState::MovingToIdle},
      {CrewState::AtPosition, CrewState::MovingToReload, CrewState::MovingToAim},
      {CrewState::Idle, CrewState::Idle, CrewState::MovingToIdle},
      {CrewState::Firing, CrewState::Defending, CrewState::MovingToIdle},
  };
  for (const Case& c : cases) {
    GunWorld w;
    w.begin();
    w.member("A")->SetCrewState(c.first);
    w.member("B")->SetCrewState(c.second);
    w.gun().SetArtillerymen(crewOf(w));
    EXPECT_EQ(w.gun().artilleryState, c.start) << static_cast<int>(c.first) << "/" << static_cast<int>(c.second);
    ASSERT_EQ(w.gun().GetCrewMembers().size(), 2u);
    // The hand-over works both ways: the member must also point back at the controller.
    EXPECT_EQ(w.member("A")->_MyFpsController.get(), &w.gun());
  }
  // A missing second member leaves it to the first.
  GunWorld w;
  w.begin();
  w.member("A")->SetCrewState(CrewState::MovingToAim);
  // The empty entry is dropped from the list rather than kept as a gap, so the size below is 1.
  w.gun().SetArtillerymen({w.member("A"), nullptr});
  EXPECT_EQ(w.gun().artilleryState, CrewState::MovingToAim);
  EXPECT_EQ(w.gun().GetCrewMembers().size(), 1u);
}

TEST(FpsArtillery, TheAnchorKeyActsOnlyInIdleAimingAndReloading) {
  struct Case {
    CrewState from, to;
  };
  const Case cases[] = {{CrewState::Idle, CrewState::MovingToAim},     {CrewState::Aiming, CrewState::MovingToIdle},
                        {CrewState::Reloading, CrewState::MovingToIdle}, {CrewState::MovingToAim, CrewState::MovingToAim},
                        {CrewState::MovingToIdle, CrewState::MovingToIdle}};
  for (const Case& c : cases) {
    GunWorld w;
    w.begin();
    w.gun().SetArtillerymen(crewOf(w));
    // Written after the hand-over, which would otherwise replace it with a state taken from the
    // crew.
    w.gun().artilleryState = c.from;
    // The crew far off their posts: no state moves on by itself this frame.
    for (const char* name : {"A", "B"}) w.member(name)->IsInPosition = false;
    w.keys().tapKey(eng::Key::T);
    w.step();
    EXPECT_EQ(w.gun().artilleryState, c.to) << static_cast<int>(c.from);
  }
}

TEST(FpsArtillery, AimsOnceTheCrewStandsFiresOneShellAndReloadsForItsDuration) {
  GunWorld w;
  w.begin();
  reachAiming(w);
  EXPECT_TRUE(w.member("A")->IsInPosition && w.member("B")->IsInPosition);

  // The counter is static and carries over from earlier tests, so only its increase is checked.
  const int fired = SavedValues::_FpsShotsFired;
  w.barrel()->transform().setLocalEulerAngles({-20, 0, 0});
  // Direction and place are read before the shot, as the frame that fires also runs the rest of
  // the gun's update.
  const eng::Vec3 forward = w.muzzle()->transform().forward();
  const eng::Vec3 at = w.muzzle()->transform().position();
  w.keys().tapKey(eng::Key::Space);
  w.step();
  EXPECT_EQ(w.gun().artilleryState, CrewState::Reloading);
  EXPECT_EQ(SavedValues::_FpsShotsFired, fired + 1);
  ASSERT_EQ(w.shells(), 1);
  for (const ArtilleryProjectile* p : eng::findObjectsOfType<ArtilleryProjectile>()) {
    if (!p->isInitialized) continue;
    EXPECT_TRUE(p->_IsOwnedByFpsPlayer);
    EXPECT_EQ(p->shooterTransform.get(), &w.gun().object());
    // One frame of flight since the launch.
    EXPECT_LT(eng::math::distance(p->previousPosition, at), 0.01f);
    // Only the horizontal parts are compared, because gravity may already have changed the
    // vertical one. At 20 degrees of elevation the forward part is about 0.94 x 65 = 61.
    EXPECT_NEAR(p->velocity.x, forward.x * 65, 0.01f);
    EXPECT_NEAR(p->velocity.z, forward.z * 65, 0.01f);
  }
  // The loader is list member 0; the shot's frame counts toward the reload.
  EXPECT_EQ(w.member("A")->crewState(), CrewState::MovingToReload);
  const float shotFrame = w.gun().shootTimer;
  EXPECT_GT(shotFrame, 0);
  // The remaining time in steps of 1/64 s, rounded up. The small deduction absorbs float error:
  // 191.0004 becomes 191 steps instead of 192.
  const int frames = static_cast<int>(std::ceil((w.gun().reloadDuration - shotFrame) * 64 - 1e-3f));
  // One step short of the end, to show that the reload does not finish early; the single step
  // after it must finish it.
  w.step(frames - 1);
  EXPECT_EQ(w.gun().artilleryState, CrewState::Reloading);
  w.keys().tapKey(eng::Key::Space);  // no shot while reloading
  w.step();
  EXPECT_EQ(w.gun().artilleryState, CrewState::Aiming);
  EXPECT_EQ(w.shells(), 1);
}

TEST(FpsArtillery, WithoutAShellTemplateTheShotIsLoggedAndTheGunStillReloads) {
  GunWorld w({.shellTemplate = false});
  w.begin();
  reachAiming(w);
  eng::LogCapture capture;
  // Called directly instead of through the key, so the message falls within the capture and the
  // state can be checked without a step.
  w.gun().PlayerFiring();
  EXPECT_TRUE(capture.contains(eng::LogLevel::Error, "Artillery projectile prefab is not set on FpsController_Artillery!"));
  EXPECT_EQ(w.gun().artilleryState, CrewState::Reloading);
  EXPECT_EQ(w.shells(), 0);
}

TEST(FpsArtillery, LayingTraversesInAimingAndReloadingAndElevatesOnlyInAiming) {
  GunWorld w;
  w.begin();
  reachAiming(w);
  w.keys().keyDown(eng::Key::D);
  w.keys().keyDown(eng::Key::W);
  // Five seconds, long enough for both axes to run into their stops; the exact values below are
  // the limits, not a rate.
  w.step(64 * 5);
  // Brings angles into a signed range, so that a barrel at 300 degrees reads as -60 and can be
  // compared with its limit.
  const auto yaw = [&] { return FpsController_Tank::NormalizeAngle(w.carriage()->transform().localEulerAngles().y); };
  const auto pitch = [&] { return FpsController_Tank::NormalizeAngle(w.barrel()->transform().localEulerAngles().x); };
  EXPECT_NEAR(yaw(), 22, 1e-3f);
  EXPECT_NEAR(pitch(), -60, 1e-3f);
  EXPECT_NEAR(w.gun().GetRotationSide(), 2 * 27, 1e-3f);
  EXPECT_TRUE(w.gun().horizontalRotationAudioSource->isPlaying());
  EXPECT_TRUE(w.gun().verticalRotationAudioSource->isPlaying());
  w.keys().keyUp(eng::Key::W);
  w.keys().keyUp(eng::Key::D);
  w.keys().keyDown(eng::Key::S);
  // From -60 to 5 is 65 degrees in two seconds, so this also requires an elevation rate of at
  // least 32.5 degrees a second.
  w.step(64 * 2);
  EXPECT_NEAR(pitch(), 5, 1e-3f);
  w.keys().keyUp(eng::Key::S);
  // The gun itself stayed where it stood.
  EXPECT_NEAR(w.root().position().x, 40, 1e-3f);

  w.gun().PlayerFiring();
  ASSERT_EQ(w.gun().artilleryState, CrewState::Reloading);
  w.keys().keyDown(eng::Key::A);
  // W is held together with A, so that the unchanged pitch shows a refused input and not a missing
  // one.
  w.keys().keyDown(eng::Key::W);
  w.step(32);
  EXPECT_LT(yaw(), 22);
  EXPECT_NEAR(pitch(), 5, 1e-3f) << "no elevation while reloading";
  EXPECT_TRUE(w.gun().horizontalRotationAudioSource->isPlaying());
  EXPECT_FALSE(w.gun().verticalRotationAudioSource->isPlaying());
  w.keys().keyUp(eng::Key::A);
  // A released key shows only from the next input sample on, hence a second step before the sound
  // has to be silent.
  w.step(2);
  EXPECT_FALSE(w.gun().horizontalRotationAudioSource->isPlaying());
}

TEST(FpsArtillery, ThePredictedPathShowsOnlyInAimingFromTheMuzzleToTheFirstObstacle) {
  GunWorld w;
  w.begin();
  eng::LineRenderer* line = w.gun().trajectoryLine.get();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->object().name(), "TrajectoryLine");
  EXPECT_FLOAT_EQ(line->startWidth, 0.23f);
  EXPECT_FLOAT_EQ(line->endWidth, 0.7f);
  EXPECT_FLOAT_EQ(line->endColor.a, 0.1f);
  EXPECT_FALSE(line->castShadows || line->receiveShadows);
  w.gun().SetArtillerymen(crewOf(w));
  w.step();
  EXPECT_FALSE(line->enabled());

  reachAiming(w);
  w.step();
  EXPECT_TRUE(line->enabled());
  ASSERT_GE(line->positionCount(), 2);
  EXPECT_LT(eng::math::distance(line->position(0), w.muzzle()->transform().position()), 1e-3f);
  // On open ground the path ends on the ground.
  EXPECT_NEAR(line->position(line->positionCount() - 1).y, 0, 0.05f);

  // The near face is at 30 - 0.5 = 29.5, where the path must now end. The point count is read
  // again below, because a shorter path can have fewer points.
  w.box("Wall", {40, 5, 30}, {20, 10, 1}, false);
  w.step();
  const eng::Vec3 end = line->position(line->positionCount() - 1);
  EXPECT_NEAR(end.z, 29.5f, 0.05f);

  w.gun().PlayerFiring();
  w.step();
  EXPECT_FALSE(line->enabled()) << "hidden while reloading";
}

TEST(FpsArtillery, DrivingApproachesHalfTheInputAtItsAccelerationAndAWallStopsIt) {
  GunWorld w({.probes = true});
  w.begin();
  w.gun().SetArtillerymen(crewOf(w));
  // Set directly to skip the walk to the trail; the gun drives only in Idle.
  w.gun().SetArtilleryState(CrewState::Idle);
  w.keys().keyDown(eng::Key::W);
  w.step();  // the key shows from the next sample on
  float previous = w.gun()._currentMoveSpeed;
  for (int i = 0; i < 64; ++i) {
    w.step();
    const float speed = w.gun()._currentMoveSpeed;
    EXPECT_LE(speed, 1.0f + 1e-5f);
    // Each step adds 2/64 = 0.03125 until only the remainder to 1 is left. From rest that takes 32
    // steps, so the 64 passes cover both the climb and the steady speed.
    EXPECT_NEAR(speed - previous, std::min(2.0f / 64, 1.0f - previous), 1e-4f) << i;
    previous = speed;
  }
  EXPECT_NEAR(previous, 1, 1e-5f);
  EXPECT_TRUE(w.gun().wheelMovementAudioSource->isPlaying());
  // About half a second of speeding up and half a second at full speed give some 0.75, well above
  // this bound.
  EXPECT_GT(w.root().position().z, 0.4f);
  EXPECT_NEAR(w.root().position().y, 0.2f, 0.02f);

  // A wall less than a metre ahead of the wheel probes: the emergency brake, and the wheels stand.
  const float z = w.root().position().z;
  w.box("Wall", {40, 1, z + 1.2f}, {6, 2, 0.2f}, false);
  w.step();
  EXPECT_TRUE(w.gun().isBlocked);
  // The emergency brake takes 10/64 = 0.156 a step, five times the normal change, so 0.844 is left
  // after the first one and at most six more steps bring it to zero.
  EXPECT_NEAR(w.gun()._currentMoveSpeed, 1 - 10.0f / 64, 1e-4f);
  // Taken while the gun still has speed. An unchanged rotation ten steps later shows that blocked
  // wheels stop at once and do not run down with the speed.
  const eng::Quat wheel = w.leftWheel()->transform().localRotation();
  w.step(10);
  EXPECT_NEAR(w.gun()._currentMoveSpeed, 0, 1e-5f);
  EXPECT_LT(eng::math::angle(wheel, w.leftWheel()->transform().localRotation()), 1e-3f);
  EXPECT_FALSE(w.gun().wheelMovementAudioSource->isPlaying());
}

TEST(FpsArtillery, ABlockedBoxProbeStopsTheTurn) {
  GunWorld w({.probes = true});
  w.begin();
  w.gun().SetArtillerymen(crewOf(w));
  w.gun().SetArtilleryState(CrewState::Idle);
  w.step();
  w.keys().keyDown(eng::Key::D);
  w.step(32);
  EXPECT_GT(w.gun()._currentRotationSpeed, 5);
  // A post beside the trail on the side it swings to.
  const eng::Vec3 trail = w.root().transformPoint({0, 0.5f, -2.3f});
  // D turns the gun to the right, which swings the trail to the left, so the post goes on the
  // negative right side, where the box probe looks.
  w.box("Post", trail - w.root().right() * 0.9f, {0.3f, 2, 0.3f}, false);
  w.step();
  EXPECT_TRUE(w.gun().rotationBlocked);
  const float yaw = w.root().eulerAngles().y;
  w.step(10);
  EXPECT_NEAR(w.gun()._currentRotationSpeed, 0, 1e-4f);
  // The rotation speed needs a few steps to reach zero, which is why up to 1.5 degrees of further
  // turn is accepted.
  EXPECT_NEAR(eng::math::deltaAngle(yaw, w.root().eulerAngles().y), 0, 1.5f);
}

TEST(FpsArtillery, LiesOnATiltedPlaneAtTheHighestContactWithThePlanesTilt) {
  GunWorld w;
  w.begin();
  // A ramp rising 10 degrees toward +Z under the gun, clear of the flat ground.
  w.box("Ramp", {40, 1, 0}, {10, 0.2f, 20}, true, {-10, 0, 0});
  reachAiming(w);
  w.step(128);
  float highest = -1e9f;
  for (const eng::Ref<eng::Object>& p : w.gun().groundRaycastPoints) {
    const eng::Vec3 at = p->transform().position();
    // Cast from 50 above each point, so that the ramp is found even if the point lies inside it;
    // the mask keeps to ground.
    const auto hit = eng::physics().raycast(at + eng::Vec3{0, 50, 0}, -eng::math::kUp, 100, eng::layerMask({"Terrain"}));
    ASSERT_TRUE(hit);
    // The height the gun's origin would need for this point to touch: with the origin 0.3 above
    // the point and ground at 0.9 that is 1.2. The largest wins, as any lower pose would sink that
    // point into the ramp.
    highest = std::max(highest, w.root().position().y - at.y + hit->point.y);
  }
  const eng::Vec3 up = w.root().up();
  EXPECT_NEAR(eng::math::angle(up, eng::math::kUp), 10, 0.3f) << up.x << " " << up.y << " " << up.z;
  // The ramp rises toward +Z, so its normal leans back, by about -sin 10 = -0.17. This catches a
  // tilt of the right size in the wrong direction.
  EXPECT_LT(up.z, 0);
  EXPECT_NEAR(w.root().position().y, highest + 0.2f, 0.02f);
}

TEST(FpsArtillery, AStepAboveTheClimbLimitSendsTheBodyToTheFallOrDropsTheMove) {
  for (const bool withBody : {true, false}) {
    GunWorld w({.rigidBody = withBody});
    w.begin();
    w.gun().SetArtillerymen(crewOf(w));
    w.gun().SetArtilleryState(CrewState::Idle);
    w.step();
    // A block higher than the limit just in front of the wheels. (The driving probe starts 1 m above its
    // point, so the limit is lowered below that for the block to be seen at all.)
    w.gun().maxClimbHeight = 0.5f;
    // The block's top is at 0.4 + 0.4 = 0.8, above the limit of 0.5, and its front face is at 2 -
    // 1.5 = 0.5, just past the front ground points at 0.2.
    w.box("Block", {40, 0.4f, 2.0f}, {6, 0.8f, 3}, true);
    w.keys().keyDown(eng::Key::W);
    w.step(64);
    if (withBody) {
      EXPECT_FALSE(w.gun()._RB->isKinematic()) << "the physics fall has the gun";
    } else {
      // On top of the block the gun would stand at about 1, so the two bounds together rule out
      // both climbing it and driving into it.
      EXPECT_LT(w.root().position().z, 0.6f) << "no climb";
      EXPECT_LT(w.root().position().y, 0.5f);
    }
  }
}

TEST(FpsArtillery, OverAnEdgeItFallsAndAdaptsAgainOnGround) {
  for (const bool withBody : {true, false}) {
    GunWorld w({.rigidBody = withBody});
    w.begin();
    w.gun().SetArtillerymen(crewOf(w));
    w.gun().SetArtilleryState(CrewState::Idle);
    w.step();
    // Lift the gun onto a 12 m cliff whose edge is 1 m ahead of the wheels, then drive off it.
    if (withBody) w.gun()._RB->setFreezeRotation(true);
    w.box("Cliff", {40, 6, -5}, {8, 12, 12}, true);
    // The cliff's top is at 6 + 6 = 12, and 0.2 is the height at which the gun rests above ground,
    // so it starts at rest and not in a fall.
    w.root().setPosition({40, 12.2f, 0});
    w.step(4);
    w.keys().keyDown(eng::Key::W);
    bool fell = false;
    for (int i = 0; i < 64 * 8 && !fell; ++i) {
      w.step();
      // The gun may be destroyed during the drive, and the next line would then follow an empty
      // pointer.
      ASSERT_NE(w.playersGun(), nullptr);
      // Each variant has its own sign of falling: the body handed to physics, or the controller's
      // own downward velocity.
      fell = withBody ? !w.gun()._RB->isKinematic() : w.gun()._verticalVelocity < 0;
    }
    EXPECT_TRUE(fell) << withBody;
    w.keys().keyUp(eng::Key::W);
    // Three seconds leave room for the 12 m drop, about 1.6 s in free fall, and for settling on
    // the ground.
    w.step(64 * 3);
    ASSERT_NE(w.playersGun(), nullptr);
    EXPECT_NEAR(w.root().position().y, 0.2f, 0.1f) << withBody;
    if (withBody) {
      // Kinematic again means that the controller has taken the pose back from physics after the
      // landing.
      EXPECT_TRUE(w.gun()._RB->isKinematic());
    }
    EXPECT_TRUE(std::isfinite(w.root().rotation().w));
  }
}

TEST(FpsArtillery, UnderARoofWithGroundHighAboveAdaptationStopsForGood) {
  GunWorld w;
  w.begin();
  // The roof is on the ground layer and spans z -5.5 to 2.5, over all four ground points. Its top
  // at 3.1 is thus a candidate for ground, and the gun must stay below 0.5 instead of being lifted
  // onto it.
  w.box("Roof", {40, 3, -1.5f}, {8, 0.2f, 8}, true);
  reachAiming(w);
  w.step(10);
  EXPECT_TRUE(w.gun().skipAdjustment);
  EXPECT_LT(w.root().position().y, 0.5f);
}

TEST(FpsArtillery, DegenerateContactsLeaveAFinitePose) {
  GunWorld w;
  w.begin();
  // Every ground point on one spot.
  for (const eng::Ref<eng::Object>& p : w.gun().groundRaycastPoints) p->transform().setLocalPosition({0, 0, 0});
  reachAiming(w);
  w.step(32);
  // Four points on one spot span no plane, so a normal computed from them has no length, and
  // normalising it could put NaN into the pose. The gun must stay upright instead.
  const eng::Quat q = w.root().rotation();
  EXPECT_TRUE(std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
  EXPECT_TRUE(std::isfinite(w.root().position().y));
  EXPECT_LT(eng::math::angle(w.root().up(), eng::math::kUp), 1e-3f);
}

TEST(FpsArtillery, TippingOverKillsTheCrewAndTheBodyWithinTheCheckPeriod) {
  GunWorld w;
  w.begin();
  reachAiming(w);
  // The take-over is skipped, so the mode and the played character are set by hand; without them
  // the return to Strategy below would prove nothing.
  w.modes()->_GameMode = GlobalEnums::GameMode::Fps;
  w.modes()->_PlayingFpsCharacter = w.gun().getComponent<SoldierWW1_FPS>();
  // References are taken before the gun tips, as the objects may be gone afterwards. The checks
  // accept both outcomes, destroyed or still there but dead.
  const eng::Ref<SoldierWW1_FPS> body = w.gun().getComponent<SoldierWW1_FPS>();
  const eng::Ref<SoldierWW1_ArtilleryCrew> a = w.member("A"), b = w.member("B");
  w.root().setRotation(eng::math::euler(0, 0, 70));
  // Set to a known value, so the result does not depend on how far the timer ran while the crew
  // walked to its posts.
  w.gun()._CheckMaximalRotationTimer = 0;
  w.gun().groundAdaptationSpeed = 0;  // the ground does not set it upright first
  w.step(10);  // 0.156 s
  EXPECT_TRUE(!a || !a->_IsAlive);
  EXPECT_TRUE(!b || !b->_IsAlive);
  EXPECT_TRUE(!body || !body->_IsAlive);
  EXPECT_EQ(w.modes()->_GameMode, GlobalEnums::GameMode::Strategy);
}

TEST(FpsArtillery, AnEmptyCrewHandsTheGunBackInTheSameLateStep) {
  GunWorld w;
  w.begin();
  w.modes()->_GameMode = GlobalEnums::GameMode::Fps;
  w.modes()->_PlayingFpsCharacter = w.gun().getComponent<SoldierWW1_FPS>();
  reachAiming(w);
  w.member("A")->Die(GlobalEnums::TypeOfDamage::Normal);
  w.step();
  // One survivor is enough to keep the player on the gun; only the second death may end it.
  EXPECT_EQ(w.modes()->_GameMode, GlobalEnums::GameMode::Fps);
  w.member("B")->Die(GlobalEnums::TypeOfDamage::Normal);
  w.step();
  EXPECT_EQ(w.modes()->_GameMode, GlobalEnums::GameMode::Strategy);
}

TEST(FpsArtillery, TheStateButtonTogglesTheAnchorAndShowsTheSideOfTheCycle) {
  GunWorld w;
  w.begin();
  reachAiming(w);
  eng::Object* holder = w.runtime().createObject("State Button");
  // Inactive while it is being assembled, so that the button's activation code runs only once the
  // icons are assigned.
  holder->setActive(false);
  auto* button = holder->addComponent<ArtilleryStateButton>();
  eng::Object* aimSide = w.runtime().createObject("Aim Side", holder);
  eng::Object* movingSide = w.runtime().createObject("Moving Side", holder);
  button->_IconState1 = aimSide;
  button->_IconState2 = movingSide;
  holder->setActive(true);
  ASSERT_EQ(button->_FpsControllerArtillery.get(), &w.gun()) << "found in the scene";
  EXPECT_TRUE(aimSide->activeSelf());
  EXPECT_FALSE(movingSide->activeSelf());
  // No step is run after the press: the gun's state and both icons must change within the call.
  button->PressArtilleryStateButton();
  EXPECT_EQ(w.gun().artilleryState, CrewState::MovingToIdle);
  EXPECT_FALSE(aimSide->activeSelf());
  EXPECT_TRUE(movingSide->activeSelf());

  // Beside any other first-person controller the button takes itself away.
  eng::Object* other = w.runtime().createObject("Rifleman Controller");
  auto* rifleman = other->addComponent<FpsController>();
  // Switched off and on again to repeat the activation check, this time with another kind of
  // controller assigned.
  holder->setActive(false);
  button->_FpsController = rifleman;
  holder->setActive(true);
  EXPECT_FALSE(holder->activeSelf());
}

}  // namespace
}  // namespace game
