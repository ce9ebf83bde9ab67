/*
 * Drives one build-phase button through its start, its presses and its refreshes. The start takes
 * the components on the same object and, after a short delay, LateStart replaces the default price
 * with that of the slot's unit type. UpdateButton compares that price with the current money, so a
 * refresh that runs before LateStart still works with the old value. Each lookup tolerates an
 * absent hub, controller or image.
 */
#include "core/button_conditional_formating.hpp"

#include "core/building_controller.hpp"
#include "core/game_controller.hpp"
#include "core/long_click_button.hpp"
#include "core/money_manager.hpp"
#include "core/ranks.hpp"
#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_graphic.hpp"

namespace game {

namespace {
BuildingController* buildController() {
  // The hub's controller wins; the static Instance is used when there is no hub or the hub holds
  // none.
  if (const GameController* hub = GameController::_I.get())
    if (BuildingController* controller = hub->BuildingController()) return controller;
  return BuildingController::Instance.get();
}
}  // namespace

void ButtonConditionalFormating::onStart() {
  _Button = getComponent<eng::UiButton>();
  // Assigned only when found, so a reference bound in content survives if the object has no such
  // component.
  if (LongClickButton* longClick = getComponent<LongClickButton>()) _LongClickButton = longClick;
  schedule("LateStart", &ButtonConditionalFormating::LateStart, 0.15f);
}

void ButtonConditionalFormating::LateStart() {
  // An object inactive at this moment keeps the price it had, because onStart schedules this call
  // once.
  if (_NumberOfButton == kDeleteButton || !object().activeInHierarchy()) return;
  const BuildingController* controller = buildController();
  // The range is tested on the signed number before the cast to size_t, where -1 would turn into a
  // huge index.
  if (!controller || _NumberOfButton < 0 || _NumberOfButton >= static_cast<int>(SavedValues::_SlotUnits.size())) return;
  if (const Ranks* rank = controller->RankAt(SavedValues::_SlotUnits[static_cast<size_t>(_NumberOfButton)]))
    _Price = rank->_RecruitmentPrice;
}

void ButtonConditionalFormating::onPointerDown(const eng::PointerEvent&) {
  if (BuildingController* controller = buildController()) controller->ResetBgImage();
}

void ButtonConditionalFormating::UpdateButton() {
  const GameController* hub = GameController::_I.get();
  // Runs before the early return below, so the delete button gets its highlight too.
  if (eng::UiImage* highlight = _HighlightImage.get())
    highlight->object().setActive(hub && hub->_SelectedUnitButton == _NumberOfButton);

  eng::UiImage* icon = _Icon.get();
  const LongClickButton* longClick = _LongClickButton.get();
  if (!icon || !object().activeInHierarchy() || !longClick || !longClick->_Ranks) return;
  const MoneyManager* money = hub ? hub->MoneyManager() : nullptr;
  const BuildingController* controller = buildController();
  // Money equal to the price is enough: with a price of 10, 10 buys and 9 turns grey. Without a
  // money manager everything counts as affordable.
  const bool affordable = !money || money->GetMoney() >= _Price;
  icon->color = affordable ? eng::Color{1, 1, 1, 1} : _GrayScaleColor;
  if (eng::UiImage* coin = _CoinIcon.get(); coin && controller)
    coin->sprite = affordable ? controller->_CoinIcon : controller->_CoinIconGray;
}

void ButtonConditionalFormating::describe(eng::Binder<ButtonConditionalFormating>& b) {
  using B = ButtonConditionalFormating;
  b.base<eng::Component>()
      .field("_Price", &B::_Price)
      .field("_Button", &B::_Button)
      .field("_Icon", &B::_Icon)
      .field("_CoinIcon", &B::_CoinIcon)
      .field("_LongClickButton", &B::_LongClickButton)
      .field("_NumberOfButton", &B::_NumberOfButton)
      .field("_HighlightImage", &B::_HighlightImage)
      .field("_GrayScaleColor", &B::_GrayScaleColor)
      .method("LateStart", &B::LateStart)
      .method("UpdateButton", &B::UpdateButton);
}

}  // namespace game
