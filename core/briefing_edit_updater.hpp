#pragma once
// BriefingEditUpdater: the sandbox's briefing input field, kept in step with SavedValues._BriefingText
// (which the sandbox save and the battle start read).
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiInputField;
}  // namespace eng

namespace game {

class BriefingEditUpdater : public eng::Component {
 public:
  eng::Ref<eng::UiInputField> _InputField;

  // Bound to the field's change: the field's text becomes the briefing.
  void UpdateBriefingText();

  void onEnable() override;

  static void describe(eng::Binder<BriefingEditUpdater>& b);
};

}  // namespace game
