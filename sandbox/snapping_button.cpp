/*
 * Flips the shared snapping setting, which Snappable reads at each drag event and frame, and shows
 * one of two objects to match. The state lives in SavedValues alone, so the display is refreshed
 * on start, on enable and after each flip.
 */
#include "sandbox/snapping_button.hpp"

#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"

namespace game {

void SnappingButton::onStart() { refresh(); }
void SnappingButton::onEnable() { refresh(); }

void SnappingButton::ChangeSnapping() {
  // A stored 1 becomes 0 and any other value becomes 1, so the result is one of the two.
  SavedValues::_ObjectSnapping = SavedValues::_ObjectSnapping == 1 ? 0 : 1;
  refresh();
}

void SnappingButton::refresh() const {
  const bool on = SavedValues::_ObjectSnapping == 1;
  if (eng::Object* o = _SnappingOnObject.get()) o->setActive(on);
  if (eng::Object* o = _SnappingOffObject.get()) o->setActive(!on);
}

void SnappingButton::describe(eng::Binder<SnappingButton>& b) {
  using S = SnappingButton;
  b.base<eng::Component>()
      .field("_SnappingOnObject", &S::_SnappingOnObject)
      .field("_SnappingOffObject", &S::_SnappingOffObject)
      .method("ChangeSnapping", &S::ChangeSnapping);
}

}  // namespace game
