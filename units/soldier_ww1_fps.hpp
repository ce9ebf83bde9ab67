#pragma once
// SoldierWW1_FPS: the body that carries the player's first-person controller. It belongs to the player's
// side like any unit; the body kind flags come from its template.
#include "units/soldier_ww1.hpp"

namespace game {

class FpsController;

class SoldierWW1_FPS : public SoldierWW1 {
 public:
  bool _IsFpsPlane = false;
  bool _IsFpsTank = false;
  bool _IsArtillery = false;
  bool _GasMaskEquipped = false;
  // Where the AI unit rebuilt from a tank body is placed, when set.
  eng::Ref<eng::Object> _RTSRotationInstantiateOverrideTransform;
  eng::Ref<FpsController> _FpsController;  // the body's first-person controller
  bool _ContinuousDamageDuration = false;  // barbed wire: the body loses health at an interval while set

  void TakeDamage(int, GlobalEnums::TypeOfDamage) override {}
  void FindNearestEnemy() override {}
  void Die(GlobalEnums::TypeOfDamage) override {}

  void onStart() override;

  static void describe(eng::Binder<SoldierWW1_FPS>& b);
};

}  // namespace game
