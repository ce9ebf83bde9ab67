#pragma once
// FpsController_Soldier_StaticMachinegun: the first-person controller of an emplaced machine gun the
// player's soldier sat down at. The mount traverses within its arc and the view pitches, the body never
// walks, and every re-arm of the auto-reload timer allows one hit-scan shot that kicks the mount back and the
// weapon camera forward; both spring back in the late step. The seated soldier stays the hub's first-person
// instance (the template keeps _SetsActualFpsInstance cleared), so that leaving the gun can bring him back.
#include "control/fps_controller.hpp"

namespace game {

class FpsController_Soldier_StaticMachinegun : public FpsController {
 public:
  static constexpr float kTraverseLimit = 45;     // degrees either side of the mount's rest yaw
  static constexpr float kTraversePerUnit = 4;    // look input to degrees of traverse
  static constexpr float kGunPitchLimit = 25;
  static constexpr float kAimingWeaponFieldOfView = 34;
  static constexpr float kKickReturnRate = 10;    // share of the kick returned per second

  eng::Ref<eng::Object> rotationTransform;  // the traversing part of the mount
  eng::Vec3 _RotationTransformStartPosition{0, 0, 0};
  eng::Ref<eng::Object> _PodTurningPoint;
  float _MachinegunKickback = -0.07f;

  void PlayerMovement(float, float) override {}
  void PlayerRotation(float horizontal, float vertical) override;
  void PlayerFiring() override;

  void onCreate() override;
  void onEnable() override;
  void onFrame() override;
  void onPhysicsStep() override {}
  void onLateStep() override;

  static void describe(eng::Binder<FpsController_Soldier_StaticMachinegun>& b);

 private:
  void applyGunHit(const eng::RaycastHit& hit);
};

}  // namespace game
