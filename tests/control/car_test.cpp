// The drivable car built in code: pedals into throttle, brake and reversing; drive torque by speed and
// its share per wheel; handbrake, traction control and anti-lock braking; steering; impact and skid
// sounds; lights; exit points; and the chase camera.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "control/car_light_manager.hpp"
#include "control/drop_in_engine_audio.hpp"
#include "control/fps_car.hpp"
#include "control/orbit_chase_camera.hpp"
#include "control/realistic_car_controller.hpp"
#include "core/saved_values.hpp"
#include "engine/app/app.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/suspension_wheel.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {
namespace {

constexpr float kDt = 0.02f;  // one physics step per frame

// Runs in the physics step after the car's, before the wheels step: what the car handed each wheel, and
// the ground hit the car read to do it.
class WheelProbe : public eng::Component {
 public:
  // Must be set before the first physics step, since onPhysicsStep uses it unchecked;
  // CarWorld::car does so right after adding the probe.
  RealisticCarController* car = nullptr;
  float motor[4] = {}, brake[4] = {}, slip[4] = {};
  float speedKmh = 0;
  void onPhysicsStep() override {
    speedKmh = car->speedKmh;
    for (int i = 0; i < 4; ++i) {
      const eng::SuspensionWheel* w = car->wheels[size_t(i)]->collider.get();
      // A wheel without a collider keeps its starting zeros.
      if (!w) continue;
      motor[i] = w->motorTorque;
      brake[i] = w->brakeTorque;
      eng::WheelHit hit;
      // A wheel in the air has no ground hit and counts as not slipping.
      slip[i] = w->getGroundHit(hit) ? hit.forwardSlip : 0;
    }
  }
};

// A small world with input, physics and, if asked, a ground. The app owns the objects, so the raw
// pointers kept here and handed out are good only while this world lives.
class CarWorld {
 public:
  explicit CarWorld(bool ground = true) {
    eng::AppConfig cfg;
    cfg.frameDt = kDt;
    cfg.seed = 3;
    app_ = std::make_unique<eng::App>(cfg);
    app_->start();
    runtime().addSystem(std::make_unique<eng::Input>(), eng::kInputOrder);
    // The tests put cars on layer 9, and the impact sound rule goes by this name, so it is set
    // before a car is built.
    runtime().layers().setName(9, "FPScar");
    eng::PhysicsWorld::of(runtime());
    if (ground) {
      // The box is 1 high and centred at -0.5, which puts its top at y = 0, the level car heights
      // are counted from.
      eng::Object* g = object("Ground", {0, -0.5f, 0});
      g->addComponent<eng::BoxCollider>()->setSize({400, 1, 400});
    }
  }
  ~CarWorld() { app_.reset(); }

  eng::Runtime& runtime() { return app_->runtime(); }
  void step(int frames = 1) { app_->run(frames); }
  // Rounds instead of truncating, because the float quotient can fall just short of a whole
  // number: 0.3 s must be 15 frames, not 14.
  void seconds(float s) { step(int(std::lround(s / kDt))); }
  // The position is set after parenting and is a world position even for a child, which is why the
  // wheels below set their local position separately.
  eng::Object* object(const std::string& name, const eng::Vec3& at = {0, 0, 0}, eng::Object* parent = nullptr) {
    eng::Object* o = runtime().createObject(name, parent);
    o->transform().setPosition(at);
    return o;
  }

  // A 1000 kg car on four wheels with the given controller settings applied before it is created.
  RealisticCarController* car(const std::function<void(RealisticCarController&)>& tune = {}, float height = 0.8f,
                              bool gravity = true) {
    carObject = object("Car", {0, height, 0});
    carObject->setLayer(9);
    auto* body = carObject->addComponent<eng::RigidBody>();
    body->setMass(1000);
    body->setUseGravity(gravity);
    body->setCenterOfMass({0, 0.3f, 0});  // the offset below brings it to the box centre
    eng::Object* hull = object("Hull", {0, height + 0.3f, 0}, carObject);
    hull->setLayer(9);
    hull->addComponent<eng::BoxCollider>()->setSize({1.8f, 0.6f, 4});
    relay = hull->addComponent<CarColliderPlaysSound>();
    const eng::Vec3 at[4] = {{-0.8f, 0.1f, 1.3f}, {0.8f, 0.1f, 1.3f}, {-0.8f, 0.1f, -1.3f}, {0.8f, 0.1f, -1.3f}};
    eng::SuspensionWheel* colliders[4];
    // Index order is front left, front right, rear left, rear right, here and in the pointer array
    // below. The probe's arrays and the tests' wheel numbers rely on it.
    for (int i = 0; i < 4; ++i) {
      eng::Object* w = object("Wheel" + std::to_string(i), {0, 0, 0}, carObject);
      w->transform().setLocalPosition(at[i]);
      colliders[i] = w->addComponent<eng::SuspensionWheel>();
      colliders[i]->radius = 0.35f;
      visuals[i] = object("Visual" + std::to_string(i), {0, 0, 0}, carObject);
    }
    // Made inactive so that the fields are in place before its creation runs, as content would have them.
    carObject->setActive(false);
    auto* c = carObject->addComponent<RealisticCarController>();
    Wheel* wheels[4] = {&c->frontLeft, &c->frontRight, &c->rearLeft, &c->rearRight};
    for (int i = 0; i < 4; ++i) {
      wheels[i]->collider = colliders[i];
      wheels[i]->visual = visuals[i];
      wheels[i]->canSteer = i < 2;
    }
    c->_DropInEngineAudio = carObject->addComponent<DropInEngineAudio>();
    // The sound template waits under an inactive holder, so it is not active in the hierarchy and
    // hitSounds counts only its copies.
    eng::Object* templates = object("Templates");
    templates->setActive(false);
    hitTemplate = object("Hit Sound Template", {0, 0, 0}, templates);
    c->_CarHitSound = hitTemplate;
    // Runs after the defaults are in place and before the car is activated, so a test can override
    // a setting or take a collider away and the creation code sees the result.
    if (tune) tune(*c);
    relay->_RealisticCarController = c;
    carObject->setActive(true);
    // The probe is made after the car so that its physics step comes after the car's and reads
    // this step's torques, not the last one's.
    probe = object("Probe")->addComponent<WheelProbe>();
    probe->car = c;
    return c;
  }
  // Counts played impact sounds by looking for active copies, which keep the template's name. The
  // object list can hold empty entries, hence the null check.
  int hitSounds() {
    int n = 0;
    for (eng::Object* o : runtime().objects())
      if (o && o->name() == "Hit Sound Template" && o->activeInHierarchy()) ++n;
    return n;
  }

  eng::Object* carObject = nullptr;
  eng::Object* hitTemplate = nullptr;
  eng::Object* visuals[4] = {};
  CarColliderPlaysSound* relay = nullptr;
  WheelProbe* probe = nullptr;

 private:
  std::unique_ptr<eng::App> app_;
};

// With the helpers off, the expected torques and brakes follow from pedal, speed and settings
// alone, with no slip term.
void noHelpers(RealisticCarController& c) { c.enableHelpers = false; }

// A car floating free at a set speed: the drive logic without ground in the way.
struct Floating {
  CarWorld w{false};
  RealisticCarController* car;
  // Without ground or gravity nothing slows the car, so the speed set here still holds when the
  // drive torque is read. The speed is given in km/h and stored in m/s; the first step lets the
  // controller take it in.
  explicit Floating(float forwardKmh) {
    car = w.car(noHelpers, 5, false);
    car->rb->setVelocity({0, 0, forwardKmh / 3.6f});
    w.step();
  }
  // Writes the axis directly, past keyboard and overlay, and leaves the car stepped so that the
  // probe can be read at once.
  void pedal(float vertical, int frames = 2) {
    car->_VertAxis = vertical;
    w.step(frames);
  }
};

TEST(Car, CreationMarksTheDrivenWheelsAndNamesWheelsWithoutACollider) {
  struct Case {
    DriveType type;
    bool driven[4];
  } cases[] = {{DriveType::FWD, {true, true, false, false}},
               {DriveType::RWD, {false, false, true, true}},
               {DriveType::AWD, {true, true, true, true}}};
  for (const Case& c : cases) {
    CarWorld w;
    auto* car = w.car([&](RealisticCarController& r) { r.driveType = c.type; });
    for (int i = 0; i < 4; ++i) EXPECT_EQ(car->wheels[size_t(i)]->isDriven, c.driven[i]) << int(c.type) << " " << i;
    // The body starts with its centre of mass at 0.3, so 0 here means the controller's offset of
    // -0.3 was applied once.
    EXPECT_FLOAT_EQ(car->rb->centerOfMass().y, 0);  // moved down by the offset
  }
  CarWorld w;
  // The capture starts before the car is made, because the message is written during its creation.
  eng::LogCapture log;
  w.car([](RealisticCarController& r) {
    // Clears the collider that CarWorld::car has just assigned, and names the wheel so that the
    // message can be matched word for word.
    r.rearRight.collider = nullptr;
    r.rearRight.name = "RR";
  });
  w.step(10);  // the step skips it
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text, "Wheel 'RR' nemá přiřazený WheelCollider.");
}

TEST(Car, TheBackPedalReversesFromStandstillAndBrakesWhenRollingForward) {
  // At 0 km/h the torque curve gives 1, and the share that grows with speed is still at its
  // lowest, 0.35.
  const float share0 = 1 * 0.35f;  // torque curve and low-speed share at standstill
  {
    Floating f(0);
    f.pedal(-1);
    EXPECT_TRUE(f.car->isReversing);
    EXPECT_EQ(f.car->throttle, 1);
    EXPECT_EQ(f.car->brake, 0);
    // Reverse uses 0.8 of the 350 maximum: 350 * 0.8 * 0.35 is 98, split over two rear wheels and
    // negative, so -49 each. The front wheels get none, as the default drive is on the rear.
    EXPECT_NEAR(f.w.probe->motor[2], -350 * 0.8f * share0 / 2, 0.01f);
    EXPECT_EQ(f.w.probe->motor[0], 0);
    f.pedal(0);
    EXPECT_TRUE(f.car->isReversing) << "neutral keeps reversing";
    EXPECT_EQ(f.car->throttle, 0);
    f.pedal(1);
    EXPECT_FALSE(f.car->isReversing);
  }
  {
    // At 20 km/h forward the same pedal is the brake: the full 3000 on each of the four wheels and
    // no drive torque.
    Floating f(20);
    f.pedal(-1);
    EXPECT_FALSE(f.car->isReversing);
    EXPECT_EQ(f.car->brake, 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f.w.probe->brake[i], 3000) << i;
    EXPECT_EQ(f.w.probe->motor[2], 0);
  }
  {
    // Already reversing, faster than the threshold: still reverses.
    Floating f(0);
    f.pedal(-1);
    // Speed alone must not turn the pedal into a brake: at -20 km/h the car is already going the
    // way the pedal asks.
    f.car->rb->setVelocity({0, 0, -20 / 3.6f});
    f.pedal(-1);
    EXPECT_TRUE(f.car->isReversing);
    EXPECT_EQ(f.w.probe->brake[0], 0);
  }
}

TEST(Car, DriveTorqueFollowsTheSpeedCurveAndTheLowSpeedShareSplitOverTheDrivenWheels) {
  Floating f(10);
  f.pedal(1);
  // The low-speed share rises from 0.35 to 1 over the first 20 km/h. At 10 km/h it is halfway,
  // 0.675, so the two driven wheels together get 236.25 times the curve's value.
  const float expected = 350 * f.car->torqueBySpeed.evaluate(10) * (0.35f + 0.65f * 0.5f);
  EXPECT_NEAR(f.w.probe->speedKmh, 10, 0.01f);
  EXPECT_NEAR(f.w.probe->motor[2] + f.w.probe->motor[3], expected, 0.05f);
  EXPECT_EQ(f.w.probe->motor[2], f.w.probe->motor[3]);
  EXPECT_EQ(f.w.probe->motor[0], 0);
  EXPECT_GT(f.car->torqueBySpeed.evaluate(10), 0.9f);  // the ease-in-out is flat at its start
  // Far up the speed range the curve has come down to its end value of 0.4.
  EXPECT_FLOAT_EQ(f.car->torqueBySpeed.evaluate(200), 0.4f);
  // The engine sound hears the pedal and the speed in metres per second.
  EXPECT_EQ(f.car->_DropInEngineAudio->throttle01, 1);
  EXPECT_NEAR(f.car->_DropInEngineAudio->speedMps, 10 / 3.6f, 0.01f);
}

TEST(Car, TheHandbrakeGivesNoDriveAndHoldsTheRearWheels) {
  Floating f(0);
  // With this off the pedal axes are not read, so the throttle, brake and handbrake set by hand
  // below stay as they are.
  f.car->useLegacyInput = false;
  f.car->throttle = 1;
  f.car->brake = 0.5f;
  f.car->handbrake = true;
  f.w.step(2);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.w.probe->motor[i], 0) << i;
  // The front wheels get half of 3000 from the brake pedal. The rear ones get the handbrake's 4000
  // in place of that 1500, not on top of it.
  EXPECT_EQ(f.w.probe->brake[0], 1500);
  EXPECT_EQ(f.w.probe->brake[2], 4000);
  EXPECT_EQ(f.w.probe->brake[3], 4000);
}

TEST(Car, TractionControlCutsTorqueByTheDrivenWheelsSlip) {
  CarWorld w;
  // Far more torque than the tyres can carry, so that the driven wheels spin and traction control
  // has something to cut.
  RealisticCarController* car = w.car([](RealisticCarController& r) { r.maxMotorTorque = 8000; });
  // Lets the car drop onto its wheels and settle before the pedal goes down.
  w.seconds(1.5f);
  car->_VertAxis = 1;
  w.seconds(0.3f);
  const WheelProbe& p = *w.probe;
  const float slip = car->averageDrivenSlip;
  ASSERT_GT(slip, car->tcSlipLimit) << "spinning wheels";
  // The cut grows from nothing at a slip of 0.18 to its full 60 percent at a slip of 1. A slip of
  // 0.59 gives k = 0.5, which leaves 70 percent of the torque.
  const float k = eng::math::clamp01((slip - 0.18f) / (1 - 0.18f));
  const float f = eng::math::clamp01(p.speedKmh / 20);
  const float raw = 8000 * car->torqueBySpeed.evaluate(p.speedKmh) * (0.35f + 0.65f * f);
  EXPECT_NEAR(p.motor[2] + p.motor[3], raw * (1 - k * 0.6f), 1);
}

TEST(Car, AntiLockBrakingEasesEachWheelsBrakeByItsForwardSlip) {
  CarWorld w;
  // Strong enough to lock the wheels at 12 m/s, so that they slip along the ground.
  RealisticCarController* car = w.car([](RealisticCarController& r) { r.maxBrakeTorque = 20000; });
  w.seconds(1.5f);
  car->rb->setVelocity({0, 0, 12});
  w.step();
  car->_VertAxis = -1;
  w.step(6);
  bool eased = false;
  for (int i = 0; i < 4; ++i) {
    // The probe's slip comes from the same ground hit the car used in this step, so the formula
    // can be checked wheel by wheel. A slip of 0.56 gives k = 0.5 and leaves 65 percent, 13000 of
    // 20000.
    const float s = std::fabs(w.probe->slip[i]);
    const float k = s > 0.12f ? eng::math::clamp01((s - 0.12f) / (1 - 0.12f)) : 0;
    EXPECT_NEAR(w.probe->brake[i], 20000 * (1 - k * 0.7f), 1) << i;
    eased = eased || k > 0;
  }
  // Without this the loop would also pass with no slip at all, when the brake is simply the full
  // 20000.
  EXPECT_TRUE(eased) << "locked wheels slip";
}

TEST(Car, TheSteerAngleMovesTowardTheCurvesTargetAtTheReturnSpeed) {
  Floating f(0);
  f.car->_HorAxis = 1;
  f.w.step();
  // The angle moves at 120 degrees a second, so one 0.02 s frame gives 2.4 degrees.
  EXPECT_NEAR(f.car->currentSteerAngle, 120 * kDt, 1e-4f);
  // 25 more frames could cover 60 degrees, so the angle must stop at the 30 degree lock and not
  // overshoot it.
  f.w.seconds(0.5f);
  EXPECT_NEAR(f.car->currentSteerAngle, 30, 1e-4f);
  EXPECT_NEAR(f.car->frontLeft.collider->steerAngle, 30, 1e-4f);
  EXPECT_EQ(f.car->rearLeft.collider->steerAngle, 0);
  // At 40 km/h the lock is 0.7 of the full one.
  f.car->rb->setVelocity({0, 0, 40 / 3.6f});
  f.w.seconds(0.5f);
  EXPECT_NEAR(f.car->currentSteerAngle, 30 * 0.7f, 0.05f);
  f.car->_HorAxis = -1;
  // From 21 degrees to -21 is 42 degrees, or 0.35 s at that rate, so a second is ample.
  f.w.seconds(1);
  EXPECT_NEAR(f.car->currentSteerAngle, -30 * 0.7f, 0.05f);
}

TEST(Car, ImpactSoundsAreSpacedAndAnotherCarsContactPlaysNone) {
  CarWorld w;
  RealisticCarController* car = w.car();
  w.step();
  car->RequestPlayCarHitSound({1, 2, 3});
  w.seconds(0.1f);
  // 0.1 s after the first sound this request is dropped, not put off: the count stays at 1. The
  // third comes 21 frames, 0.42 s, after the first and plays.
  car->RequestPlayCarHitSound({1, 2, 3});
  w.step();
  EXPECT_EQ(w.hitSounds(), 1);
  w.seconds(0.3f);
  car->RequestPlayCarHitSound({1, 2, 3});
  w.step();
  EXPECT_EQ(w.hitSounds(), 2);

  // Waits out the spacing first, so that only the other car's layer can be the reason for silence.
  // The contact is then made by hand and passed to the hull's relay.
  w.seconds(0.5f);
  eng::Object* other = w.object("Other Car");
  other->setLayer(9);
  auto* otherBox = other->addComponent<eng::BoxCollider>();
  eng::Contact contact;
  eng::ContactPoint point;
  point.otherCollider = otherBox;
  contact.points.push_back(point);
  w.relay->HandleHitFromParent(contact, point);
  w.step();
  EXPECT_EQ(w.hitSounds(), 2) << "an \"FPScar\" contact plays none";
}

TEST(Car, DrivingIntoAWallPlaysOneImpactSoundAndHushesTheSkid) {
  CarWorld w;
  RealisticCarController* car = w.car([](RealisticCarController& r) {
    r.enableHelpers = false;
    r.maxMotorTorque = 2000;
  });
  // The wall's near face is at z = 7.5 and the hull's front at 2, which leaves 5.5 m to gather
  // speed in.
  eng::Object* wall = w.object("Wall", {0, 1, 8});
  wall->addComponent<eng::BoxCollider>()->setSize({10, 2, 1});
  w.seconds(1.5f);
  car->_VertAxis = 1;
  w.seconds(4);
  // The car keeps pushing against the wall for the rest of the four seconds, and that lasting
  // contact must not play the sound again.
  EXPECT_EQ(w.hitSounds(), 1);
  EXPECT_FALSE(car->_CanDriftSound);
}

TEST(Car, TheSkidStartsAboveTheSlipThresholdAndWaitsOutASecondAfterAnImpact) {
  // Declared outside the loop so that it outlives each world whose audio source plays it.
  eng::AudioClip clip("skid", 5);
  for (bool impact : {false, true}) {
    SCOPED_TRACE(impact);
    CarWorld w;
    eng::AudioSource* skid = nullptr;
    RealisticCarController* car = w.car([&](RealisticCarController& r) {
      skid = r.object().addComponent<eng::AudioSource>();
      // Off, so that isPlaying tells only whether the controller started the skid.
      skid->playOnCreate = false;
      r._DriftSound = skid;
      r._DriftSoundVariants = {eng::Asset<eng::AudioClip>(&clip)};
    });
    w.seconds(1.5f);
    // The impact is fed straight to the controller as a contact of the car's own hull. The contact
    // is static because the lambda returns its address, and it is emptied before it is filled.
    if (impact) car->onContact(*[&] {
      static eng::Contact c;
      c.points.clear();
      eng::ContactPoint p;
      p.thisCollider = w.relay->object().getComponent<eng::Collider>();
      c.points.push_back(p);
      return &c;
    }());
    car->rb->setVelocity({1.5f, 0, 0});  // sliding sideways: slip above 0.5
    w.step(3);
    EXPECT_EQ(skid->isPlaying(), !impact);
    if (!impact) {
      // The pitch varies from one skid to the next, so only its range is checked.
      EXPECT_GE(skid->pitch, 0.95f);
      EXPECT_LE(skid->pitch, 1.04f);
      continue;
    }
    w.seconds(1);
    // The slide is started again because the tyres have long stopped the first one. More than a
    // second has now passed since the impact.
    car->rb->setVelocity({1.5f, 0, 0});
    w.step(3);
    EXPECT_TRUE(skid->isPlaying()) << "allowed again after a second";
  }
}

TEST(Car, LightsFollowTheTimeOfDayAndTheBackLightThePedal) {
  for (int dayTime : {0, 1}) {
    SCOPED_TRACE(dayTime);
    // These are global values, so they are set before the world is built. The time of day goes
    // back to 0 at the end of the test for those that follow.
    SavedValues::_LevelDayTime = dayTime;
    SavedValues::_QualityLevel = 3;
    CarWorld w;
    eng::Object* front = w.object("Front");
    // Starts switched off, so finding it active later shows that the light manager turned it on.
    front->setActive(false);
    auto* frontLight = front->addComponent<eng::Light>();
    eng::Object* back = w.object("Back");
    auto* backLight = back->addComponent<eng::Light>();
    eng::Object* lamp = w.object("Lamp");
    eng::Ref<CarLightManager> lights;
    RealisticCarController* car = w.car([&](RealisticCarController& r) {
      lights = r.object().addComponent<CarLightManager>();
      lights->_FrontLight = frontLight;
      lights->_BackLight = backLight;
      lights->_BackLightEmissiveObject = lamp;
      r._CarLightManager = lights;
    });
    w.step(2);
    if (dayTime == 1) {
      EXPECT_TRUE(front->activeSelf());
      EXPECT_EQ(frontLight->shadows, eng::LightShadows::Hard);
      // The back light and its glowing lamp go on with the back pedal and off again in the frame
      // after it is let go.
      car->_VertAxis = -1;
      w.step();
      EXPECT_TRUE(back->activeSelf());
      EXPECT_TRUE(lamp->activeSelf());
      car->_VertAxis = 0;
      w.step();
      EXPECT_FALSE(back->activeSelf());
      EXPECT_FALSE(lamp->activeSelf());
    } else {
      // On the other time of day both light objects are removed altogether. They are looked up by
      // name because the pointers taken above no longer lead to live objects.
      EXPECT_EQ(w.runtime().findByName("Front"), nullptr);
      EXPECT_EQ(w.runtime().findByName("Back"), nullptr);
      car->_VertAxis = -1;
      w.step();
      EXPECT_TRUE(lamp->activeSelf()) << "the lamp mesh still glows";
    }
  }
  SavedValues::_LevelDayTime = 0;
}

TEST(Car, TheFirstFreeExitInOrderIsChosenAndNoneWhenAllAreBlocked) {
  CarWorld w;
  eng::Object* carObject = w.object("Car");
  auto* car = carObject->addComponent<FpsCar>();
  eng::Object* left = w.object("Left", {-10, 0, 0});
  eng::Object* right = w.object("Right", {10, 0, 0});
  eng::Object* gone = w.object("Gone", {30, 0, 0});
  // The destroyed entry stands first on purpose: the search has to pass over it to reach the left
  // exit.
  car->leavePoints = {gone, left, right};
  w.runtime().destroy(gone);
  w.step();
  EXPECT_EQ(car->TryGetExitPoint(), left) << "a missing entry is skipped";
  // The crate hangs above the exit point, so the check has to cover the space a man needs there
  // and not just the spot on the ground. The second crate, at 3.5, tests this higher up.
  eng::Object* crate = w.object("Crate", {-10, 2, 0});
  crate->addComponent<eng::BoxCollider>();
  // A step is run after placing each crate so that the physics world knows it before the query.
  w.step();
  EXPECT_FALSE(car->IsFree(left->transform().position()));
  EXPECT_EQ(car->TryGetExitPoint(), right);
  w.object("Crate 2", {10, 3.5f, 0})->addComponent<eng::BoxCollider>();
  w.step();
  EXPECT_EQ(car->TryGetExitPoint(), nullptr);
  // With an empty mask neither crate counts, so the first living exit in the list wins again.
  car->blockingMask = 0;
  EXPECT_EQ(car->TryGetExitPoint(), left) << "only the blocking layers count";
}

// --- Chase camera ------------------------------------------------------------------------------------------

struct Chase {
  CarWorld w{false};
  eng::Object* target;
  eng::RigidBody* body;
  OrbitChaseCamera* cam;
  Chase() {
    target = w.object("Target", {0, 0, 0});
    body = target->addComponent<eng::RigidBody>();
    body->setUseGravity(false);
    target->addComponent<eng::SphereCollider>()->setRadius(0.1f);
    eng::Object* camObject = w.object("Chase Camera", {0, 3, -6}, target);
    camObject->addComponent<eng::Camera>();
    // Kept inactive until the targets are set, since a chase camera that starts without a target
    // logs an error and switches itself off.
    camObject->setActive(false);
    cam = camObject->addComponent<OrbitChaseCamera>();
    cam->target = target;
    cam->lookAtTarget = target;
    camObject->setActive(true);
    w.step();
  }
  // Measures from the point the camera orbits, 1.2 above the target's origin, not from the origin
  // itself.
  float distanceToPivot() const {
    return eng::math::distance(cam->transform().position(), target->transform().position() + eng::Vec3(0, 1.2f, 0));
  }
  // The pad is held for exactly one frame and then zeroed, so one call is one look movement and
  // the rest timer starts from there.
  void look(eng::Vec2 pad) {
    eng::Input::current()->setVirtualAxis("Touchpad", pad);
    w.step();
    eng::Input::current()->setVirtualAxis("Touchpad", {0, 0});
  }
};

TEST(ChaseCamera, StartsBehindTheTargetAtItsDistanceAndFollowsIt) {
  Chase c;
  // The camera was made as a child of the target and must cut loose, or the target's own turning
  // would carry it round.
  EXPECT_EQ(c.cam->transform().parent(), nullptr);
  EXPECT_NEAR(c.cam->yaw, 0, 1e-4f);
  EXPECT_NEAR(c.cam->pitch, 15, 1e-4f);
  EXPECT_NEAR(c.distanceToPivot(), 6, 0.01f);
  // At 15 degrees of pitch the level part of the 6 m arm is about 5.8 m, so z lies below -5.
  EXPECT_LT(c.cam->transform().position().z, -5);
  c.target->transform().setPosition({20, 0, 0});
  c.w.seconds(1);
  EXPECT_NEAR(c.distanceToPivot(), 6, 0.01f);
}

TEST(ChaseCamera, SwingsBehindOnlyWhenMovingAtFourKmhAfterTheLookPadRestedFor1point2Seconds) {
  struct Case {
    float speedKmh;
    float waitSeconds;
    bool swings;
  } cases[] = {{10, 1.0f, false}, {3, 2.0f, false}, {10, 2.0f, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.speedKmh);
    SCOPED_TRACE(k.waitSeconds);
    Chase c;
    SavedValues::_LookSensitivity = 1;
    // At a sensitivity of 1 the pad turns the camera 5 degrees a unit, so 18 units make 90.
    c.look({18, 0});  // 90 degrees round
    const float turned = c.cam->yaw;
    ASSERT_NEAR(turned, 90, 1e-3f);
    // The target moves along +z, so behind it means a yaw of 0.
    c.body->setVelocity({0, 0, k.speedKmh / 3.6f});
    c.w.seconds(k.waitSeconds);
    if (k.swings)
      EXPECT_LT(std::fabs(eng::math::deltaAngle(c.cam->yaw, 0)), 5);
    else
      EXPECT_NEAR(c.cam->yaw, turned, 1e-3f);
  }
}

TEST(ChaseCamera, AWallPullsItInButNeverNearerThanMinDistance) {
  struct Case {
    float wallZ;
    float expected;
  } cases[] = {{-4, 4 - 0.5f - 0.2f - 0.15f}, {-1.5f, 2.5f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.wallZ);
    Chase c;
    // A level arm at the wall's height makes the distance to the pivot equal to the distance along
    // z, so the expected values need no trigonometry.
    c.cam->pitch = 0;
    c.cam->pitchMin = 0;
    eng::Object* wall = c.w.object("Wall", {0, 1.2f, k.wallZ});
    wall->addComponent<eng::BoxCollider>()->setSize({10, 10, 1});
    c.w.seconds(0.5f);
    EXPECT_NEAR(c.distanceToPivot(), k.expected, 0.01f);
  }
}

TEST(ChaseCamera, TheLookPointLeadsWithForwardSpeedOnly) {
  Chase c;
  c.cam->lookPointSmoothTime = 1e-4f;  // no lag behind the moving target
  c.body->setVelocity({0, 0, 60 / 3.6f});
  c.w.seconds(1);
  const eng::Vec3 ahead = c.cam->lookPointCurrent - c.target->transform().position();
  // The lead is 2.8 m at 60 km/h. It is measured from the target's current position, so the
  // distance driven cancels out.
  EXPECT_NEAR(ahead.z, 0.8f * 3.5f, 0.05f);
  c.body->setVelocity({0, 0, -60 / 3.6f});
  c.w.seconds(1);
  EXPECT_NEAR((c.cam->lookPointCurrent - c.target->transform().position()).z, 0, 0.05f) << "not when reversing";
}

TEST(ChaseCamera, PitchAndZoomStayWithinTheirLimits) {
  Chase c;
  SavedValues::_LookSensitivity = 1;
  // Pushes far past the limit, so the exact comparison shows a clamp and not a lucky sum.
  c.look({0, -100});  // the pad pulled down pitches up
  EXPECT_EQ(c.cam->pitch, 60);
  c.look({0, 100});
  EXPECT_EQ(c.cam->pitch, -10);
  eng::ScriptedInput& in = eng::Input::current()->scripted();
  // A negative scroll moves out to the 12 limit and a positive one in to 2.5; one more notch
  // inward must leave it there.
  in.scroll({0, -50});
  c.w.step();
  EXPECT_EQ(c.cam->distance, 12);
  in.scroll({0, 50});
  c.w.step();
  EXPECT_EQ(c.cam->distance, 2.5f);
  in.scroll({0, 1});
  c.w.step();
  EXPECT_EQ(c.cam->distance, 2.5f);
}

TEST(ChaseCamera, WithoutATargetItLogsAndSwitchesOff) {
  CarWorld w(false);
  // Started before the camera exists. Two steps with a single line show that the error is not
  // repeated each frame.
  eng::LogCapture log;
  eng::Object* camObject = w.object("Chase Camera");
  auto* cam = camObject->addComponent<OrbitChaseCamera>();
  w.step(2);
  EXPECT_FALSE(cam->enabled());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text, "[OrbitChaseCamera] Chybí target!");
  EXPECT_EQ(log.lines()[0].level, eng::LogLevel::Error);
}

}  // namespace
}  // namespace game
