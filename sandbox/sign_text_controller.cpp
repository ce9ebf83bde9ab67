/*
 * Copies an item's checkpoint text onto its sign and links the sign's popup with the sandbox
 * controller. Enabling a sign refreshes its words and then sends the controller a popup request;
 * enabling a popup's SetSignFillingText gives the controller that popup's input text. Both reach
 * the controller through the game hub and do nothing when it is absent.
 */
#include "sandbox/sign_text_controller.hpp"

#include "core/game_controller.hpp"
#include "engine/content/binder.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "sandbox/item.hpp"
#include "sandbox/sandbox_controller.hpp"

namespace game {

namespace {
// Null when there is no hub or the hub has no sandbox controller, so callers must test the result.
SandboxController* sandboxController() {
  const GameController* hub = GameController::_I.get();
  return hub ? hub->_SandboxController.get() : nullptr;
}
}  // namespace

void SignTextController::UpdateText() {
  // With the item or the label missing, the label keeps the words it had.
  const Item* item = _MyItem.get();
  eng::UiText* text = _SignText.get();
  if (item && text) text->text = item->_CheckpointText;
}

void SignTextController::onEnable() {
  UpdateText();
  if (SandboxController* sandbox = sandboxController()) sandbox->RequestFillText(this, _UseScenarioTextMenuPopup);
}

// A loader sets the item's text after the object was made and enabled; the first frame shows it.
void SignTextController::onStart() { UpdateText(); }

void SignTextController::describe(eng::Binder<SignTextController>& b) {
  using S = SignTextController;
  b.base<eng::Component>()
      .field("_MyItem", &S::_MyItem)
      .field("_SignText", &S::_SignText)
      .field("_UseScenarioTextMenuPopup", &S::_UseScenarioTextMenuPopup)
      .method("UpdateText", &S::UpdateText);
}

void SetSignFillingText::SetText() {
  if (SandboxController* sandbox = sandboxController()) sandbox->SetSignFillingText(_SignFillingText.get());
}

void SetSignFillingText::describe(eng::Binder<SetSignFillingText>& b) {
  b.base<eng::Component>()
      .field("_SignFillingText", &SetSignFillingText::_SignFillingText)
      .method("SetText", &SetSignFillingText::SetText);
}

}  // namespace game
