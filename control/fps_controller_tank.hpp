#pragma once
// FpsController_Tank: the first-person controller of a tank taken over by the player. The hull drives on its
// rigid body from the movement input, with the tracks and road wheels run differentially and the engine and
// track sounds following. The turret is held in world yaw while the hull turns and follows the look, slowing
// as it nears the wanted direction; a third-person orbit camera is the default view and the gun sight the
// aiming one. The main gun fires a hit-scan shell that bursts where it strikes, kicks the hull back and
// reloads by itself. The field-gun controller derives from it and reuses its state and steps.
#include <vector>

#include "control/fps_controller.hpp"
#include "engine/math/math.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
class AudioSource;
class ParticleSystem;
class RigidBody;
class UiImage;
struct Contact;
}  // namespace eng

namespace game {

class TPSRaycastCamera;
class VehicleTrack;

class FpsController_Tank : public FpsController {
 public:
  static constexpr float kCrosshairDistance = 75;
  static constexpr float kReloadSoundLead = 2.4f;  // the reload sound ends as the gun is ready
  static constexpr float kRecoilImpulse = 420;
  static constexpr float kBoneImpulse = 100;
  static constexpr float kAssistRangeShare = 0.48f;
  static constexpr float kRevAllowance = 0.4f;
  static constexpr float kRevInput = 0.35f;
  static constexpr float kRevRearm = 0.1f;

  eng::Ref<eng::RigidBody> _RB;
  eng::Ref<VehicleTrack> _Tread_L;
  eng::Ref<VehicleTrack> _Tread_R;
  std::vector<eng::Ref<eng::Object>> _Wheels_L;
  std::vector<eng::Ref<eng::Object>> _Wheels_R;
  eng::Ref<eng::Object> _Visual;
  bool _Move = false;
  bool _RotateLeft = false;
  bool _RotateRight = false;
  float _RotateSpeed = 5;
  float _TankRealSpeed = 0;
  float _Force = 10;
  float rotationSpeed = 10;  // hull degrees per second per unit of turn input
  float _TurnSensitivity = 0.65f;
  float _LastVertical = 0;
  float _LastHorizontal = -1;
  eng::Ref<eng::AudioSource> _EngineAudioSource;
  eng::Ref<eng::AudioSource> _TankMovingAudioSource;
  eng::Ref<eng::Object> _RevSound;
  bool _CanRev = true;
  float _RevTimer = 0;
  eng::Ref<eng::Object> _TankReloadSound;
  bool _TankReloadSoundPlayed = false;
  eng::Vec3 _CameraTransformOffset{0, 0, 0};
  eng::Ref<eng::Object> _CameraTransformOrigin;  // faces along the turret when the body is made
  eng::Ref<TPSRaycastCamera> _TPSRaycastCamera;
  eng::Vec3 _CamDefaultEulerAngles{0, 0, 0};
  eng::Ref<eng::Object> _AimCameraSocket;
  eng::Ref<eng::Object> _ShootingTransform;
  std::vector<eng::Ref<eng::ParticleSystem>> _ShotTransforms;
  eng::Ref<eng::ParticleSystem> _NearestShootingPart;
  eng::Ref<eng::Object> _TankTurret;        // turned about its local y axis
  eng::Ref<eng::Object> _TankTurretCannon;  // turned about its local x axis
  float _TankTurningSpeed = 3.5f;
  float _TankTurretSpeed = 27;
  float _TankTurretCannonSpeed = 10;
  eng::Ref<eng::Object> _TankCustomCrosshair;
  eng::Ref<eng::UiImage> _TankCustomCrosshairImage;
  eng::LayerMask _TankCrosshairLayermask = 0;
  bool _ShootsExplosives = true;
  eng::Ref<eng::Object> _ExplosionTemplate;
  float _TreadSpeedMultiplier = 0.08f;
  float _WheelSpeedMultiplier = 80;
  float _AimYawSpeed = 120;
  float _AimPitchSpeed = 70;
  float _TPSCameraYawSpeed = 5;
  float _TPSCameraPitchSpeed = 2;
  float _MinCannonPitch = -40;  // negative raises the gun
  float _MaxCannonPitch = 20;
  float _TPSMinCameraPitch = -40;
  float _TPSMaxCameraPitch = 60;
  float _CameraYaw = 0;
  float _CameraPitch = 0;
  float _TurretTargetWorldYaw = 0;
  float _CannonTargetPitch = 0;
  eng::Vec3 _CamOffset{0, 0, 0};
  eng::Vec3 _CenterOfMass{0, -1.5f, 0};
  bool _RotationStateInitialized = false;
  eng::Vec3 _CamDefaultLocalPosition{0, 0, 0};
  float _AimTurretFollowSpeed = 140;
  float _AimCannonFollowSpeed = 85;
  float _AimSlowdownAngle = 10;
  float _AimNearTargetLerp = 4;
  float _AimNearPitchLerp = 4;
  float _AimDesiredWorldYaw = 0;
  float _AimDesiredPitch = 0;
  float _TurretSlowdownAngle = 12;
  float _TurretNearTargetSpeedMultiplier = 0.15f;
  float _CannonNearTargetSpeedMultiplier = 0.2f;

  void UpdateBehavior() override;
  void ShootingAssistStep() override;
  void PlayerMovement(float horizontal, float vertical) override;
  void PlayerRotation(float horizontal, float vertical) override;
  void PlayerFiring() override;
  void SetAiming(bool IsAiming) override;

  void LateStart();
  void InitializeRotationStateFromCurrentTransforms();
  // The angle modulo 360, less 360 above 180.
  static float NormalizeAngle(float angle);
  void PlayerRotationWhileAiming(float horizontal, float vertical);
  void PlayerRotationTPS(float horizontal, float vertical);
  // fullSpeed scaled from minSpeedMultiplier at no error up to the whole of it at slowdownAngle.
  static float GetScaledSpeed(float angleDelta, float fullSpeed, float slowdownAngle, float minSpeedMultiplier);
  void ApplyTurretStabilization();
  void PlayerMovementWhileAiming(float horizontal, float vertical);
  void PlayerMovementTPS(float horizontal, float vertical);
  void HandleEngineAndTracks(float horizontal, float vertical);

  void onCreate() override;
  void onEnable() override;
  void onLateStep() override;
  void onContact(eng::Contact& contact) override;

  static void describe(eng::Binder<FpsController_Tank>& b);

 protected:
  // The hull's world yaw: the rigid body's, else this object's.
  float hullYaw() const;
  // The turret's world yaw when its forward has a horizontal part.
  bool turretWorldYaw(float& yaw) const;
  // The gun's local pitch, reduced to (-180, 180].
  float cannonPitch() const;
  void driveHull(float horizontal, float vertical);
};

}  // namespace game
