/*
 * Each frame picks a target engine speed, eases engine speed and throttle towards their targets,
 * tries the roar and then mixes the layers. SetRPM and SetThrottle both turn driveByRPM on, which
 * takes the engine speed away from the rigid body. The roar works from the raw throttle input, the
 * layers from the smoothed throttle. onStart has to run first, as it starts the looping sources
 * and sets the engine speed to idle.
 */
#include "control/engine_layers_mixer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/runtime/time.hpp"

namespace game {

namespace {

constexpr float kTwoPi = 6.28318530718f;

// The roar's clip and pitch come from a generator of their own: a sound must not shift the battle's shared
// random sequence.
eng::Random& roarRandom() {
  // One generator serves all mixers, and its fixed seed repeats the same sequence on every run.
  static eng::Random random(0x7e0a);
  return random;
}

// The share of the way an exponential follow covers in dt at this rate per second.
float follow(float dt, float rate) { return eng::math::clamp01(1 - std::exp(-dt * rate)); }

// Engine sources are placed in the world and heard without Doppler shift.
void makeEngineSource(eng::AudioSource& source) {
  source.playOnCreate = false;
  source.spatialBlend = 1;
  source.dopplerLevel = 0;
}

}  // namespace

float EngineLayer::NormalizeRPM(float rpm) const {
  if (minRPM >= maxRPM) return 0;
  // Divides by the true width, without the 1 RPM floor of EngineAudio::NormalizeBand, so even a
  // very narrow band reaches 1 at its top.
  return eng::math::clamp01((rpm - minRPM) / (maxRPM - minRPM));
}

void EngineLayersMixer::SetRPM(float engineRPM) {
  driveByRPM = true;
  rpmTarget_ = std::max(0.0f, engineRPM);
}

void EngineLayersMixer::SetThrottle(float value01) {
  // With the gearbox path off, rpmTarget_ stays at its last value until SetRPM changes it.
  driveByRPM = true;
  throttleInput = eng::math::clamp01(value01);
}

// A one-off cut: the next MixLayers starts pulling each volume back to its own target, so a
// lasting reduction needs a call every frame. The clamp means it can never make a layer louder.
void EngineLayersMixer::MultiplyAllLayersVolume(float multiplier01) {
  const float m = eng::math::clamp01(multiplier01);
  for (EngineLayer& layer : layers)
    if (eng::AudioSource* source = layer.source.get()) source->volume *= m;
}

void EngineLayersMixer::InitSources() {
  for (EngineLayer& layer : layers) {
    eng::AudioSource* source = layer.source.get();
    if (!source) continue;
    makeEngineSource(*source);
    source->loop = layer.autoLoop;
    source->volume = 0;
    // MixLayers never calls play, so looping layers have to be started here; they run silently
    // until it raises their volume.
    if (layer.autoLoop && source->clip && !source->isPlaying()) source->play();
  }
  if (eng::AudioSource* roar = roarSource.get()) {
    makeEngineSource(*roar);
    roar->loop = false;
  }
}

void EngineLayersMixer::UpdateAutoRPMAndGears() {
  const eng::RigidBody* body = rb.get();
  // Without a body or ratios the target keeps its last value.
  if (!body || gearRatios.empty()) return;
  const int count = static_cast<int>(gearRatios.size());
  const int i = eng::math::clamp(gear - 1, 0, count - 1);
  const float wheelTurnsPerMinute =
      eng::math::magnitude(body->velocity()) / (kTwoPi * std::max(wheelRadius, 0.01f)) * 60;
  // Example in first gear with the defaults: 10 m/s is about 298 wheel turns a minute, times 3.5
  // and 3.7 is about 3864 RPM.
  rpmTarget_ = std::max(idleRPM, gearRatios[static_cast<std::size_t>(i)] * wheelTurnsPerMinute * finalDrive);
  if (!autoShift) return;
  // Both tests read the table at the gear from before this frame's shift.
  const auto at = static_cast<std::size_t>(i);
  // At 12 m/s first gear gives about 4637 RPM, past 4500, so second is taken. There the same speed
  // gives about 2782, well above the 1800 down-shift point, so the gears do not flip back and
  // forth.
  if (at < upshiftRPM.size() && upshiftRPM[at] > 0 && rpmTarget_ >= upshiftRPM[at]) gear = std::min(gear + 1, count);
  if (i >= 1 && at - 1 < downshiftRPM.size() && rpmTarget_ <= downshiftRPM[at - 1]) gear = std::max(gear - 1, 1);
}

void EngineLayersMixer::MaybeTriggerRoar() {
  eng::AudioSource* roar = roarSource.get();
  if (!roar || roarClips.empty()) return;
  // The rise within a single frame: a press spread over five frames of 0.2 each never reaches the
  // default threshold of 0.35.
  const float delta = throttleInput - _lastThrottleInput;
  if (delta < roarDeltaThreshold) return;
  if (rpm_ < roarMinRPM || rpm_ > roarMaxRPM) return;
  const float now = eng::Time::time();
  if (now - _lastRoarTime < roarCooldown) return;
  const int pick = roarRandom().rangeBelow(0, static_cast<int>(roarClips.size()));
  const eng::AudioClip* clip = roarClips[static_cast<std::size_t>(pick)].get();
  // Leaves before _lastRoarTime is set, so an empty entry does not start the cooldown.
  if (!clip) return;
  roar->transform().setPosition(transform().position());
  roar->pitch = roarRandom().rangeClosed(0.98f, 1.02f);
  // Scales the loudness from 60% of roarBaseVolume at the threshold to 100% for a full jump: by
  // default a rise of 0.675 gives s = 0.5 and a volume of 0.56. A threshold of 1 or more would
  // leave nothing to divide by.
  const float s =
      roarDeltaThreshold >= 1 ? 0 : eng::math::clamp01((delta - roarDeltaThreshold) / (1 - roarDeltaThreshold));
  roar->playOneShot(clip, 0.6f * roarBaseVolume + 0.4f * roarBaseVolume * s);
  _lastRoarTime = now;
}

void EngineLayersMixer::MixLayers(float engineRPM, float throttle01) {
  const float dt = eng::Time::deltaTime();
  const float gain = throttleGainMin + eng::math::clamp01(throttle01) * (throttleGainMax - throttleGainMin);
  const float share = follow(dt, volumeFollowSpeed);
  for (EngineLayer& layer : layers) {
    eng::AudioSource* source = layer.source.get();
    if (!source) continue;
    const float n = layer.NormalizeRPM(engineRPM);
    const float wanted = gain * eng::math::clamp01(layer.volumeCurve.evaluate(n)) * layer.maxVolume;
    // Closes a share of the gap instead of jumping. At half throttle and mid-band the defaults
    // want 0.85 * 0.5 = 0.425.
    source->volume += (wanted - source->volume) * share;
    // Needs no easing of its own, since n comes from the already smoothed engine speed.
    source->pitch = layer.enablePitch ? layer.minPitch + n * (layer.maxPitch - layer.minPitch) : 1.0f;
  }
}

void EngineLayersMixer::onStart() {
  InitSources();
  // Overwrites a target given by SetRPM before the start.
  rpm_ = rpmTarget_ = idleRPM;
  gear = eng::math::clamp(gear, 1, std::max(1, static_cast<int>(gearRatios.size())));
}

void EngineLayersMixer::onFrame() {
  const float dt = eng::Time::deltaTime();
  if (!driveByRPM) UpdateAutoRPMAndGears();
  // The exponential share makes the result independent of the frame rate: at rate 10, one 0.02 s
  // step covers about 18% of the gap, the same as two of 0.01 s.
  rpm_ += (rpmTarget_ - rpm_) * follow(dt, rpmSmoothing);
  // Lets the engine run up to 10% past the redline, 7700 RPM by default.
  rpm_ = eng::math::clamp(rpm_, 0.0f, 1.1f * redlineRPM);
  const float input = eng::math::clamp01(throttleInput);
  // The throttle opens faster than it closes: in 0.02 s the defaults cover about 33% of a rise but
  // only 10% of a fall.
  throttle_ += (input - throttle_) * follow(dt, input > throttle_ ? throttleAttack : throttleRelease);
  MaybeTriggerRoar();
  MixLayers(rpm_, throttle_);
  // Must stay after MaybeTriggerRoar; stored earlier, the rise would read as 0 and no roar would
  // play at a positive threshold.
  _lastThrottleInput = throttleInput;
}

void EngineLayer::describe(eng::Binder<EngineLayer>& b) {
  using L = EngineLayer;
  b.field("name", &L::name)
      .field("source", &L::source)
      .field("minRPM", &L::minRPM)
      .field("maxRPM", &L::maxRPM)
      .field("volumeCurve", &L::volumeCurve)
      .field("enablePitch", &L::enablePitch)
      .field("minPitch", &L::minPitch)
      .field("maxPitch", &L::maxPitch)
      .field("maxVolume", &L::maxVolume)
      .field("autoLoop", &L::autoLoop);
}

void EngineLayersMixer::describe(eng::Binder<EngineLayersMixer>& b) {
  using M = EngineLayersMixer;
  // The smoothed values rpm_, rpmTarget_ and throttle_ are not bound; gear is, and onStart clamps
  // it to the table.
  b.base<eng::Component>()
      .field("driveByRPM", &M::driveByRPM)
      .field("idleRPM", &M::idleRPM)
      .field("redlineRPM", &M::redlineRPM)
      .field("rpmSmoothing", &M::rpmSmoothing)
      .field("volumeFollowSpeed", &M::volumeFollowSpeed)
      .field("layers", &M::layers)
      .field("throttleInput", &M::throttleInput)
      .field("throttleAttack", &M::throttleAttack)
      .field("throttleRelease", &M::throttleRelease)
      .field("throttleGainMin", &M::throttleGainMin)
      .field("throttleGainMax", &M::throttleGainMax)
      .field("roarSource", &M::roarSource)
      .field("roarClips", &M::roarClips)
      .field("roarBaseVolume", &M::roarBaseVolume)
      .field("roarMinRPM", &M::roarMinRPM)
      .field("roarMaxRPM", &M::roarMaxRPM)
      .field("roarDeltaThreshold", &M::roarDeltaThreshold)
      .field("roarCooldown", &M::roarCooldown)
      .field("rb", &M::rb)
      .field("wheelRadius", &M::wheelRadius)
      .field("finalDrive", &M::finalDrive)
      .field("gearRatios", &M::gearRatios)
      .field("upshiftRPM", &M::upshiftRPM)
      .field("downshiftRPM", &M::downshiftRPM)
      .field("autoShift", &M::autoShift)
      .field("gear", &M::gear)
      .method<float>("SetRPM", &M::SetRPM)
      .method<float>("SetThrottle", &M::SetThrottle)
      .method<float>("MultiplyAllLayersVolume", &M::MultiplyAllLayersVolume);
}

}  // namespace game
