#include "units/soldier_ww1_fps.hpp"

#include "core/fps_controller.hpp"
#include "engine/content/binder.hpp"

namespace game {

void SoldierWW1_FPS::onStart() {
  _IsFPS = true;
  LateStart();
  if (FpsController* controller = _FpsController.get()) _CameraTransform = controller->_CameraTransform;
}

void SoldierWW1_FPS::onFrame() {}

void SoldierWW1_FPS::TakeDamage(int, GlobalEnums::TypeOfDamage) {}

void SoldierWW1_FPS::Die(GlobalEnums::TypeOfDamage) {}

void SoldierWW1_FPS::onContact(eng::Contact&) {}

void SoldierWW1_FPS::describe(eng::Binder<SoldierWW1_FPS>& b) {
  using S = SoldierWW1_FPS;
  b.base<SoldierWW1>()
      .field("_FpsController", &S::_FpsController)
      .field("_ContinuousDamageDurationTimer", &S::_ContinuousDamageDurationTimer)
      .field("_IntervalOfDamage", &S::_IntervalOfDamage)
      .field("_ContinuousDamageDuration", &S::_ContinuousDamageDuration)
      .field("_IsFpsPlane", &S::_IsFpsPlane)
      .field("_IsFpsTank", &S::_IsFpsTank)
      .field("_IsArtillery", &S::_IsArtillery)
      .field("_PlaneDestroyExplosion", &S::_PlaneDestroyExplosion)
      .field("_PlaneWreck", &S::_PlaneWreck)
      .field("_Died", &S::_Died)
      .field("_RTSRotationInstantiateOverrideTransform", &S::_RTSRotationInstantiateOverrideTransform)
      .field("_GasMaskEquipped", &S::_GasMaskEquipped)
      .field("_IsInGas", &S::_IsInGas)
      .field("_GasMaskWoundTimer", &S::_GasMaskWoundTimer)
      .field("_DeathOverrideTransform", &S::_DeathOverrideTransform)
      .field("_AutoDestroyActualFpsInstanceOnDeath", &S::_AutoDestroyActualFpsInstanceOnDeath)
      .field("_CameraTransform", &S::_CameraTransform)
      .field("_AiTargetingTransform", &S::_AiTargetingTransform);
}

}  // namespace game
