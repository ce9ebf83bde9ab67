/*
 * Each frame builds a target engine speed from the stored inputs, lets the gearbox react to it,
 * moves engineRPM towards it at a limited rate and mixes the layers from the result. The setters
 * only store values, so they are heard from the next onFrame on. currentGear and engineRPM link
 * the steps: a shift writes both, and the next frame's estimate uses the new gear.
 */
#include "control/drop_in_engine_audio.hpp"

#include <algorithm>
#include <cmath>

#include "control/engine_audio_profile.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/time.hpp"

namespace game {

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kThrottleRPM = 150;     // what full throttle adds to the target at any speed
constexpr float kMinShiftGain = 200;    // an upshift must leave the engine this far above idle

// Expects x within 0..1. The values at x and 1 - x add up to 1, so the two throttle gates
// cross-fade: at throttle 0.25 OnThrottle gets about 0.156 and OffThrottle 0.844.
float smoothstep01(float x) { return x * x * (3 - 2 * x); }

}  // namespace

float DropInEngineAudio::Layer::NormalizeRPM(float rpm) const {
  return EngineAudio::NormalizeBand(minRPM, maxRPM, rpm);
}

// A negative speed counts as standing still.
void DropInEngineAudio::SetSpeed(float metersPerSecond) { speedMps = std::max(0.0f, metersPerSecond); }

void DropInEngineAudio::SetThrottle(float t01) { throttle01 = eng::math::clamp01(t01); }

void DropInEngineAudio::SetExternalRPM(float rpm) {
  externalRPM = std::max(0.0f, rpm);
  useExternalRPM = true;
}

float DropInEngineAudio::GetGearRatio(int gear) const {
  if (gearRatios.empty()) return 1;
  const int last = static_cast<int>(gearRatios.size()) - 1;
  return gearRatios[static_cast<std::size_t>(eng::math::clamp(gear - 1, 0, last))];
}

// Applies no idle or redline limit; the callers do. With the default wheel, 10 m/s is about 289
// turns a minute, which first gear makes 289 * 3.2 * 3.9, or about 3611 RPM. The radius floor
// keeps the division finite.
float DropInEngineAudio::rpmAtSpeed(float ratio) const {
  const float wheelTurnsPerMinute = speedMps / (kTwoPi * std::max(wheelRadius, 0.05f)) * 60;
  return wheelTurnsPerMinute * ratio * finalDrive;
}

float DropInEngineAudio::EstimateRPMFromSpeed() const {
  return std::max(idleRPM, rpmAtSpeed(GetGearRatio(currentGear)));
}

float DropInEngineAudio::RPMAfterShift(int gear) const {
  return eng::math::clamp(rpmAtSpeed(GetGearRatio(gear)), idleRPM, redlineRPM);
}

// Makes at most one shift per call. With the defaults it shifts up above 6300 RPM and down below
// 1750. RPMAfterShift works from the road speed even when targetRPM came from outside.
void DropInEngineAudio::AutoShift(float targetRPM, float dt) {
  if (gearRatios.empty()) return;
  if (shiftTimer > 0) {
    shiftTimer -= dt;
    return;
  }
  const int topGear = static_cast<int>(gearRatios.size());
  if (targetRPM > redlineRPM * eng::math::clamp01(upshiftAt) && currentGear < topGear && throttle01 > 0.2f) {
    // A gear that would drop the engine to idle is not worth taking; nor is a downshift tried then.
    const float after = RPMAfterShift(currentGear + 1);
    if (after > idleRPM + kMinShiftGain) {
      ++currentGear;
      // Example from first to second with the default ratios: target 6350 and after 4069 give 6350
      // - 2281 * 0.3, about 5666 RPM. The min keeps an upshift from ever raising the engine speed.
      engineRPM = std::min(engineRPM, targetRPM + (after - targetRPM) * eng::math::clamp01(1 - shiftDrop));
      shiftTimer = shiftLatency;
    }
    return;
  }
  if (targetRPM < redlineRPM * eng::math::clamp01(downshiftAt) && currentGear > 1 && throttle01 < 0.4f) {
    const float after = RPMAfterShift(currentGear - 1);
    // Refuses a lower gear that would land at or near the redline.
    if (after < 0.98f * redlineRPM) {
      --currentGear;
      // Jumps 60% of the way up: from 1700 RPM with after at 2590 it lands on 2234. The max keeps
      // a downshift from lowering the engine speed.
      engineRPM = std::max(engineRPM, engineRPM + (after - engineRPM) * 0.6f);
      shiftTimer = 0.9f * shiftLatency;
    }
  }
}

void DropInEngineAudio::onCreate() {
  engineRPM = std::max(idleRPM, engineRPM);
  // The inner max keeps the upper bound at 1 when the ratio table is empty.
  currentGear = eng::math::clamp(currentGear, 1, std::max(1, static_cast<int>(gearRatios.size())));
  for (Layer& layer : layers) {
    eng::AudioSource* source = layer.source.get();
    if (!source) continue;
    source->loop = true;
    source->playOnCreate = false;
    if (playOnAwake) source->play();
  }
}

void DropInEngineAudio::onFrame() {
  const float dt = eng::Time::deltaTime();

  float target = useExternalRPM ? std::max(externalRPM, idleRPM) : EstimateRPMFromSpeed();
  // The throttle offset applies to both sources of the target: full throttle at a standstill asks
  // for 950 RPM with the defaults.
  target = eng::math::clamp(target + throttle01 * kThrottleRPM, idleRPM, redlineRPM);

  // Must come before the move below, so that a shift's jump in engineRPM is heard in the same
  // frame; target still belongs to the old gear.
  AutoShift(target, dt);

  engineRPM = eng::math::moveTowards(engineRPM, target, dt * 1000 / std::max(engineInertia, 0.01f));
  engineRPM = eng::math::clamp(engineRPM, idleRPM, redlineRPM);

  const float span = redlineRPM - idleRPM;
  // With idle and redline equal there is no span to divide by, so the curve is read at 0.
  const float master = masterVolumeByRPMN.evaluate(span != 0 ? (engineRPM - idleRPM) / span : 0.0f);

  for (Layer& layer : layers) {
    eng::AudioSource* source = layer.source.get();
    if (!source) continue;
    const float n = layer.NormalizeRPM(engineRPM);
    float gate = 1;
    if (layer.throttleGate == ThrottleGate::OnThrottle)
      gate = smoothstep01(eng::math::clamp01(throttle01));
    else if (layer.throttleGate == ThrottleGate::OffThrottle)
      gate = smoothstep01(eng::math::clamp01(1 - throttle01));
    // throttleInfluence blends between no effect and the full curve: a curve value of 0.4 at
    // influence 0.5 gives 0.7.
    const float byThrottle =
        1 + (layer.volumeByThrottle.evaluate(throttle01) - 1) * eng::math::clamp01(layer.throttleInfluence);
    const float wanted =
        eng::math::clamp01(master * gate * layer.volumeByRPM.evaluate(n) * layer.baseVolume * byThrottle);
    // fadeTime is the time for a full 0 to 1 swing: at 0.08, a 0.02 s frame moves the volume by at
    // most 0.25.
    source->volume = eng::math::moveTowards(source->volume, wanted, dt / std::max(fadeTime, 0.001f));
    source->pitch = std::max(layer.pitchByRPM.evaluate(n) * layer.basePitch, 0.05f);
    // A source switched off in content stays silent rather than warning every frame.
    if (playOnAwake && !source->isPlaying() && source->isActiveAndEnabled()) source->play();
  }
}

void DropInEngineAudio::Layer::describe(eng::Binder<Layer>& b) {
  using L = Layer;
  b.field("name", &L::name)
      .field("source", &L::source)
      .field("minRPM", &L::minRPM)
      .field("maxRPM", &L::maxRPM)
      .field("volumeByRPM", &L::volumeByRPM)
      .field("pitchByRPM", &L::pitchByRPM)
      .field("throttleGate", &L::throttleGate)
      .field("throttleInfluence", &L::throttleInfluence)
      .field("volumeByThrottle", &L::volumeByThrottle)
      .field("baseVolume", &L::baseVolume)
      .field("basePitch", &L::basePitch);
}

void DropInEngineAudio::describe(eng::Binder<DropInEngineAudio>& b) {
  using D = DropInEngineAudio;
  b.base<eng::Component>()
      .field("speedMps", &D::speedMps)
      .field("throttle01", &D::throttle01)
      .field("useExternalRPM", &D::useExternalRPM)
      .field("externalRPM", &D::externalRPM)
      .field("idleRPM", &D::idleRPM)
      .field("redlineRPM", &D::redlineRPM)
      .field("engineInertia", &D::engineInertia)
      .field("wheelRadius", &D::wheelRadius)
      .field("finalDrive", &D::finalDrive)
      .field("gearRatios", &D::gearRatios)
      .field("upshiftAt", &D::upshiftAt)
      .field("downshiftAt", &D::downshiftAt)
      .field("shiftLatency", &D::shiftLatency)
      .field("shiftDrop", &D::shiftDrop)
      .field("layers", &D::layers)
      .field("masterVolumeByRPMN", &D::masterVolumeByRPMN)
      .field("playOnAwake", &D::playOnAwake)
      .field("fadeTime", &D::fadeTime)
      .field("currentGear", &D::currentGear)
      .field("engineRPM", &D::engineRPM)
      .field("shiftTimer", &D::shiftTimer)
      .method<float>("SetSpeed", &D::SetSpeed)
      .method<float>("SetThrottle", &D::SetThrottle)
      .method<float>("SetExternalRPM", &D::SetExternalRPM);
}

}  // namespace game
