/*
 * Loads the stored briefing into the input field on enable and writes the field's text back to
 * SavedValues on each call of UpdateBriefingText.
 */
#include "core/briefing_edit_updater.hpp"

#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "engine/ui/ui_input_field.hpp"

namespace game {

void BriefingEditUpdater::onEnable() {
  // Loading without notification keeps this copy from being treated as an edit.
  if (eng::UiInputField* field = _InputField.get()) field->setTextWithoutNotify(SavedValues::_BriefingText);
}

void BriefingEditUpdater::UpdateBriefingText() {
  if (const eng::UiInputField* field = _InputField.get()) SavedValues::_BriefingText = field->text();
}

void BriefingEditUpdater::describe(eng::Binder<BriefingEditUpdater>& b) {
  b.base<eng::Component>()
      .field("_InputField", &BriefingEditUpdater::_InputField)
      .method("UpdateBriefingText", &BriefingEditUpdater::UpdateBriefingText);
}

}  // namespace game
