/*
 * Counts frames and elapsed time, and each time pollingTime is reached writes the rounded average
 * to fpsText.
 */
#include "units/switch_lod_settings.hpp"

#include <cmath>

#include "engine/content/binder.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "units/animator_lod_settings.hpp"

namespace game {

void SwitchLODSettings::onStart() { animatorLODSettings = AnimatorLODSettings::first(); }

void SwitchLODSettings::onFrame() {
  time += eng::Time::deltaTime();
  ++frameCount;
  if (time < pollingTime) return;
  // The time test prevents a division by zero when pollingTime is 0 and no time has passed.
  if (eng::UiText* text = fpsText.get(); text && time > 0) {
    // 16 frames in 0.32 s show as 50 FPS.
    const auto fps = static_cast<long long>(std::nearbyint(static_cast<double>(static_cast<float>(frameCount) / time)));
    text->text = std::to_string(fps) + " FPS";
  }
  frameCount = 0;
  // Subtracting keeps the overshoot, so 0.32 against 0.3 carries 0.02 into the next span.
  time -= pollingTime;
}

void SwitchLODSettings::describe(eng::Binder<SwitchLODSettings>& b) {
  using S = SwitchLODSettings;
  b.base<eng::Component>()
      .field("currentMode", &S::currentMode)
      .field("fpsText", &S::fpsText)
      .field("pollingTime", &S::pollingTime)
      .field("time", &S::time)
      .field("frameCount", &S::frameCount);
}

}  // namespace game
