/*
 * Holds the band calculation that EngineLayerDefinition shares with the layers of
 * DropInEngineAudio, and binds the fields of the two record types.
 */
#include "control/engine_audio_profile.hpp"

#include <algorithm>

#include "engine/audio/audio_clip.hpp"
#include "engine/content/binder.hpp"

namespace game::EngineAudio {

float NormalizeBand(float minRPM, float maxRPM, float rpm) {
  if (minRPM >= maxRPM) return 0;
  // With 700..7000, 3850 RPM gives 0.5. A band only 0.5 RPM wide gives 0.5 at its top and reaches
  // 1 a full RPM above minRPM.
  return eng::math::clamp01((rpm - minRPM) / std::max(maxRPM - minRPM, 1.0f));
}

float EngineLayerDefinition::NormalizeRPM(float rpm) const { return NormalizeBand(minRPM, maxRPM, rpm); }

void EngineLayerDefinition::describe(eng::Binder<EngineLayerDefinition>& b) {
  using L = EngineLayerDefinition;
  // Where a DropInEngineAudio layer refers to a live source, this record carries the clip and the
  // source settings themselves.
  b.field("clip", &L::clip)
      .field("spatialBlend", &L::spatialBlend)
      .field("dopplerLevel", &L::dopplerLevel)
      .field("maxDistance", &L::maxDistance)
      .field("bypassReverbZones", &L::bypassReverbZones)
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

void EngineAudioProfile::describe(eng::Binder<EngineAudioProfile>& b) {
  using P = EngineAudioProfile;
  b.field("driveBySpeed", &P::driveBySpeed)
      .field("minRPM", &P::minRPM)
      .field("maxRPM", &P::maxRPM)
      .field("minSpeed", &P::minSpeed)
      .field("maxSpeed", &P::maxSpeed)
      .field("masterVolumeByRPM", &P::masterVolumeByRPM)
      .field("rpmFromSpeedN", &P::rpmFromSpeedN)
      .field("layers", &P::layers);
}

}  // namespace game::EngineAudio
