#pragma once
// TankRandomNumber: the number painted on a tank's hull, drawn at start unless content fixes it.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiText;
}  // namespace eng

namespace game {

class TankRandomNumber : public eng::Component {
 public:
  int _TankNumber = 0;
  int _MinumumNumber = 100;  // the lowest number drawn
  int _MaximumNumber = 999;  // never drawn itself: the highest is one below
  eng::Ref<eng::UiText> _TankNumberText;
  bool _GenerateNumberOnStart = true;

  // Keeps the number and writes it in decimal to the hull's text.
  void UpdateNumber(int pNumber);

  void onStart() override;

  static void describe(eng::Binder<TankRandomNumber>& b);
};

}  // namespace game
