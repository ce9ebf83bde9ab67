// The two engine-sound mixers on a bare runtime stepped at 50 frames a second: the car's engine simulation
// (speed estimate, inertia, gearbox rules, layer gates, fades and pitch) and the simpler mixer (smoothing,
// table gearbox, the roar), the latter also as the shipped rig with its roar clips.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "control/drop_in_engine_audio.hpp"
#include "control/engine_audio_profile.hpp"
#include "control/engine_layers_mixer.hpp"
#include "core/game_types.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/content/content.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {
namespace {

constexpr float kDt = 1.0f / 50.0f;

float smoothstep(float x) { return 3 * x * x - 2 * x * x * x; }

class EngineSound : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::registerEngineTypes();
    registerGameTypes();
    rt = std::make_unique<eng::Runtime>();
    rt->makeCurrent();
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) rt->step(kDt);
  }
  eng::AudioSource* source(const char* name, eng::Object* parent = nullptr) {
    auto* s = rt->createObject(name, parent)->addComponent<eng::AudioSource>();
    s->clip = eng::Asset<eng::AudioClip>(&loop);
    return s;
  }
  // The car's engine with its default settings and layers on children made with it, the way a template
  // makes them: the engine is set up before its sources first wake.
  DropInEngineAudio* car(std::vector<const char*> layerNames = {},
                         std::vector<float> ratios = {3.2f, 2.1f, 1.5f, 1.15f, 0.95f}, bool playOnAwake = true) {
    eng::CreationBatch batch(*rt);
    eng::Object* o = batch.createObject("Car");
    auto* e = o->addComponent<DropInEngineAudio>();
    e->gearRatios = std::move(ratios);
    e->playOnAwake = playOnAwake;
    for (const char* name : layerNames) {
      DropInEngineAudio::Layer l;
      l.name = name;
      l.source = batch.createObject(name, o)->addComponent<eng::AudioSource>();
      l.source->clip = eng::Asset<eng::AudioClip>(&loop);
      e->layers.push_back(l);
    }
    batch.commit();
    return e;
  }
  const std::vector<eng::AudioCommand>& commands() { return eng::AudioSystem::of(*rt).nullDevice().commands(); }
  int oneShots() {
    int n = 0;
    for (const eng::AudioCommand& c : commands()) n += c.kind == eng::AudioCommandKind::PlayOneShot;
    return n;
  }

  std::unique_ptr<eng::Runtime> rt;
  eng::AudioClip loop{"loop", 1.0f};
};

TEST_F(EngineSound, StandingStillItIdlesInFirstAndFullThrottleAddsItsShare) {
  DropInEngineAudio* e = car();
  step(30);
  EXPECT_EQ(e->engineRPM, 800);
  EXPECT_EQ(e->currentGear, 1);
  e->SetThrottle(1);
  step();
  // The engine climbs towards 950 at 1000 / 6 RPM per second.
  EXPECT_NEAR(e->engineRPM, 800 + kDt * 1000 / 6, 1e-3f);
  step(100);
  EXPECT_NEAR(e->engineRPM, 950, 1e-3f);
  EXPECT_EQ(e->currentGear, 1);
  // Inputs out of range are brought back into it.
  e->SetThrottle(3);
  e->SetSpeed(-4);
  EXPECT_EQ(e->throttle01, 1);
  EXPECT_EQ(e->speedMps, 0);
}

TEST_F(EngineSound, TheSpeedEstimateFollowsTheGearAndTheEngineItsInertia) {
  DropInEngineAudio* e = car();
  e->SetSpeed(10);
  EXPECT_NEAR(e->EstimateRPMFromSpeed(), 3611.2f, 0.5f);  // 10 / (2 pi 0.33) x 60 x 3.2 x 3.9
  e->currentGear = 2;
  EXPECT_NEAR(e->EstimateRPMFromSpeed(), 3611.2f * 2.1f / 3.2f, 0.5f);
  EXPECT_NEAR(e->RPMAfterShift(3), 3611.2f * 1.5f / 3.2f, 0.5f);
  EXPECT_EQ(e->GetGearRatio(0), 3.2f);  // clamped to the table
  EXPECT_EQ(e->GetGearRatio(9), 0.95f);
  e->SetSpeed(0.1f);
  EXPECT_EQ(e->EstimateRPMFromSpeed(), 800);  // never below idle
  EXPECT_EQ(e->RPMAfterShift(1), 800);
  e->SetSpeed(100);
  EXPECT_EQ(e->RPMAfterShift(1), 7000);  // nor above the redline after a shift

  // No frame moves the engine by more than 1000 / inertia RPM per second.
  e->engineInertia = 2;
  e->currentGear = 1;
  e->SetSpeed(10);
  float before = e->engineRPM;
  for (int i = 0; i < 60; ++i) {
    step();
    EXPECT_LE(std::fabs(e->engineRPM - before), kDt * 500 + 1e-2f);
    before = e->engineRPM;
  }
  EXPECT_GT(e->engineRPM, 1200);
}

struct ShiftCase {
  const char* what;
  int gear;
  float speed;
  float throttle;
  float target;
  int gearAfter;
};

TEST_F(EngineSound, TheGearboxShiftsOnlyWithTheRightThrottleAndAGearWorthTaking) {
  const ShiftCase cases[] = {
      {"up at full throttle", 1, 18, 1.0f, 6500, 2},
      {"no upshift at throttle 0.2", 1, 18, 0.2f, 6500, 1},
      {"no upshift in top gear", 5, 60, 1.0f, 6500, 5},
      {"no upshift below the shift point", 1, 18, 1.0f, 6300, 1},
      {"down off throttle", 3, 8, 0.39f, 1400, 2},
      {"no downshift at throttle 0.4", 3, 8, 0.4f, 1400, 3},
      {"no downshift in first", 1, 1, 0.0f, 900, 1},
      {"no downshift into the redline", 2, 60, 0.0f, 1200, 2},
  };
  for (const ShiftCase& c : cases) {
    SCOPED_TRACE(c.what);
    DropInEngineAudio* e = car();
    e->currentGear = c.gear;
    e->SetSpeed(c.speed);
    e->SetThrottle(c.throttle);
    e->engineRPM = c.target;
    const float after = e->RPMAfterShift(c.gear + (c.gearAfter > c.gear ? 1 : -1));
    e->AutoShift(c.target, kDt);
    EXPECT_EQ(e->currentGear, c.gearAfter);
    if (c.gearAfter > c.gear) {
      // The engine drops to the target plus 30 % of the way to the next gear's speed, for the latency.
      EXPECT_NEAR(e->engineRPM, c.target + (after - c.target) * 0.3f, 0.5f);
      EXPECT_FLOAT_EQ(e->shiftTimer, 0.12f);
    } else if (c.gearAfter < c.gear) {
      EXPECT_NEAR(e->engineRPM, c.target + (after - c.target) * 0.6f, 0.5f);
      EXPECT_FLOAT_EQ(e->shiftTimer, 0.9f * 0.12f);
    } else {
      EXPECT_EQ(e->shiftTimer, 0);
    }
  }
}

TEST_F(EngineSound, AShiftBlocksTheNextForItsLatencyAndAUselessUpshiftBlocksTheDownshift) {
  DropInEngineAudio* e = car();
  e->SetSpeed(30);
  e->SetThrottle(1);
  e->AutoShift(6500, kDt);
  ASSERT_EQ(e->currentGear, 2);
  int calls = 0;
  while (e->currentGear == 2 && calls < 20) {
    e->AutoShift(6500, kDt);
    ++calls;
  }
  EXPECT_EQ(e->currentGear, 3);
  EXPECT_GE(calls, 7);  // six frames of 0.02 s count the 0.12 s down; the shift comes after
  EXPECT_LE(calls, 8);

  // The next gear would leave the engine at idle: no upshift, and no downshift tried instead, although
  // the shift points here would allow one.
  DropInEngineAudio* f = car({}, {3.2f, 2.1f, 0.01f});
  f->downshiftAt = 1;
  f->currentGear = 2;
  f->SetSpeed(10);
  f->SetThrottle(0.3f);
  f->AutoShift(6500, kDt);
  EXPECT_EQ(f->currentGear, 2);
  EXPECT_EQ(f->shiftTimer, 0);
  // With a gear worth taking out of reach the same frame does shift down when no upshift is asked for.
  f->SetThrottle(0.1f);
  f->AutoShift(6500, kDt);
  EXPECT_EQ(f->currentGear, 1);
}

TEST_F(EngineSound, AnEmptyRatioListRunsWithRatioOneAndNoGearbox) {
  DropInEngineAudio* e = car({}, {});
  EXPECT_EQ(e->currentGear, 1);
  e->SetSpeed(10);
  e->SetThrottle(1);
  EXPECT_NEAR(e->EstimateRPMFromSpeed(), 3611.2f / 3.2f, 0.5f);
  step(400);
  EXPECT_NEAR(e->engineRPM, 3611.2f / 3.2f + 150, 0.5f);
  e->SetSpeed(80);
  step(400);
  EXPECT_EQ(e->currentGear, 1);
  EXPECT_EQ(e->shiftTimer, 0);
}

TEST_F(EngineSound, AfterAnExternalEngineSpeedTheRoadSpeedNoLongerCounts) {
  DropInEngineAudio* e = car();
  e->SetExternalRPM(-50);
  EXPECT_TRUE(e->useExternalRPM);
  EXPECT_EQ(e->externalRPM, 0);
  step(10);
  EXPECT_EQ(e->engineRPM, 800);  // raised to idle
  e->SetExternalRPM(2000);
  e->SetSpeed(40);  // would ask for the redline in first gear
  step(600);
  EXPECT_NEAR(e->engineRPM, 2000, 1e-2f);
  EXPECT_TRUE(e->useExternalRPM);
}

TEST_F(EngineSound, BandsNormaliseAtTheirBoundsAndAnEmptyBandReadsZero) {
  struct Band {
    float min, max, rpm, layer, mixer;
  };
  // The car's layer and the profile's definition divide by at least 1 RPM; the mixer's layer does not.
  const Band bands[] = {
      {1000, 3000, 500, 0, 0},       {1000, 3000, 1000, 0, 0},   {1000, 3000, 2000, 0.5f, 0.5f},
      {1000, 3000, 3000, 1, 1},      {1000, 3000, 9000, 1, 1},   {2000, 2000, 2500, 0, 0},
      {3000, 1000, 2000, 0, 0},      {3000, 1000, 500, 0, 0},    {1000, 1000.5f, 1000.25f, 0.25f, 0.5f},
  };
  for (const Band& b : bands) {
    SCOPED_TRACE(testing::Message() << b.min << ".." << b.max << " at " << b.rpm);
    DropInEngineAudio::Layer layer;
    layer.minRPM = b.min;
    layer.maxRPM = b.max;
    EngineAudio::EngineLayerDefinition definition;
    definition.minRPM = b.min;
    definition.maxRPM = b.max;
    EngineLayer mixerLayer;
    mixerLayer.minRPM = b.min;
    mixerLayer.maxRPM = b.max;
    EXPECT_FLOAT_EQ(layer.NormalizeRPM(b.rpm), b.layer);
    EXPECT_FLOAT_EQ(definition.NormalizeRPM(b.rpm), b.layer);
    EXPECT_FLOAT_EQ(mixerLayer.NormalizeRPM(b.rpm), b.mixer);
  }
}

TEST_F(EngineSound, LayersStartLoopingGateByThrottleFadeAndKeepAPitchFloor) {
  DropInEngineAudio* e = car({"Any", "On", "Off"});
  e->layers[1].throttleGate = DropInEngineAudio::ThrottleGate::OnThrottle;
  e->layers[2].throttleGate = DropInEngineAudio::ThrottleGate::OffThrottle;
  e->engineInertia = 1;
  for (const DropInEngineAudio::Layer& l : e->layers) {
    EXPECT_TRUE(l.source->loop);
    EXPECT_FALSE(l.source->playOnCreate);
    EXPECT_TRUE(l.source->isPlaying()) << l.name;
  }
  e->SetExternalRPM(3000);
  e->SetThrottle(0.3f);
  // Volumes start at 1 and move by at most dt / fadeTime = 0.25 a frame.
  step();
  for (const DropInEngineAudio::Layer& l : e->layers) EXPECT_NEAR(l.source->volume, 0.75f, 1e-5f) << l.name;
  step(400);
  const float any = e->layers[0].source->volume;
  // At 3045 RPM: master 0.7 + 0.3 x (2245 / 6200), band 700..7000, throttle factor 0.4 + 0.6 x 0.3.
  const float master = 0.7f + 0.3f * (2245.0f / 6200);
  const float n = (3045.0f - 700) / 6300;
  EXPECT_NEAR(any, master * n * (0.4f + 0.6f * 0.3f), 1e-4f);
  EXPECT_NEAR(e->layers[1].source->volume, any * smoothstep(0.3f), 1e-4f);
  EXPECT_NEAR(e->layers[2].source->volume, any * smoothstep(0.7f), 1e-4f);
  EXPECT_NEAR(e->layers[0].source->pitch, 1 + 0.6f * n, 1e-4f);

  // Without throttle influence the throttle curve counts for nothing; a tiny base pitch stops at 0.05.
  e->layers[0].throttleInfluence = 0;
  e->layers[0].basePitch = 0.01f;
  step(100);
  EXPECT_NEAR(e->layers[0].source->volume, master * n, 1e-4f);
  EXPECT_FLOAT_EQ(e->layers[0].source->pitch, 0.05f);

  // A layer source that stopped is started again.
  e->layers[1].source->stop();
  step();
  EXPECT_TRUE(e->layers[1].source->isPlaying());
}

TEST_F(EngineSound, WithoutPlayOnAwakeTheLayersWaitButStillFollow) {
  DropInEngineAudio* e = car({"Layer"}, {3.2f}, false);
  step(5);
  EXPECT_FALSE(e->layers[0].source->isPlaying());
  EXPECT_LT(e->layers[0].source->volume, 1);
}

// ---- the simpler mixer ----------------------------------------------------------------------------------

class Mixer : public EngineSound {
 protected:
  EngineLayersMixer* mixer(bool withLayer = true) {
    eng::Object* o = rt->createObject("Mixer");
    auto* m = o->addComponent<EngineLayersMixer>();
    if (withLayer) {
      EngineLayer l;
      l.source = source("Layer");
      l.enablePitch = true;
      m->layers.push_back(l);
    }
    return m;
  }
};

TEST_F(Mixer, EngineSpeedAndThrottleApproachTheirTargetsExponentially) {
  EngineLayersMixer* m = mixer();
  step();
  EXPECT_EQ(m->rpm(), 800);
  EXPECT_EQ(m->rpmTarget(), 800);
  m->SetRPM(3000);
  m->SetThrottle(1);
  step();
  EXPECT_NEAR(m->rpm(), 800 + 2200 * (1 - std::exp(-kDt * 10)), 1e-2f);
  EXPECT_NEAR(m->throttle(), 1 - std::exp(-kDt * 20), 1e-5f);  // attack
  step(200);
  m->SetThrottle(0);
  const float full = m->throttle();
  step();
  EXPECT_NEAR(m->throttle(), full * std::exp(-kDt * 5), 1e-5f);  // release
  m->SetRPM(-10);
  EXPECT_EQ(m->rpmTarget(), 0);
  m->SetRPM(90000);
  step(300);
  EXPECT_FLOAT_EQ(m->rpm(), 7700);  // 1.1 x the redline at most

  // The layer's volume follows the throttle-gain band; its pitch spans its range over the band.
  m->SetRPM(3900);
  m->SetThrottle(0.5f);
  step(300);
  const EngineLayer& l = m->layers[0];
  EXPECT_NEAR(l.source->volume, (0.7f + 0.5f * 0.3f) * 0.5f, 1e-3f);
  EXPECT_NEAR(l.source->pitch, 0.98f + 0.5f * 0.04f, 1e-4f);
  m->MultiplyAllLayersVolume(2);  // at most 1
  m->MultiplyAllLayersVolume(0.5f);
  EXPECT_NEAR(l.source->volume, (0.7f + 0.5f * 0.3f) * 0.25f, 1e-3f);
}

TEST_F(Mixer, TheTableGearboxReadsTheGearFromBeforeItsShift) {
  eng::PhysicsWorld::of(*rt);
  struct GearCase {
    const char* what;
    int gear;
    float speed;  // m/s
    int gearAfter;
  };
  // One m/s turns the engine 3.5 x 3.7 x 60 / (2 pi 0.32) = 386.5 RPM in first gear.
  const GearCase cases[] = {
      {"first up at 4500", 1, 11.7f, 2},     {"first stays below", 1, 11.5f, 1},
      {"first never down", 1, 0, 1},         {"second down at 1800", 2, 5, 1},
      {"fifth never up", 5, 200, 5},         {"fifth down at 2400", 5, 20, 4},
  };
  for (const GearCase& c : cases) {
    SCOPED_TRACE(c.what);
    EngineLayersMixer* m = mixer(false);
    auto* body = m->object().addComponent<eng::RigidBody>();
    body->setUseGravity(false);
    body->setVelocity({0, 0, c.speed});
    m->rb = body;
    m->driveByRPM = false;
    m->gear = c.gear;
    m->UpdateAutoRPMAndGears();
    EXPECT_EQ(m->currentGear(), c.gearAfter);
  }
  // Up and down at once: the down test reads the table at the old gear, so the upshift stands.
  EngineLayersMixer* m = mixer(false);
  auto* body = m->object().addComponent<eng::RigidBody>();
  body->setUseGravity(false);
  body->setVelocity({0, 0, 8});
  m->rb = body;
  m->gear = 2;
  m->upshiftRPM = {4500, 1000, 5200, 5500, 0};
  m->downshiftRPM = {1800, 9000, 9000, 9000};
  m->UpdateAutoRPMAndGears();
  EXPECT_EQ(m->currentGear(), 3);
  // Without auto-shift only the engine speed follows the body.
  m->autoShift = false;
  body->setVelocity({0, 0, 30});
  m->UpdateAutoRPMAndGears();
  EXPECT_EQ(m->currentGear(), 3);
  EXPECT_NEAR(m->rpmTarget(), 30 * 386.5f * 1.4f / 3.5f, 1);
  // Driven by its own step once driveByRPM is off; SetRPM turns it back on.
  m->driveByRPM = false;
  step();
  EXPECT_NEAR(m->rpmTarget(), 30 * 386.5f * 1.4f / 3.5f, 1);
  m->SetRPM(1000);
  step();
  EXPECT_TRUE(m->driveByRPM);
  EXPECT_EQ(m->rpmTarget(), 1000);
}

TEST_F(Mixer, TheShippedRigRoarsOnceOnASharpThrottleRiseInItsBand) {
  eng::Content content(*rt, WW_SOURCE_DIR "/content");
  ASSERT_TRUE(content.loadProject());
  eng::Object* rig = content.templateRoot("templates/sounds/engine_layers_mixer.tpl.json");
  ASSERT_NE(rig, nullptr);
  eng::Object* o = eng::instantiate(*rig, eng::Vec3(5, 0, 9), eng::Quat(1, 0, 0, 0));
  auto* m = o->getComponent<EngineLayersMixer>();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->roarClips.size(), 2u);
  step();
  // Every source is placed in the world without Doppler; the layers loop from silence, the roar does not.
  for (const EngineLayer& l : m->layers) {
    EXPECT_EQ(l.source->spatialBlend, 1);
    EXPECT_EQ(l.source->dopplerLevel, 0);
    EXPECT_TRUE(l.source->loop);
    EXPECT_TRUE(l.source->isPlaying()) << l.name;
  }
  eng::AudioSource* roar = m->roarSource.get();
  EXPECT_EQ(roar->spatialBlend, 1);
  EXPECT_EQ(roar->dopplerLevel, 0);
  EXPECT_FALSE(roar->loop);
  EXPECT_FALSE(roar->playOnCreate);

  struct Rise {
    const char* what;
    float from, to;
    float wait;  // seconds before the rise
    float rpm;
    int roars;
    float volume;
  };
  const Rise rises[] = {
      {"full rise at idle", 0, 1, 1, 800, 1, 0.7f},
      {"again within the cooldown", 0, 1, 0.1f, 800, 0, 0},
      {"the threshold rise", 0, 0.35f, 1, 800, 1, 0.42f},
      {"just below the threshold", 0, 0.34f, 1, 800, 0, 0},
      {"above the band", 0, 1, 1, 3000, 0, 0},
      {"half-way rise", 0, 0.675f, 1, 2000, 1, 0.56f},
  };
  for (const Rise& r : rises) {
    SCOPED_TRACE(r.what);
    m->SetThrottle(r.from);
    m->SetRPM(r.rpm);
    m->setRpm(r.rpm);
    step(static_cast<int>(r.wait / kDt));
    eng::AudioSystem::of(*rt).nullDevice().clearCommands();
    roar->transform().setPosition({0, 0, 0});
    m->SetThrottle(r.to);
    step();
    ASSERT_EQ(oneShots(), r.roars);
    if (!r.roars) continue;
    for (const eng::AudioCommand& c : commands())
      if (c.kind == eng::AudioCommandKind::PlayOneShot) {
        EXPECT_NEAR(c.volumeScale, r.volume, 1e-4f);
        EXPECT_TRUE(c.clip == m->roarClips[0].get() || c.clip == m->roarClips[1].get());
      }
    EXPECT_GE(roar->pitch, 0.98f);
    EXPECT_LE(roar->pitch, 1.02f);
    EXPECT_EQ(roar->transform().position(), eng::Vec3(5, 0, 9));
  }
}

TEST_F(Mixer, TheShippedRigCrossFadesItsLayersOverTheirBands) {
  eng::Content content(*rt, WW_SOURCE_DIR "/content");
  ASSERT_TRUE(content.loadProject());
  eng::Object* rig = content.templateRoot("templates/sounds/engine_layers_mixer.tpl.json");
  ASSERT_NE(rig, nullptr);
  auto* m = eng::instantiate(*rig, eng::Vec3(0, 0, 0), eng::Quat(1, 0, 0, 0))->getComponent<EngineLayersMixer>();
  ASSERT_EQ(m->layers.size(), 3u);
  auto volumes = [&](float rpm) {
    m->SetRPM(rpm);
    m->SetThrottle(1);
    step(200);
    return std::vector<float>{m->layers[0].source->volume, m->layers[1].source->volume, m->layers[2].source->volume};
  };
  const std::vector<float> idle = volumes(800);
  EXPECT_GT(idle[0], 0.9f);
  EXPECT_LT(idle[1] + idle[2], 0.01f);
  const std::vector<float> mid = volumes(3000);
  EXPECT_LT(mid[0], 0.01f);
  EXPECT_NEAR(mid[1], 1, 0.01f);  // the middle of its rise-and-fall band
  EXPECT_LT(mid[2], 0.01f);
  const std::vector<float> high = volumes(6800);
  EXPECT_LT(high[0] + high[1], 0.01f);
  EXPECT_GT(high[2], 0.9f);
}

TEST_F(EngineSound, TheEngineProfileLoadsAsARecordWithItsCurves) {
  eng::Content content(*rt, WW_SOURCE_DIR "/content");
  ASSERT_TRUE(content.loadProject());
  eng::Asset<EngineAudio::EngineAudioProfile> profile =
      content.record<EngineAudio::EngineAudioProfile>("records/engine_audio/car_engine.rec.json");
  ASSERT_TRUE(profile);
  ASSERT_EQ(profile->layers.size(), 4u);
  EXPECT_TRUE(profile->driveBySpeed);
  EXPECT_FLOAT_EQ(profile->masterVolumeByRPM.evaluate(0.5f), 0.85f);
  const EngineAudio::EngineLayerDefinition& low = profile->layers[1];
  EXPECT_EQ(low.throttleGate, EngineAudio::ThrottleGate::OnThrottle);
  EXPECT_FLOAT_EQ(low.volumeByRPM.evaluate(low.NormalizeRPM(2650)), 1);
  EXPECT_FLOAT_EQ(low.volumeByThrottle.evaluate(0), 0.4f);  // the default curve where the file names none
  EXPECT_TRUE(low.clip);
}

}  // namespace
}  // namespace game
