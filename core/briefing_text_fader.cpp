/*
 * Counts game time from the moment of enabling and, once the display time is reached, switches on
 * the fader object a single time.
 */
#include "core/briefing_text_fader.hpp"

#include "engine/content/binder.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/ui_group.hpp"

namespace game {

// Rearms everything, so a re-enable shows the text opaque again and restarts the count from zero.
void BriefingTextFader::onEnable() {
  _IsFinished = false;
  _TextDisplayedTimer = 0;
  if (eng::UiGroup* group = _CanvasGroup.get()) group->alpha = 1;
  if (eng::Object* fader = _AlphaFader.get()) fader->setActive(false);
}

void BriefingTextFader::onFrame() {
  if (_IsFinished) return;
  _TextDisplayedTimer += eng::Time::deltaTime();
  if (_TextDisplayedTimer >= _TextDisplayedTime) {
    if (eng::Object* fader = _AlphaFader.get()) fader->setActive(true);
    // Stops the count, so the fader is not activated again on later frames.
    _IsFinished = true;
  }
}

void BriefingTextFader::describe(eng::Binder<BriefingTextFader>& b) {
  using B = BriefingTextFader;
  b.base<eng::Component>()
      .field("_AlphaFader", &B::_AlphaFader)
      .field("_CanvasGroup", &B::_CanvasGroup)
      .field("_TextDisplayedTime", &B::_TextDisplayedTime)
      .field("_TextDisplayedTimer", &B::_TextDisplayedTimer)
      .field("_IsFinished", &B::_IsFinished);
}

}  // namespace game
