#pragma once
// DropInEngineAudio: the drivable car's engine sound. The car hands it its road speed and throttle; from
// them it simulates an engine speed through the gearbox (gear ratios, final drive, wheel radius), shifts
// automatically with a latency and an RPM drop, and mixes its looping layers, each audible over its own
// band of engine speed, with per-layer curves and throttle gates. Content may drive the engine speed
// directly instead (SetExternalRPM), for good.
//
// An empty ratio list runs with ratio 1 and no gearbox at all.
#include <string>
#include <vector>

#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class AudioSource;
}  // namespace eng

namespace game {

class DropInEngineAudio : public eng::Component {
 public:
  enum class ThrottleGate { Any = 0, OnThrottle = 1, OffThrottle = 2 };

  struct Layer {
    std::string name = "Layer";
    eng::Ref<eng::AudioSource> source;  // a looping recording
    float minRPM = 700;
    float maxRPM = 7000;
    eng::math::Curve volumeByRPM = eng::math::Curve::linear(0, 0, 1, 1);  // over the band, 0..1
    eng::math::Curve pitchByRPM = eng::math::Curve::linear(0, 1, 1, 1.6f);
    ThrottleGate throttleGate = ThrottleGate::Any;
    float throttleInfluence = 1;
    eng::math::Curve volumeByThrottle = eng::math::Curve::linear(0, 0.4f, 1, 1);
    float baseVolume = 1;
    float basePitch = 1;

    // Where rpm lies in the band, 0..1; 0 for an empty or reversed band.
    float NormalizeRPM(float rpm) const;

    static void describe(eng::Binder<Layer>& b);
  };

  // Inputs.
  float speedMps = 0;
  float throttle01 = 0;
  bool useExternalRPM = false;
  float externalRPM = 0;
  // Engine: it follows its target at no more than 1000 / engineInertia RPM per second.
  float idleRPM = 800;
  float redlineRPM = 7000;
  float engineInertia = 6;
  // Drivetrain.
  float wheelRadius = 0.33f;
  float finalDrive = 3.9f;
  std::vector<float> gearRatios{3.2f, 2.1f, 1.5f, 1.15f, 0.95f};  // index 0 is first gear
  // Gearbox: shift points as fractions of the redline.
  float upshiftAt = 0.9f;
  float downshiftAt = 0.25f;
  float shiftLatency = 0.12f;
  float shiftDrop = 0.7f;
  // Mixing.
  std::vector<Layer> layers;
  eng::math::Curve masterVolumeByRPMN = eng::math::Curve::linear(0, 0.7f, 1, 1);  // over idle..redline
  bool playOnAwake = true;
  float fadeTime = 0.08f;
  // State.
  int currentGear = 1;  // 1 is first gear
  float engineRPM = 0;
  float shiftTimer = 0;

  void SetSpeed(float metersPerSecond);
  void SetThrottle(float t01);
  // Drives the engine speed from outside from now on; the speed estimate is never used again.
  void SetExternalRPM(float rpm);

  // The engine speed the road speed gives in the current gear, at least idle.
  float EstimateRPMFromSpeed() const;
  void AutoShift(float targetRPM, float dt);
  // The ratio of a gear (1 is first), clamped to the table; 1 without a table.
  float GetGearRatio(int gear) const;
  // The engine speed the road speed would give in that gear, within idle..redline.
  float RPMAfterShift(int gear) const;

  void onCreate() override;
  void onFrame() override;

  static void describe(eng::Binder<DropInEngineAudio>& b);

 private:
  float rpmAtSpeed(float ratio) const;
};

}  // namespace game
