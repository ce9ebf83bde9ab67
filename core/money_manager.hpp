#pragma once
// MoneyManager: the level's build money. It is a plain signed amount with no bound; every change refreshes
// the slot buttons, whose look follows what the money can buy, and the money label.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiText;
}  // namespace eng

namespace game {

class MoneyManager : public eng::Component {
 public:
  eng::Ref<eng::UiText> _MoneyText;
  int _Money = 0;

  void SetMoney(int pMoney);
  void IncreaseMoney(int pMoney);
  void DecreaseMoney(int pMoney);
  int GetMoney() const { return _Money; }
  // Refreshes every slot button of the hub and writes the money into the label.
  void UpdateMoney();

  static void describe(eng::Binder<MoneyManager>& b);
};

}  // namespace game
