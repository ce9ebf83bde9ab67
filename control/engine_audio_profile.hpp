#pragma once
// The engine-sound settings as a shared record: a profile of an engine's speed range and its layers. The
// records load as content; no component reads them, the mixers keep their own settings.
#include <string>
#include <vector>

#include "engine/content/asset.hpp"
#include "engine/math/math.hpp"

namespace eng {
template <class T>
class Binder;
class AudioClip;
}  // namespace eng

namespace game::EngineAudio {

enum class ThrottleGate { Any = 0, OnThrottle = 1, OffThrottle = 2 };

// Where rpm lies in the band [minRPM, maxRPM], 0..1; 0 for an empty or reversed band. The divisor is kept
// at 1 RPM or more, so a band a fraction of an RPM wide cannot blow up.
float NormalizeBand(float minRPM, float maxRPM, float rpm);

class EngineLayerDefinition {
 public:
  eng::Asset<eng::AudioClip> clip;
  float spatialBlend = 1;
  float dopplerLevel = 1;
  float maxDistance = 50;
  bool bypassReverbZones = true;
  float minRPM = 700;
  float maxRPM = 7000;
  eng::math::Curve volumeByRPM = eng::math::Curve::linear(0, 0, 1, 1);
  eng::math::Curve pitchByRPM = eng::math::Curve::linear(0, 1, 1, 1.6f);
  ThrottleGate throttleGate = ThrottleGate::Any;
  float throttleInfluence = 1;
  eng::math::Curve volumeByThrottle = eng::math::Curve::linear(0, 0.4f, 1, 1);
  float baseVolume = 1;
  float basePitch = 1;

  // Where rpm lies in the band, 0..1; 0 for an empty or reversed band.
  float NormalizeRPM(float rpm) const;

  static void describe(eng::Binder<EngineLayerDefinition>& b);
};

class EngineAudioProfile {
 public:
  bool driveBySpeed = true;
  float minRPM = 700;
  float maxRPM = 7000;
  float minSpeed = 0;
  float maxSpeed = 80;
  eng::math::Curve masterVolumeByRPM = eng::math::Curve::linear(0, 0.7f, 1, 1);
  eng::math::Curve rpmFromSpeedN = eng::math::Curve::linear(0, 0, 1, 1);
  std::vector<EngineLayerDefinition> layers;

  static void describe(eng::Binder<EngineAudioProfile>& b);
};

}  // namespace game::EngineAudio
