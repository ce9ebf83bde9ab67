/*
 * Polls SavedValues::_Gold into a label, so code that changes the gold does not have to notify
 * this component.
 */
#include "core/money_text_update.hpp"

#include <string>

#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "engine/ui/ui_graphic.hpp"

namespace game {

void MoneyTextUpdate::UpdateMoney() {
  if (eng::UiText* text = _MoneyText.get()) text->text = std::to_string(SavedValues::_Gold);
}

// Bridges the time until the next repeat, when the label could still show an old amount.
void MoneyTextUpdate::onEnable() { UpdateMoney(); }

void MoneyTextUpdate::onStart() { scheduleRepeating("UpdateMoney", &MoneyTextUpdate::UpdateMoney, 0.2f, 0.5f); }

void MoneyTextUpdate::describe(eng::Binder<MoneyTextUpdate>& b) {
  b.base<eng::Component>()
      .field("_MoneyText", &MoneyTextUpdate::_MoneyText)
      .method("UpdateMoney", &MoneyTextUpdate::UpdateMoney);
}

}  // namespace game
