#pragma once
// SoldierWW1_FPS: the body that carries the player's first-person controller. It belongs to the player's
// side like any unit; the body kind flags come from its template. It takes wounds from barbed wire and gas
// over time and dies once, handing the player back to the strategy view with a dead unit in its place (a
// plane body leaves its explosion and wreck instead).
#include "engine/physics/physics_types.hpp"
#include "engine/runtime/ref.hpp"
#include "units/soldier_ww1.hpp"

namespace game {

class FpsCar;
class FpsController;

class SoldierWW1_FPS : public SoldierWW1, public eng::PhysicsListener {
 public:
  eng::Ref<FpsController> _FpsController;  // the body's first-person controller
  float _ContinuousDamageDurationTimer = 0.9f;  // starts near the interval: the first wire wound comes soon
  float _IntervalOfDamage = 1;
  bool _ContinuousDamageDuration = false;  // barbed wire: the body loses health at an interval while set
  bool _IsFpsPlane = false;
  bool _IsFpsTank = false;
  bool _IsArtillery = false;
  eng::Ref<eng::Object> _PlaneDestroyExplosion;  // templates spawned where a plane body dies
  eng::Ref<eng::Object> _PlaneWreck;
  bool _Died = false;  // death runs once
  // Where the AI unit rebuilt from a tank body is placed, when set.
  eng::Ref<eng::Object> _RTSRotationInstantiateOverrideTransform;
  bool _GasMaskEquipped = false;
  bool _IsInGas = false;
  float _GasMaskWoundTimer = 0;
  eng::Ref<eng::Object> _DeathOverrideTransform;  // stands for the body's own transform at death
  bool _AutoDestroyActualFpsInstanceOnDeath = false;
  eng::Ref<eng::Object> _CameraTransform;       // the controller's camera, cached at start
  eng::Ref<eng::Object> _AiTargetingTransform;  // the point AI units aim at
  eng::Ref<FpsCar> _FpsCar;                     // the drivable car the body belongs to, if any

  void TakeDamage(int pDamage, GlobalEnums::TypeOfDamage typeOfDamage) override;
  void FindNearestEnemy() override {}
  void Die(GlobalEnums::TypeOfDamage typeOfDamage) override;

  void onStart() override;
  void onFrame() override;
  // A plane body dies on touching anything but its own layer.
  void onContact(eng::Contact& contact) override;

  static void describe(eng::Binder<SoldierWW1_FPS>& b);
};

}  // namespace game
