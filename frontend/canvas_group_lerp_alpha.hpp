#pragma once
// CanvasGroupLerpAlpha: a fader. When enabled the group jumps to _OnEnableAlpha (and the optional sound
// plays); every frame the alpha then closes the fraction clamp(_Speed x frame time) of its distance to
// _DesiredAlpha. It runs on game time, so a paused game freezes it.
#include "engine/content/binder.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
class AudioSource;
class UiGroup;
}  // namespace eng

namespace game {

class CanvasGroupLerpAlpha : public eng::Component {
 public:
  float _Alpha = 0;
  float _DesiredAlpha = 0;
  float _Speed = 4;
  eng::Ref<eng::UiGroup> _CanvasGroup;
  float _OnEnableAlpha = 1;
  eng::Ref<eng::AudioSource> _AudioSource;  // optional

  void onEnable() override;
  void onFrame() override;

  static void describe(eng::Binder<CanvasGroupLerpAlpha>& b);

 private:
  void apply();
};

}  // namespace game
