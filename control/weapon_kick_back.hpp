#pragma once
// WeaponKickBack: the first-person weapon's kick. Each shot pushes the weapon back and up along its own axes,
// on top of wherever it is; every late step it eases back to the rest position it had at start. The sway
// (FpsGunMovement) on the same object ticks from this late step, so that sway and kick act in one order.
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Camera;
}

namespace game {

class FpsGunMovement;

class WeaponKickBack : public eng::Component {
 public:
  float _Kickback = -1;
  float _Vertkickback = 0.3f;
  eng::Vec3 _Startposition{0, 0, 0};  // the rest local position, taken at start
  float _ReturningSpeed = 5;
  float _AimingKickback = -1;
  float _AimingVertkickback = 0.3f;
  eng::Ref<FpsGunMovement> _FpsGunMovement;

  void Kickback(bool IsAiming);

  void onStart() override;
  void onLateStep() override;

  static void describe(eng::Binder<WeaponKickBack>& b);
};

// FpsGunMovement: the weapon's sway. It trails the camera's turns by a capped angle and settles back when the
// camera holds still. Ticked only by the WeaponKickBack on its object.
class FpsGunMovement : public eng::Component {
 public:
  eng::Ref<eng::Camera> _Camera;
  float _Speed = 10;
  eng::Quat _LocalRot{1, 0, 0, 0};
  eng::Quat _CurrentRot{1, 0, 0, 0};
  eng::Quat _prevCamRot{1, 0, 0, 0};
  float swayMultiplier = 1.5f;
  float maxSwayAngle = 5;  // degrees, per axis
  float swaySmooth = 6;
  eng::Vec3 swayRotation{0, 0, 0};

  void Tick();

  void onStart() override;

  static void describe(eng::Binder<FpsGunMovement>& b);
};

}  // namespace game
