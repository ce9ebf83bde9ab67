#pragma once
// EngineLayersMixer: a simpler engine sound than the car's. Engine speed and throttle are smoothed towards
// what they are told (SetRPM, SetThrottle) or, with driveByRPM off, the engine speed comes from its rigid
// body's speed through a table gearbox. Layers fade by a throttle-gain band, and a sharp throttle rise at
// low engine speed plays a one-shot roar. No game component feeds it; content and tests do.
#include <string>
#include <vector>

#include "engine/content/asset.hpp"
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class AudioClip;
class AudioSource;
class RigidBody;
}  // namespace eng

namespace game {

struct EngineLayer {
  std::string name = "Layer";
  eng::Ref<eng::AudioSource> source;
  float minRPM = 800;
  float maxRPM = 7000;
  eng::math::Curve volumeCurve = eng::math::Curve::linear(0, 0, 1, 1);  // over the band, 0..1
  bool enablePitch = false;
  float minPitch = 0.98f;
  float maxPitch = 1.02f;
  float maxVolume = 1;
  bool autoLoop = true;

  // Where rpm lies in the band, 0..1; 0 for an empty or reversed band.
  float NormalizeRPM(float rpm) const;

  static void describe(eng::Binder<EngineLayer>& b);
};

class EngineLayersMixer : public eng::Component {
 public:
  bool driveByRPM = true;  // off: the engine speed comes from rb
  float idleRPM = 800;
  float redlineRPM = 7000;
  float rpmSmoothing = 10;       // per second
  float volumeFollowSpeed = 12;  // per second
  std::vector<EngineLayer> layers;
  float throttleInput = 0;
  float throttleAttack = 20;   // per second, while the input is above the throttle
  float throttleRelease = 5;   // per second, otherwise
  float throttleGainMin = 0.7f;
  float throttleGainMax = 1;
  // The roar on a sharp throttle rise.
  eng::Ref<eng::AudioSource> roarSource;
  std::vector<eng::Asset<eng::AudioClip>> roarClips;
  float roarBaseVolume = 0.7f;
  float roarMinRPM = 600;
  float roarMaxRPM = 2500;
  float roarDeltaThreshold = 0.35f;
  float roarCooldown = 0.25f;
  // Drivetrain and the table gearbox (index 0 is first gear; an up-shift point of 0 never shifts).
  eng::Ref<eng::RigidBody> rb;
  float wheelRadius = 0.32f;
  float finalDrive = 3.7f;
  std::vector<float> gearRatios{3.5f, 2.1f, 1.4f, 1.0f, 0.85f};
  std::vector<float> upshiftRPM{4500, 5000, 5200, 5500, 0};
  std::vector<float> downshiftRPM{1800, 2000, 2200, 2400};  // entry i: down from gear i + 2
  bool autoShift = true;
  int gear = 1;

  float rpm() const { return rpm_; }
  void setRpm(float v) { rpm_ = v; }
  float rpmTarget() const { return rpmTarget_; }
  void setRpmTarget(float v) { rpmTarget_ = v; }
  float throttle() const { return throttle_; }
  void setCurrentThrottle(float v) { throttle_ = v; }
  int currentGear() const { return gear; }
  float lastThrottleInput() const { return _lastThrottleInput; }

  void SetRPM(float engineRPM);
  void SetThrottle(float value01);
  void MultiplyAllLayersVolume(float multiplier01);

  void InitSources();
  void UpdateAutoRPMAndGears();
  void MaybeTriggerRoar();
  void MixLayers(float engineRPM, float throttle01);

  void onStart() override;
  void onFrame() override;

  static void describe(eng::Binder<EngineLayersMixer>& b);

 private:
  float rpm_ = 0;
  float rpmTarget_ = 0;
  float throttle_ = 0;
  float _lastThrottleInput = 0;
  float _lastRoarTime = -999;
};

}  // namespace game
