#include "units/soldier_ww1_fps.hpp"

#include "core/fps_controller.hpp"
#include "engine/content/binder.hpp"

namespace game {

void SoldierWW1_FPS::onStart() {
  _IsFPS = true;
  LateStart();
}

void SoldierWW1_FPS::describe(eng::Binder<SoldierWW1_FPS>& b) {
  b.base<SoldierWW1>()
      .field("_IsFpsPlane", &SoldierWW1_FPS::_IsFpsPlane)
      .field("_IsFpsTank", &SoldierWW1_FPS::_IsFpsTank)
      .field("_IsArtillery", &SoldierWW1_FPS::_IsArtillery)
      .field("_GasMaskEquipped", &SoldierWW1_FPS::_GasMaskEquipped)
      .field("_RTSRotationInstantiateOverrideTransform", &SoldierWW1_FPS::_RTSRotationInstantiateOverrideTransform)
      .field("_FpsController", &SoldierWW1_FPS::_FpsController)
      .field("_ContinuousDamageDuration", &SoldierWW1_FPS::_ContinuousDamageDuration);
}

}  // namespace game
