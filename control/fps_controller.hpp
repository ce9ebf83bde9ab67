#pragma once
// FpsController: base of the first-person controllers, the component on every body the player steers
// directly. It reads the keyboard and touch input, walks the body on its character controller, turns the
// view, kicks it with recoil and lets it return, zooms while aiming, crouches, asks for grenade throws and
// uses the interactable whose trigger the body stands in. The hub holds the active one in
// _ActualFpsInstance.
//
// Subclasses answer input their own way through the ten virtual operations below (in their slot order).
// The engine steps are virtual too: a subclass with its own creation, start, frame, physics or late step
// replaces the base's (or its nearest base's) and does not chain to it, as each body kind sets itself up
// alone; the base steps reach the operations only through their virtual slots.
//
// A shot is a hit-scan ray from the weapon camera (or one rocket); after it the weapon cycles through the
// reload or magazine-change animation, whose ends come back through animation events, and loads again.
#include <optional>
#include <string>

#include "engine/math/math.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Animator;
class AudioSource;
class Camera;
class CharacterController;
}  // namespace eng

namespace game {

class BoltMechanism;
class Crosshair;
class FpsShotTrail;
class IInteractable;
class ScopeSight;
class ShellEjector;
class SoldierWW1;
class WeaponKickBack;

class FpsController : public eng::Component, public eng::PhysicsListener {
 public:
  static constexpr float kFieldOfView = 60;         // the unzoomed vertical field of view
  static constexpr float kLookDegreesPerUnit = 12;  // look input to degrees of turn
  static constexpr float kPitchLimit = 60;
  static constexpr float kPlanePitchLimit = 85;
  static constexpr float kMovingThreshold = 0.02f;  // movement input above it in either axis walks
  static constexpr float kJumpSpeed = 25;
  static constexpr float kFallSpeed = -8.5f;
  static constexpr float kGroundedBoost = 7;  // a grounded body's step is this many times longer
  static constexpr float kBonePush = 1500;       // force on a hit bone along the body's forward
  static constexpr float kHeadPush = 12000;      // further force on a hit head
  static constexpr float kAssistRangeShare = 0.75f;  // the assist looks this share of the range ahead
  static constexpr float kLoadWithoutAnimation = 1.5f;  // magazine change without its animation

  bool _IsPlane = false;
  bool _IsArtillery = false;
  eng::Ref<eng::Object> myTransform;      // the body's node; yaw turns it
  eng::Ref<eng::Object> cameraTransform;  // the main camera's node: pitch and crouch height act on it
  eng::Ref<eng::CharacterController> controller;
  eng::Ref<eng::Animator> _Animator;
  eng::Ref<eng::Camera> _WeaponCamera;  // its node is the shot origin and aim direction
  eng::Ref<SoldierWW1> _Soldier;        // the body's unit record
  eng::Ref<WeaponKickBack> _WeaponKickBack;
  eng::Ref<eng::Object> _GunMover;  // carries the weapon between the three positions below
  eng::Ref<eng::Object> _WeaponAimingPosition;
  eng::Ref<eng::Object> _WeaponNormalPosition;
  eng::Ref<eng::Object> _WeaponCrouchingPosition;
  float _FpsRange = 70;
  float _ZoomedFieldOfView = 30;
  bool _HasShootAnimation = false;
  eng::LayerMask _HittingLayers = 0;
  bool _IsLoaded = true;
  bool _IsAiming = false;
  float _Speed = 2;
  float rotation = 0;  // view pitch in degrees, positive up
  bool jump = false;
  bool prevGrounded = false;
  eng::Ref<eng::AudioSource> _ActualAudioSource;  // the walking-sound instance while the body moves
  int _GrenadeCount = 0;  // handed over at take-over and back at hand-back
  eng::Ref<eng::Object> _ShootingSpreadTransform;
  float _RecoilSpread = 2;
  float _AutoReloadTime = 0;
  float _AutoReloadTimer = 0;
  eng::Ref<eng::Object> _FpsShotParticle;
  eng::Ref<eng::Object> _FpsShotTransform;
  eng::Ref<FpsShotTrail> _FpsShotTrailTemplate;
  float _RecoilKick = 0.5f;
  float _ReturningAmount = 1;
  float _RecoilReturningSpeed = 0.025f;
  float _ActualReturningAmount = 0;
  int _AutoshootLayer = 22;
  float _DelayInAutoShoot = 0;
  float _DelayAutoShootTimer = 0;
  float _RequiredAutoShootingTime = 0;
  float _RequiredAutoShootingTimer = 0;
  float MagazineReloadedDelay = 0;
  float StartReloadingDelay = 0.05f;
  bool _LoadingBlocked = false;
  float _AimingSpeed = 8;
  float _ExitAimingSpeed = 5;
  float _PlaneMovementSpeed = 25;
  eng::Ref<BoltMechanism> _BoltMechanism;
  eng::Ref<BoltMechanism> _BoltMechanism2;
  eng::Ref<ShellEjector> _ShellEjector;
  eng::Ref<Crosshair> _Crosshair;  // looked up in the scene on first use
  eng::Ref<ScopeSight> _ScopeSight;
  bool _HideCrosshairOnAiming = true;
  float _AimingSensitivityMultiplier = 1;
  eng::Vec3 _StandingUpCameraLocalPosition{0, 1, 0};
  eng::Vec3 _CrouchingCameraPosition{0, 0.5f, 0};
  bool _IsCrouching = false;
  bool _SetsActualFpsInstance = true;
  // The interactable whose trigger the body stands in, held weakly: one destroyed since reads as none.
  eng::Ref<eng::Component> _InteractingObject;
  bool _IsSovietUnit = false;
  bool _ResetAmmoOnEndReloading = false;
  bool _ShootsRockets = false;
  eng::Ref<eng::Object> _RocketTemplate;
  bool _UnitSupportsShootingAssist = true;
  eng::Ref<eng::Object> _CarDriverTemplate;
  bool _UnitCanInteract = true;

  // --- The ten virtual operations, in slot order ---------------------------------------------------
  // The per-frame input step.
  virtual void UpdateBehavior();
  // One shooting-assist test.
  virtual void ShootingAssistStep();
  // One movement step from input already scaled by _Speed.
  virtual void PlayerMovement(float horizontal, float vertical);
  // One look step from look input.
  virtual void PlayerRotation(float horizontal, float vertical);
  // The recoil kick of a shot: the view pitches up by `vertical` degrees and a return is booked.
  virtual void PlayerShotRotation(float vertical);
  // One step of the recoil return.
  virtual void RecoilReturningUpdate();
  // One shot attempt.
  virtual void PlayerFiring();
  // A grenade throw request.
  virtual void PressThrowGrenade();
  // Toggles aiming.
  virtual void AimingButtonPressed();
  // Enters or leaves aiming.
  virtual void SetAiming(bool IsAiming);

  // --- Buttons, keys and content calls -------------------------------------------------------------
  void PressCrouch();
  // Uses the remembered interactable.
  void PressInteract();
  // Asks for a jump in the next movement step while the body stands on the ground.
  void Jumping();
  // Every animator parameter, by name, set to bool false.
  void ResetAnimation();

  // The interactable whose trigger the body stands in, or null.
  IInteractable* InteractingObject() const;
  // The camera whose node cameraTransform is: the body's own main camera, else the scene's at creation.
  eng::Camera* MainCamera() const;

  // Movement input this frame: the raw keyboard axes, else (both exactly 0) the touch joystick, x _Speed.
  eng::Vec2 MovementInput() const;

  // --- Reload and magazine cycle (scheduled by name, or called from animation events) ----------------
  void StartReloading();
  void EndReloading();
  void EndShoot();
  void StartChangeMagazine();
  void EndChangeMagazine();
  void IsLoaded();

  // --- Engine steps ----------------------------------------------------------------------------------
  void onCreate() override;
  void onEnable() override;
  void onStart() override;
  void onFrame() override;
  void onPhysicsStep() override;
  void onLateStep() override;
  void onTriggerEnter(eng::Collider& other) override;
  void onTriggerExit(eng::Collider& other) override;

  static void describe(eng::Binder<FpsController>& b);

 protected:
  // The nearest hit of a fire, shell or assist ray. A soldier's movement capsule encloses its hit bones and
  // would take every shot meant for them: the ray passes through it, as it passes through the soldier.
  static std::optional<eng::RaycastHit> fireRay(const eng::Vec3& origin, const eng::Vec3& direction, float range,
                                                eng::LayerMask mask);
  // Moves a camera's field of view the share `t` of the way to `target`.
  static void easeFieldOfView(eng::Camera* camera, float target, float t);
  // The pitch changers beside the body's two shot sound sources (the vehicle bodies take them at creation).
  void takeShotPitchChangers();

  float pitchLimit() const { return _IsPlane ? kPlanePitchLimit : kPitchLimit; }
  // `rotation` clamped to the pitch limits and shown as the camera's local pitch.
  void applyPitch();
  bool animatorBool(const char* name) const;
  void setAnimatorBool(const char* name, bool value);
  // Moves the gun mover toward its normal or crouching position by `t` of the remaining way.
  void returnGunMover(float t);

  // The hit-scan shot of PlayerFiring, past its refusals.
  void fireHitScan();
  void fireRocket();
  // What the shot does to the thing it hit.
  void applyHit(const eng::RaycastHit& hit);
  // Muzzle effect of one shot.
  void makeMuzzleEffect();

  eng::Ref<eng::Camera> mainCamera_;
};

}  // namespace game
