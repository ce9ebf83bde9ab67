/*
 * Counts taps towards ending a cutscene phase. Each frame first fades the notice and then looks
 * for a tap, so a tap's full brightness is not dimmed in the same frame.
 */
#include "core/cutscene_skipper.hpp"

#include <algorithm>

#include "core/cutscener.hpp"
#include "engine/content/binder.hpp"
#include "engine/input/input.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_group.hpp"
#include "frontend/localization_text.hpp"

namespace game {

namespace {
// Mouse and touch in one frame, or several fingers landing together, count as a single tap.
bool tappedThisFrame(const eng::Input& in) {
  if (in.mouseButtonDown(0)) return true;
  for (const eng::Touch& t : in.touches())
    if (t.phase == eng::TouchPhase::Began) return true;
  return false;
}
}  // namespace

void CutsceneSkipper::onStart() {
  if (eng::UiGroup* group = _CanvasGroup.get()) group->alpha = 0;
}

void CutsceneSkipper::onFrame() {
  // Removes a share of the remaining alpha: a 0.05 s frame takes 6 percent. The clamp stops a
  // frame longer than about 0.83 s from pushing alpha below zero.
  if (eng::UiGroup* group = _CanvasGroup.get())
    group->alpha += (0 - group->alpha) * std::clamp(eng::Time::deltaTime() * kFadeRate, 0.0f, 1.0f);
  if (tappedThisFrame(eng::Input::get())) Tap();
}

void CutsceneSkipper::Tap() {
  --_Taps;
  if (eng::UiGroup* group = _CanvasGroup.get()) group->alpha = 1;
  if (_Taps > 0) {
    // Starting from 4, the first tap leaves 3 and shows entry 2, the third leaves 1 and shows
    // entry 0, and the fourth goes on to TriggerPhase.
    const size_t notice = static_cast<size_t>(_Taps - 1);
    if (notice < _LocalizedWords.size())
      if (LocalizationText* word = _LocalizedWords[notice].get()) word->LocalizedWord(_TapsNotificationText.get());
    return;
  }
  if (Cutscener* cutscene = _Cutscener.get()) cutscene->TriggerPhase();
}

void CutsceneSkipper::describe(eng::Binder<CutsceneSkipper>& b) {
  using C = CutsceneSkipper;
  b.base<eng::Component>()
      .field("_Taps", &C::_Taps)
      .field("_TapsNotificationText", &C::_TapsNotificationText)
      .field("_Cutscener", &C::_Cutscener)
      .field("_CanvasGroup", &C::_CanvasGroup)
      .field("_LocalizedWords", &C::_LocalizedWords)
      .method("Tap", &C::Tap);
}

}  // namespace game
