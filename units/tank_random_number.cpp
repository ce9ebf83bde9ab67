/*
 * Holds a tank's number and mirrors it in a text label, either drawn at random on start or passed
 * to UpdateNumber.
 */
#include "units/tank_random_number.hpp"

#include <string>

#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/ui/ui_graphic.hpp"

namespace game {

void TankRandomNumber::onStart() {
  // With the flag off, neither the number nor the label is touched at start.
  if (_GenerateNumberOnStart) UpdateNumber(eng::Random::shared().rangeBelow(_MinumumNumber, _MaximumNumber));
}

void TankRandomNumber::UpdateNumber(int pNumber) {
  _TankNumber = pNumber;
  // The number is stored first, so it is kept even when there is no label to show it.
  if (eng::UiText* text = _TankNumberText.get()) text->text = std::to_string(pNumber);
}

void TankRandomNumber::describe(eng::Binder<TankRandomNumber>& b) {
  using T = TankRandomNumber;
  b.base<eng::Component>()
      .field("_TankNumber", &T::_TankNumber)
      .field("_MinumumNumber", &T::_MinumumNumber)
      .field("_MaximumNumber", &T::_MaximumNumber)
      .field("_TankNumberText", &T::_TankNumberText)
      .field("_GenerateNumberOnStart", &T::_GenerateNumberOnStart)
      .method("UpdateNumber", &T::UpdateNumber);
}

}  // namespace game
