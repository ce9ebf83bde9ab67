#pragma once
// SwitchLODSettings: a frame-rate read-out beside the animation level of detail; every pollingTime seconds
// it shows the frames per second over that span.
#include <string>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiText;
}  // namespace eng

namespace game {

class AnimatorLODSettings;

class SwitchLODSettings : public eng::Component {
 public:
  AnimatorLODSettings* animatorLODSettings = nullptr;  // the first settings record, found at start
  eng::Ref<eng::UiText> currentMode;
  eng::Ref<eng::UiText> fpsText;
  float pollingTime = 0.3f;
  float time = 0;
  int frameCount = 0;

  void onStart() override;
  void onFrame() override;

  static void describe(eng::Binder<SwitchLODSettings>& b);
};

}  // namespace game
