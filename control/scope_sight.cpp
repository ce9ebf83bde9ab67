/*
 * Separates what the scope should look like from how it gets there. SetScopeAiming writes the
 * desired alphas, the desired field of view and the fade speed, and onFrame moves the live values
 * towards them. The render target's resolution is the exception: it changes at once, in the call
 * itself.
 */
#include "control/scope_sight.hpp"

#include <algorithm>

#include "engine/content/binder.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_assets.hpp"
#include "engine/render/render_target.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/ui_group.hpp"

namespace game {

void ScopeSight::onStart() {
  // The overlay starts fully transparent, matching the initial _DesiredAlpha of 0, so no fade-out
  // shows at the start.
  if (eng::UiGroup* group = _CanvasGroup.get()) group->alpha = 0;
  SetRenderTextureResolution(kResolution);
}

void ScopeSight::SetRenderTextureResolution(int pRes) {
  eng::RenderTarget* target = _ScopeRenderTexture.get();
  if (!target) return;
  // A created target keeps its size: it is released, resized and made again.
  target->release();
  target->setSize(pRes, pRes);
  target->create();
}

void ScopeSight::SetScopeAiming(bool pIsAiming) {
  if (pIsAiming) {
    SetRenderTextureResolution(kAimingResolution);
    _DesiredScopecamFoV = 9;
    _DesiredAlpha = 1;
    // The second group runs opposite to the scope overlay, so the two cross-fade at the same
    // speed.
    _NonAimingFadeDesiredAlpha = 0;
    _LerpingSpeed = _AppearingSpeed;
  } else {
    SetRenderTextureResolution(kResolution);
    _DesiredScopecamFoV = 145;
    _DesiredAlpha = 0;
    _NonAimingFadeDesiredAlpha = 1;
    _LerpingSpeed = _DisappearingSpeed;
  }
}

void ScopeSight::onFrame() {
  const float dt = eng::Time::deltaTime();
  // The share of the remaining gap closed this frame. At speed 2 and a 0.02 s frame it is 0.04, so
  // alpha goes 0, 0.04, 0.0784. The cap at 1 keeps a long frame from overshooting the target.
  const float t = std::min(_LerpingSpeed * dt, 1.0f);
  if (eng::UiGroup* group = _CanvasGroup.get()) group->alpha += (_DesiredAlpha - group->alpha) * t;
  if (eng::UiGroup* group = _NonAimingFadeCanvasGroup.get())
    group->alpha += (_NonAimingFadeDesiredAlpha - group->alpha) * t;
  if (eng::Camera* scope = _ScopeCam.get()) {
    // Eased at its own fixed rate: a 0.02 s frame closes 0.24 of the gap, so from 145 towards 9
    // the first step gives 112.36.
    scope->fieldOfView += (_DesiredScopecamFoV - scope->fieldOfView) * std::min(12 * dt, 1.0f);
    if (eng::Camera* close = _ScopeCamClose.get()) close->fieldOfView = scope->fieldOfView;
  }
}

void ScopeSight::describe(eng::Binder<ScopeSight>& b) {
  using S = ScopeSight;
  b.base<eng::Component>()
      .field("_CanvasGroup", &S::_CanvasGroup)
      .field("_NonAimingFadeCanvasGroup", &S::_NonAimingFadeCanvasGroup)
      .field("_ScopeCam", &S::_ScopeCam)
      .field("_ScopeCamClose", &S::_ScopeCamClose)
      .field("_ScopeRenderTexture", &S::_ScopeRenderTexture)
      .field("_DesiredAlpha", &S::_DesiredAlpha)
      .field("_NonAimingFadeDesiredAlpha", &S::_NonAimingFadeDesiredAlpha)
      .field("_DesiredScopecamFoV", &S::_DesiredScopecamFoV)
      .field("_AppearingSpeed", &S::_AppearingSpeed)
      .field("_DisappearingSpeed", &S::_DisappearingSpeed)
      .field("_LerpingSpeed", &S::_LerpingSpeed)
      .method("SetRenderTextureResolution", &S::SetRenderTextureResolution)
      .method("SetScopeAiming", &S::SetScopeAiming);
}

}  // namespace game
