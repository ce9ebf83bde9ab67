#pragma once
// ScopeSight: a rifle's scope view, a camera drawn into a render target that the overlay shows while
// aiming. Aiming fades the scope in, sharpens its target to 512 pixels and narrows the scope camera to 9°;
// leaving it fades the scope out, back to 256 pixels and 145°. The fades and the field of view ease every
// frame.
#include <memory>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Camera;
class RenderTarget;
class UiGroup;
}  // namespace eng

namespace game {

class ScopeSight : public eng::Component {
 public:
  static constexpr int kAimingResolution = 512;
  static constexpr int kResolution = 256;

  eng::Ref<eng::UiGroup> _CanvasGroup;
  eng::Ref<eng::UiGroup> _NonAimingFadeCanvasGroup;
  eng::Ref<eng::Camera> _ScopeCam;
  eng::Ref<eng::Camera> _ScopeCamClose;
  std::shared_ptr<eng::RenderTarget> _ScopeRenderTexture;
  float _DesiredAlpha = 0;
  float _NonAimingFadeDesiredAlpha = 1;
  float _DesiredScopecamFoV = 145;
  float _AppearingSpeed = 2;
  float _DisappearingSpeed = 4;
  float _LerpingSpeed = 3;

  void SetRenderTextureResolution(int pRes);
  // Aiming starts or ends: the scope view fades in or out.
  void SetScopeAiming(bool pIsAiming);

  void onStart() override;
  void onFrame() override;

  static void describe(eng::Binder<ScopeSight>& b);
};

}  // namespace game
