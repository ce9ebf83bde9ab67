/*
 * Ties a palette button to the scene's sandbox controller. Creation looks the controller up and
 * fills in the button, and a press hands the entry over to start a drag. The catalogue is checked
 * both times, so an entry removed from it after creation no longer reacts.
 */
#include "sandbox/purchasable_sandbox_item_button.hpp"

#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/render/render_assets.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "sandbox/sandbox_item.hpp"

namespace game {

void PurchasableSandboxItemButton::onCreate() {
  _sandboxController = eng::findObjectOfType<SandboxController>(true);
  if (!_sandboxController) eng::log::error("SandboxController nebyl nalezen ve scéně!");
  // Has to follow the lookup, because Setup checks the entry against the controller's catalogue.
  if (_sandboxItem) Setup();
}

// False without a controller too; a negative index means the entry is not listed.
bool PurchasableSandboxItemButton::inCatalogue() const {
  const SandboxController* controller = _sandboxController.get();
  return controller && indexInCatalogue(controller->_ListOfSandboxItem, _sandboxItem.get()) >= 0;
}

void PurchasableSandboxItemButton::Setup() {
  if (!_sandboxItem) return;
  // Without a controller there is no catalogue to check, so the button stays visible, but
  // onPointerDown then does nothing.
  if (_sandboxController && !inCatalogue()) {
    object().setActive(false);
    return;
  }
  if (eng::UiText* name = _nameText.get()) name->text = _sandboxItem->_NameOfItem;
  if (eng::UiImage* image = _iconImage.get()) image->sprite = _icon;
}

void PurchasableSandboxItemButton::onPointerDown(const eng::PointerEvent&) {
  if (SandboxController* controller = _sandboxController.get(); controller && inCatalogue())
    controller->PressCreateSandboxItem(_sandboxItem);
}

void PurchasableSandboxItemButton::describe(eng::Binder<PurchasableSandboxItemButton>& b) {
  using P = PurchasableSandboxItemButton;
  b.base<eng::Component>()
      .field("_sandboxItem", &P::_sandboxItem)
      .field("_icon", &P::_icon)
      .field("_nameText", &P::_nameText)
      .field("_iconImage", &P::_iconImage)
      .field("_sandboxController", &P::_sandboxController)
      .method("Setup", &P::Setup);
}

}  // namespace game
