#pragma once
// RealisticCarController: the drivable car on four suspension wheels.
//
// Per frame it reads the pedal axes the controls overlay writes (and Space for the handbrake), turns them
// into throttle, brake, reversing and a steering target, and moves the steer angle toward it; it also runs
// the skid sound and the impact sound's cooldown. Per physics step it measures the speed, presses the car
// down, and hands each wheel its steer angle, a share of the drive torque (cut by traction control), its
// brake (eased by anti-lock braking) and its damping, and turns the wheel meshes. Contacts of colliders
// that carry a CarColliderPlaysSound play the impact sound, at most once per 0.32 s, and hush the skid for
// a second.
//
// CarColliderPlaysSound sits on a car body collider: contacts there, unless with another car's collider,
// ask the car for its impact sound.
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/content/asset.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class AudioSource;
class RigidBody;
class SuspensionWheel;
}  // namespace eng

namespace game {

class CarLightManager;
class DropInEngineAudio;

enum class DriveType { FWD = 0, RWD = 1, AWD = 2 };

struct Wheel {
  std::string name = "Wheel";
  eng::Ref<eng::SuspensionWheel> collider;
  eng::Ref<eng::Object> visual;  // the wheel mesh's node
  bool canSteer = false;
  bool canBrake = true;
  bool isDriven = false;      // set from the drive type at creation
  float visualSpinAngle = 0;  // degrees, [0, 360)

  static void describe(eng::Binder<Wheel>& b);
};

class RealisticCarController : public eng::Component, public eng::PhysicsListener {
 public:
  Wheel frontLeft, frontRight, rearLeft, rearRight;
  DriveType driveType = DriveType::RWD;
  float maxMotorTorque = 350;
  float maxBrakeTorque = 3000;
  float handbrakeTorque = 4000;
  eng::math::Curve torqueBySpeed = eng::math::Curve::easeInOut(0, 1, 60, 0.4f);  // by km/h
  float maxSteerAngle = 30;
  eng::math::Curve steerFactorBySpeed{{{0, 1, 0, 0}, {40, 0.7f, 0, 0}, {80, 0.45f, 0, 0}, {150, 0.3f, 0, 0}}};
  float steerReturnSpeed = 120;  // degrees per second
  float downforceCoeff = 0.15f;  // N per (m/s)^2
  eng::Vec3 centerOfMassOffset{0, -0.3f, 0};
  bool enableHelpers = true;  // traction control and anti-lock braking
  float tcSlipLimit = 0.18f;
  float absSlipLimit = 0.12f;
  float tcStrength = 0.6f;
  float absStrength = 0.7f;
  float normalWheelDampingRate = 1.2f;
  float airborneWheelDampingRate = 8;
  float maxVisualWheelRpm = 1200;
  float airborneVisualRpmFactor = 0.25f;
  float lowSpeedTorqueFactor = 0.35f;
  float lowSpeedTorqueFadeKmh = 20;
  bool useLegacyInput = true;  // read the overlay's axes; otherwise the four controls below are others' to set
  float throttle = 0;
  float brake = 0;
  float steer = 0;
  bool handbrake = false;
  float reverseEnterSpeedKmh = 3;
  float reverseTorqueFactor = 0.8f;
  bool isReversing = false;
  float speedKmh = 0;
  float currentSteerAngle = 0;
  float averageDrivenSlip = 0;
  bool anyWheelGrounded = false;
  bool anyDrivenWheelGrounded = false;
  eng::Ref<eng::RigidBody> rb;  // the car body; its own when not set
  std::vector<Wheel*> wheels;   // front left, front right, rear left, rear right
  std::vector<Wheel> ExtraWheels;  // decorative: visuals only
  float _VertAxis = 0;  // pedal axes: forward 1, back -1, left -1, right 1, none 0
  float _HorAxis = 0;
  eng::Ref<DropInEngineAudio> _DropInEngineAudio;
  eng::Ref<eng::Object> _LeaveCarSound;  // sound template played where the driver gets out
  eng::Ref<eng::Object> _CarHitSound;    // impact sound template
  bool _CanPlayCarHitSound = true;
  float _CanPlayCarHitSoundTimer = 0;
  eng::Ref<eng::AudioSource> _DriftSound;
  std::vector<eng::Asset<eng::AudioClip>> _DriftSoundVariants;
  float _SlipThreshold = 0.5f;
  bool _CheckForDriftSound = true;
  bool _CanDriftSound = true;
  float _CanDriftAgainTimer = 0;
  eng::Ref<CarLightManager> _CarLightManager;

  // The impact sound at a point, when it is allowed (then not for 0.32 s).
  void RequestPlayCarHitSound(const eng::Vec3& contactPoint);

  void onCreate() override;
  void onFrame() override;
  void onPhysicsStep() override;
  void onContact(eng::Contact& contact) override;

  static void describe(eng::Binder<RealisticCarController>& b);

 private:
  void CheckDriftSound(float dt);
  void PlayDriftSound();
  float DriveTorque();
  void UpdateWheelVisual(Wheel& wheel, float dt);
};

class CarColliderPlaysSound : public eng::Component {
 public:
  eng::Ref<RealisticCarController> _RealisticCarController;

  void HandleHitFromParent(const eng::Contact& collision, const eng::ContactPoint& contact);

  static void describe(eng::Binder<CarColliderPlaysSound>& b);
};

}  // namespace game
