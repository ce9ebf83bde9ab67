/*
 * Handles unlocking unit types for gold, from the locked button to the removal of its cover.
 * BuyingPopupController keeps the pending unit in _UnitBuyingIndex between opening and confirming,
 * and shows one panel at a time. BuyUnitPopupOnEnable reads that index when it is enabled, so the
 * index has to be stored before the popup panel is shown. A purchase reaches the covers only
 * through the shared unlocked array, which LockedButtonCheck polls.
 */
#include "frontend/buying_popup_controller.hpp"

#include <string>

#include "core/click_sound.hpp"
#include "core/game_controller.hpp"
#include "core/ranks.hpp"
#include "core/save_game.hpp"
#include "core/saved_values.hpp"
#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "frontend/audio_manager.hpp"
#include "frontend/barracks_menu_controller.hpp"

namespace game {

namespace {

AudioManager* audio() {
  GameController* hub = GameController::_I.get();
  return hub ? hub->_AudioManager.get() : nullptr;
}

}  // namespace

// Leaves price untouched when it returns false. With the default list, u = 5 gives 1000 and u = 8
// has no price.
bool BuyingPopupController::priceOf(int u, int& price) const {
  if (u < 0 || u >= static_cast<int>(_UnitPrices.size())) return false;
  price = _UnitPrices[static_cast<size_t>(u)];
  return true;
}

void BuyingPopupController::OpenBuyPopup(int u) {
  int price = 0;
  if (!priceOf(u, price)) {
    eng::log::warn("BuyingPopupController - OpenBuyPopup(): unit type " + std::to_string(u) + " has no price");
    return;
  }
  // Stored before the gold test and before the panel appears, because the popup's content is
  // filled from it on enabling.
  _UnitBuyingIndex = u;
  // Exactly enough gold is accepted: 500 opens the popup for a price of 500, while 499 only makes
  // the sound.
  if (SavedValues::_Gold < price) {
    if (AudioManager* a = audio()) AudioManager::CreateSoundAtOrigin(a->_Pop);
    return;
  }
  PlayClickSound(*this);
  CloseAllMenus();
  showPanel(kPopupPanel);
}

void BuyingPopupController::PressYesBuyPopup() {
  PlayClickSound(*this);
  int price = 0;
  const int u = _UnitBuyingIndex;
  std::array<int, SavedValues::kUnitTypes>& unlocked = barracks::unlocked();
  // The price list and the unlocked array have separate lengths, so u must fit both before it is
  // used to write.
  if (!priceOf(u, price) || u >= static_cast<int>(unlocked.size())) {
    eng::log::warn("BuyingPopupController - PressYesBuyPopup(): unit type " + std::to_string(u) +
                   " has no price");
  } else if (SavedValues::_Gold >= price) {
    // LockedButtonCheck compares with exactly 1, so this value is what makes the cover go away.
    unlocked[static_cast<size_t>(u)] = 1;
    SavedValues::_Gold -= price;
    if (AudioManager* a = audio()) a->CreateDeleteSoldierSound();
  }
  // Placed after all branches, so it also runs when the purchase was refused.
  SaveGame::Save();
  // Yes ends through the same path as No, which brings back the barracks panel.
  PressNoBuyPopup();
}

void BuyingPopupController::PressNoBuyPopup() {
  PlayClickSound(*this);
  CloseAllMenus();
  showPanel(kReturnPanel);
}

void BuyingPopupController::CloseAllMenus() {
  for (const eng::Ref<eng::Object>& panel : _MenuTransforms)
    if (eng::Object* p = panel.get()) p->setActive(false);
}

// Callers close every panel first, so a bad index leaves them all hidden and a warning in the log.
void BuyingPopupController::showPanel(int i) {
  if (i < 0 || i >= static_cast<int>(_MenuTransforms.size())) {
    eng::log::warn("BuyingPopupController: no panel " + std::to_string(i) + " among " +
                   std::to_string(_MenuTransforms.size()));
    return;
  }
  if (eng::Object* p = _MenuTransforms[static_cast<size_t>(i)].get()) p->setActive(true);
}

void BuyingPopupController::describe(eng::Binder<BuyingPopupController>& b) {
  using M = BuyingPopupController;
  b.base<eng::Component>()
      .field("_MenuTransforms", &M::_MenuTransforms)
      .field("_UnitBuyingIndex", &M::_UnitBuyingIndex)
      .field("_UnitPrices", &M::_UnitPrices)
      .method<int>("OpenBuyPopup", &M::OpenBuyPopup)
      .method("PressYesBuyPopup", &M::PressYesBuyPopup)
      .method("PressNoBuyPopup", &M::PressNoBuyPopup)
      .method("CloseAllMenus", &M::CloseAllMenus);
}

void BuyUnitPopupOnEnable::onEnable() {
  const BuyingPopupController* popup = _BuyingPopupController.get();
  BarracksMenuController* menu = _BarracksMenuController.get();
  if (!popup || !menu) return;
  // Still -1 if no popup was opened before; then the texts stay unchanged and ShowSpecificSoldier
  // hides all models with a warning.
  const int u = popup->GetBuyingUnitIndex();
  if (const Ranks* r = menu->slotRecord(u)) {
    if (eng::UiText* t = _UnitNameText.get()) t->text = r->_Name;
    if (eng::UiText* t = _BenefitsText.get()) t->text = r->_Benefits;
    if (eng::UiImage* image = _UnitImage.get()) image->sprite = r->_LightboxViewImage;
  }
  int price = 0;
  if (popup->priceOf(u, price))
    if (eng::UiText* t = _CostText.get()) t->text = std::to_string(price);
  // Previews the unit on offer without touching _SelectedUnit, which is what lets onDisable
  // restore the earlier model.
  menu->ShowSpecificSoldier(u);
}

void BuyUnitPopupOnEnable::onDisable() {
  if (BarracksMenuController* menu = _BarracksMenuController.get()) menu->UpdatePhysicalUnit();
}

void BuyUnitPopupOnEnable::describe(eng::Binder<BuyUnitPopupOnEnable>& b) {
  using M = BuyUnitPopupOnEnable;
  b.base<eng::Component>()
      .field("_BarracksMenuController", &M::_BarracksMenuController)
      .field("_BuyingPopupController", &M::_BuyingPopupController)
      .field("_CostText", &M::_CostText)
      .field("_UnitNameText", &M::_UnitNameText)
      .field("_BenefitsText", &M::_BenefitsText)
      .field("_UnitImage", &M::_UnitImage);
}

// Checking on enabling removes the cover of an already unlocked unit without waiting for the
// timer.
void LockedButtonCheck::onEnable() { UpdateButton(); }

void LockedButtonCheck::onStart() {
  // After the first check at 0.05 s the test repeats every 0.2 s, so a cover disappears shortly
  // after its unit is bought.
  scheduleRepeating("UpdateButton", &LockedButtonCheck::UpdateButton, kFirstCheck, kCheckEvery);
}

void LockedButtonCheck::UpdateButton() {
  const std::array<int, SavedValues::kUnitTypes>& unlocked = barracks::unlocked();
  if (_ButtonIndex < 0 || _ButtonIndex >= static_cast<int>(unlocked.size())) return;
  // Both onEnable and the timer lead here, so an object already on its way out must not be
  // destroyed a second time.
  if (unlocked[static_cast<size_t>(_ButtonIndex)] == 1 && !object().isDestroying()) eng::destroy(&object());
}

void LockedButtonCheck::describe(eng::Binder<LockedButtonCheck>& b) {
  b.base<eng::Component>()
      .field("_ButtonIndex", &LockedButtonCheck::_ButtonIndex)
      .method("UpdateButton", &LockedButtonCheck::UpdateButton);
}

}  // namespace game
