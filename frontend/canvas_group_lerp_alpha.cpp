/*
 * Eases a UI group's transparency towards a target; _Alpha holds the running value and apply()
 * copies it to the group.
 */
#include "frontend/canvas_group_lerp_alpha.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/math/math.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/ui_group.hpp"

namespace game {

void CanvasGroupLerpAlpha::apply() {
  if (eng::UiGroup* group = _CanvasGroup.get()) group->alpha = _Alpha;
}

void CanvasGroupLerpAlpha::onEnable() {
  _Alpha = _OnEnableAlpha;
  apply();
  if (eng::AudioSource* sound = _AudioSource.get()) sound->play();
}

void CanvasGroupLerpAlpha::onFrame() {
  // With _Speed 4 and a frame of 0.05 s the step is 0.2, so a fade from 1 to 0 goes 1, 0.8, 0.64.
  // The clamp stops slow frames from overshooting.
  _Alpha = eng::math::lerp(_Alpha, _DesiredAlpha, eng::math::clamp01(_Speed * eng::Time::deltaTime()));
  apply();
}

void CanvasGroupLerpAlpha::describe(eng::Binder<CanvasGroupLerpAlpha>& b) {
  b.base<eng::Component>()
      .field("_Alpha", &CanvasGroupLerpAlpha::_Alpha)
      .field("_DesiredAlpha", &CanvasGroupLerpAlpha::_DesiredAlpha)
      .field("_Speed", &CanvasGroupLerpAlpha::_Speed)
      .field("_CanvasGroup", &CanvasGroupLerpAlpha::_CanvasGroup)
      .field("_OnEnableAlpha", &CanvasGroupLerpAlpha::_OnEnableAlpha)
      .field("_AudioSource", &CanvasGroupLerpAlpha::_AudioSource);
}

}  // namespace game
