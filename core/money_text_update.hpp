#pragma once
// MoneyTextUpdate: a label showing the player's persisted gold wherever content puts it, refreshed every
// half second (first 0.2 s after start) and at once whenever it is enabled.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiText;
}  // namespace eng

namespace game {

class MoneyTextUpdate : public eng::Component {
 public:
  eng::Ref<eng::UiText> _MoneyText;

  void UpdateMoney();

  void onEnable() override;
  void onStart() override;

  static void describe(eng::Binder<MoneyTextUpdate>& b);
};

}  // namespace game
