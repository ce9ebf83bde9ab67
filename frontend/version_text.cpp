/*
 * Writes a version label once at start: version 1.2 with the ending "-beta" reads "v1.2-beta". An
 * unset label is skipped.
 */
#include "frontend/version_text.hpp"

#include "engine/content/binder.hpp"
#include "engine/platform/app_version.hpp"
#include "engine/ui/ui_graphic.hpp"

namespace game {

void VersionText::onStart() {
  if (eng::UiText* text = _VersionText.get()) text->text = "v" + eng::applicationVersion() + _EndingString;
}

void VersionText::describe(eng::Binder<VersionText>& b) {
  b.base<eng::Component>()
      .field("_VersionText", &VersionText::_VersionText)
      .field("_EndingString", &VersionText::_EndingString);
}

}  // namespace game
