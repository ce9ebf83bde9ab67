/*
 * Keeps a running amount of money and carries each change to the screen. The three changing
 * methods write _Money and then call UpdateMoney, which makes the hub's buttons re-evaluate
 * themselves and rewrites the label. Code that assigns _Money directly has to call UpdateMoney
 * itself.
 */
#include "core/money_manager.hpp"

#include <string>

#include "core/button_conditional_formating.hpp"
#include "core/game_controller.hpp"
#include "engine/content/binder.hpp"
#include "engine/ui/ui_graphic.hpp"

namespace game {

void MoneyManager::SetMoney(int pMoney) {
  _Money = pMoney;
  UpdateMoney();
}

void MoneyManager::IncreaseMoney(int pMoney) {
  _Money += pMoney;
  UpdateMoney();
}

// There is no stop at zero: taking 50 from 30 leaves -20.
void MoneyManager::DecreaseMoney(int pMoney) {
  _Money -= pMoney;
  UpdateMoney();
}

void MoneyManager::UpdateMoney() {
  // Without a hub the buttons are skipped, but the label is still written.
  if (const GameController* hub = GameController::_I.get())
    for (const auto& button : hub->ButtonConditionalFormating())
      if (ButtonConditionalFormating* b = button.get()) b->UpdateButton();
  if (eng::UiText* text = _MoneyText.get()) text->text = std::to_string(_Money);
}

void MoneyManager::describe(eng::Binder<MoneyManager>& b) {
  b.base<eng::Component>()
      .field("_MoneyText", &MoneyManager::_MoneyText)
      .field("_Money", &MoneyManager::_Money)
      .method("SetMoney", &MoneyManager::SetMoney)
      .method("IncreaseMoney", &MoneyManager::IncreaseMoney)
      .method("DecreaseMoney", &MoneyManager::DecreaseMoney)
      .method("UpdateMoney", &MoneyManager::UpdateMoney);
}

}  // namespace game
